#!/usr/bin/env bash
# Draws the program's pictures into res/ with ImageMagick, each at its own size and again at twice it
# (name-2x.bmp), from which the program draws them enlarged on screens scaled past 100 %. The results are
# committed; run this again only when a picture changes.
set -euo pipefail
cd "$(dirname "$0")/../res"
IM=/usr/bin/convert
FONT=DejaVu-Sans-Bold
FONT_PLAIN=DejaVu-Sans
INK='rgb(0,33,66)'      # the dialogs' text colour
BACK='rgb(227,238,251)' # the dialogs' background colour

# Every picture at scale S (1 or 2) into files ending in $suffix.
draw() {
local S=$1 suffix=$2
s() { echo $(($1 * S)); } # a length at this scale

# Sky with soft clouds, the brand mark at the left and "Data Test" at the right.
sky() { # width height output [extra draw arguments...]
    local w=$(s $1) h=$(s $2) out=$3
    shift 3
    $IM -size "${w}x${h}" gradient:'rgb(70,130,200)'-'rgb(180,215,245)' \
        \( -size "${w}x${h}" xc:none -fill 'rgba(255,255,255,0.85)' \
           -draw "ellipse $((w*30/100)),$((h*70/100)) $(s 60),$(s 14) 0,360" \
           -draw "ellipse $((w*38/100)),$((h*62/100)) $(s 40),$(s 12) 0,360" \
           -draw "ellipse $((w*62/100)),$((h*35/100)) $(s 70),$(s 12) 0,360" \
           -draw "ellipse $((w*70/100)),$((h*45/100)) $(s 45),$(s 10) 0,360" \
           -blur 0x$(s 6) \) -composite \
        -fill 'rgb(20,50,100)' -draw "roundrectangle $(s 8),$((h/2-$(s 20))) $(s 48),$((h/2+$(s 20))) $(s 8),$(s 8)" \
        -fill white -font $FONT -pointsize $(s 26) -draw "text $(s 17),$((h/2+$(s 10))) 'H'" \
        -fill white -font $FONT -pointsize $(s 13) -draw "text $(s 56),$((h/2+$(s 5))) 'HARROWMERE'" \
        "$@" -type TrueColor "BMP3:$out"
}

sky 466 66 "select-banner$suffix.bmp" \
    -fill white -stroke 'rgb(20,50,100)' -strokewidth $S -font $FONT -pointsize $(s 24) \
    -draw "text $(s 310),$(s 42) 'Data Test'"

# The main banner carries an aircraft in flight; "Data Test" stays inside the part the window shows.
sky 654 76 "main-banner$suffix.bmp" \
    -fill 'rgb(40,40,55)' -stroke none \
    -draw "scale $S,$S polygon 250,40 330,34 345,36 330,42 250,44" \
    -draw "scale $S,$S polygon 290,38 275,20 287,20 310,38" \
    -draw "scale $S,$S polygon 290,42 272,60 284,60 312,42" \
    -draw "scale $S,$S polygon 250,40 242,30 250,30 262,40" \
    -fill white -stroke 'rgb(20,50,100)' -strokewidth $S -font $FONT -pointsize $(s 28) \
    -draw "text $(s 400),$(s 50) 'Data Test'"

# Plain name plates for the four simulators.
plate() { # width height output line1 line2
    local w=$(s $1) h=$(s $2)
    $IM -size "${w}x${h}" xc:white -stroke "$INK" -strokewidth $S -fill none \
        -draw "rectangle $((S/2)),$((S/2)) $((w-1-S/2)),$((h-1-S/2))" \
        -stroke none -fill "$INK" -font $FONT -pointsize $(s 11) -gravity center \
        -annotate +0-$(s 7) "$4" -font $FONT_PLAIN -pointsize $(s 10) -annotate +0+$(s 8) "$5" \
        -type TrueColor "BMP3:$3"
}
plate 148 34 "logo-fs2004$suffix.bmp" "Flight Simulator" "2004"
plate 148 34 "logo-fsx$suffix.bmp" "Flight Simulator X" "Microsoft"
plate 148 34 "logo-prepar3d$suffix.bmp" "Prepar3D v2" "Lockheed Martin"
$IM -size "$(s 148)x$(s 49)" xc:white -stroke "$INK" -strokewidth $S -fill none \
    -draw "rectangle $((S/2)),$((S/2)) $(($(s 148)-1-S/2)),$(($(s 49)-1-S/2))" \
    -stroke none -fill "$INK" -font $FONT -pointsize $(s 11) -gravity center -annotate +0-$(s 12) "Flight Simulator X" \
    -font $FONT_PLAIN -pointsize $(s 10) -annotate +0+$(s 2) "Steam Edition" -annotate +0+$(s 15) "Microsoft" \
    -type TrueColor "BMP3:logo-fsxse$suffix.bmp"

# Data stores joined by lines, with a green arrow pointing right.
local store=()
for xy in "20 6" "20 82" "100 44"; do
    read -r x y <<<"$xy"
    store+=(-fill 'rgb(90,130,190)' -stroke "$INK" -draw "scale $S,$S rectangle $x,$((y+6)) $((x+40)),$((y+36))"
            -draw "scale $S,$S ellipse $((x+20)),$((y+36)) 20,6 0,180"
            -fill 'rgb(150,185,230)' -draw "scale $S,$S ellipse $((x+20)),$((y+6)) 20,6 0,360")
done
$IM -size "$(s 177)x$(s 141)" xc:"$BACK" -stroke "$INK" -strokewidth $((2 * S)) \
    -draw "scale $S,$S line 40,30 40,100" -draw "scale $S,$S line 60,70 100,70" \
    -draw "scale $S,$S line 60,30 100,60" -draw "scale $S,$S line 60,110 100,80" \
    -strokewidth $S "${store[@]}" \
    -fill 'rgb(40,160,60)' -stroke 'rgb(20,100,30)' \
    -draw "scale $S,$S polygon 70,122 130,122 130,112 165,128 130,140 130,134 70,134" \
    -type TrueColor "BMP3:data-diagram$suffix.bmp"
}

draw 1 ""
draw 2 "-2x"

# The application icon: a navy plate with a white check over a sky-blue ring.
for size in 16 32 48; do
    $IM -size 48x48 xc:none -fill "$INK" -draw "roundrectangle 1,1 46,46 9,9" \
        -fill none -stroke 'rgb(120,180,240)' -strokewidth 4 -draw "circle 24,24 24,8" \
        -stroke white -strokewidth 6 -draw "polyline 14,25 22,33 35,15" \
        -resize ${size}x${size} "icon-$size.png"
done
$IM icon-16.png icon-32.png icon-48.png Tarvik.ico
rm -f icon-16.png icon-32.png icon-48.png
