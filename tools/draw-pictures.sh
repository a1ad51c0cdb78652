#!/usr/bin/env bash
# Draws the program's pictures into res/ with ImageMagick. The results are committed; run this
# again only when a picture changes.
set -euo pipefail
cd "$(dirname "$0")/../res"
IM=/usr/bin/convert
FONT=DejaVu-Sans-Bold
FONT_PLAIN=DejaVu-Sans
INK='rgb(0,33,66)'      # the dialogs' text colour
BACK='rgb(227,238,251)' # the dialogs' background colour

# Sky with soft clouds, the brand mark at the left and "Data Test" at the right.
sky() { # width height output [extra draw arguments...]
    local w=$1 h=$2 out=$3
    shift 3
    $IM -size "${w}x${h}" gradient:'rgb(70,130,200)'-'rgb(180,215,245)' \
        \( -size "${w}x${h}" xc:none -fill 'rgba(255,255,255,0.85)' \
           -draw "ellipse $((w*30/100)),$((h*70/100)) 60,14 0,360" \
           -draw "ellipse $((w*38/100)),$((h*62/100)) 40,12 0,360" \
           -draw "ellipse $((w*62/100)),$((h*35/100)) 70,12 0,360" \
           -draw "ellipse $((w*70/100)),$((h*45/100)) 45,10 0,360" \
           -blur 0x6 \) -composite \
        -fill 'rgb(20,50,100)' -draw "roundrectangle 8,$((h/2-20)) 48,$((h/2+20)) 8,8" \
        -fill white -font $FONT -pointsize 26 -draw "text 17,$((h/2+10)) 'H'" \
        -fill white -font $FONT -pointsize 13 -draw "text 56,$((h/2+5)) 'HARROWMERE'" \
        "$@" -type TrueColor "BMP3:$out"
}

sky 466 66 select-banner.bmp \
    -fill white -stroke 'rgb(20,50,100)' -strokewidth 1 -font $FONT -pointsize 24 -draw "text 310,42 'Data Test'"

# The main banner carries an aircraft in flight; "Data Test" stays inside the part the window shows.
sky 654 76 main-banner.bmp \
    -fill 'rgb(40,40,55)' -stroke none \
    -draw "polygon 250,40 330,34 345,36 330,42 250,44" \
    -draw "polygon 290,38 275,20 287,20 310,38" \
    -draw "polygon 290,42 272,60 284,60 312,42" \
    -draw "polygon 250,40 242,30 250,30 262,40" \
    -fill white -stroke 'rgb(20,50,100)' -strokewidth 1 -font $FONT -pointsize 28 -draw "text 400,50 'Data Test'"

# Plain name plates for the four simulators.
plate() { # width height output line1 line2
    $IM -size "${1}x${2}" xc:white -stroke "$INK" -fill none -draw "rectangle 0,0 $(($1-1)),$(($2-1))" \
        -stroke none -fill "$INK" -font $FONT -pointsize 11 -gravity center \
        -annotate +0-7 "$4" -font $FONT_PLAIN -pointsize 10 -annotate +0+8 "$5" \
        -type TrueColor "BMP3:$3"
}
plate 148 34 logo-fs2004.bmp "Flight Simulator" "2004"
plate 148 34 logo-fsx.bmp "Flight Simulator X" "Microsoft"
plate 148 34 logo-prepar3d.bmp "Prepar3D v2" "Lockheed Martin"
$IM -size 148x49 xc:white -stroke "$INK" -fill none -draw "rectangle 0,0 147,48" \
    -stroke none -fill "$INK" -font $FONT -pointsize 11 -gravity center -annotate +0-12 "Flight Simulator X" \
    -font $FONT_PLAIN -pointsize 10 -annotate +0+2 "Steam Edition" -annotate +0+15 "Microsoft" \
    -type TrueColor BMP3:logo-fsxse.bmp

# Data stores joined by lines, with a green arrow pointing right.
store=()
for xy in "20 6" "20 82" "100 44"; do
    read -r x y <<<"$xy"
    store+=(-fill 'rgb(90,130,190)' -stroke "$INK" -draw "rectangle $x,$((y+6)) $((x+40)),$((y+36))"
            -draw "ellipse $((x+20)),$((y+36)) 20,6 0,180"
            -fill 'rgb(150,185,230)' -draw "ellipse $((x+20)),$((y+6)) 20,6 0,360")
done
$IM -size 177x141 xc:"$BACK" -stroke "$INK" -strokewidth 2 \
    -draw 'line 40,30 40,100' -draw 'line 60,70 100,70' -draw 'line 60,30 100,60' -draw 'line 60,110 100,80' \
    -strokewidth 1 "${store[@]}" \
    -fill 'rgb(40,160,60)' -stroke 'rgb(20,100,30)' \
    -draw 'polygon 70,122 130,122 130,112 165,128 130,140 130,134 70,134' \
    -type TrueColor BMP3:data-diagram.bmp

# The application icon: a navy plate with a white check over a sky-blue ring.
for size in 16 32 48; do
    $IM -size 48x48 xc:none -fill "$INK" -draw "roundrectangle 1,1 46,46 9,9" \
        -fill none -stroke 'rgb(120,180,240)' -strokewidth 4 -draw "circle 24,24 24,8" \
        -stroke white -strokewidth 6 -draw "polyline 14,25 22,33 35,15" \
        -resize ${size}x${size} "icon-$size.png"
done
$IM icon-16.png icon-32.png icon-48.png Tarvik.ico
rm -f icon-16.png icon-32.png icon-48.png
