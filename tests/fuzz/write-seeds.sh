#!/usr/bin/env bash
# Writes the seed corpora in tests/fuzz/corpus/: a few small inputs per target in its input layout
# (see the comment at the top of each *_fuzz.cpp). Run again after changing a layout.
set -euo pipefail
corpus="$(dirname "$0")/corpus"

byte() { for value in "$@"; do printf "\\x$(printf %02x "$value")"; done; }
int64() { for shift in 0 8 16 24 32 40 48 56; do byte $((($1 >> shift) & 0xFF)); done; } # little-endian
utf16() { printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE; }
unit() { for value in "$@"; do byte $((value & 0xFF)) $((value >> 8)); done; } # UTF-16 code units
text_arg() { byte 0 ${#1}; printf '%s' "$1"; }                                  # FormatText text argument
number_arg() { byte 1; int64 "$1"; }                                            # FormatText number argument
seed() { mkdir -p "$corpus/$1"; cat >"$corpus/$1/$2"; }

# LoaderListText: count of block lengths, the lengths, then dll.xml.
dll_xml='<?xml version="1.0" encoding="Windows-1252"?>\r\n<SimBase.Document Type="Launch" version="1,0">\r\n'
dll_xml+='  <Descriptor>dll.xml</Descriptor>\r\n  <Launch.Addon>\r\n    <Name>Example Loader</Name>\r\n'
dll_xml+='    <Disabled>False</Disabled>\r\n    <Path>Modules\\example.dll</Path>\r\n  </Launch.Addon>\r\n'
dll_xml+='</SimBase.Document>\r\n'
{ byte 3 1 7 64; printf "$dll_xml"; } | seed LoaderListText dll-xml-in-odd-blocks
{ byte 1 4; printf 'abc\r\ndef\r\n'; } | seed LoaderListText cr-and-lf-in-different-blocks
{ byte 2 0 3; printf 'a\r\nb\x1Ac\r\n'; } | seed LoaderListText end-marker-inside-a-line
{ byte 1 2; printf 'a\r\r\nb\r'; } | seed LoaderListText cr-cr-lf-and-cr-at-end
{ byte 0; printf '\x80\xe9\xff\x00x\nlast'; } | seed LoaderListText bytes-above-7f-and-nul
{ byte 2 5 1; printf '<a>\n<b>\n\n<c>'; } | seed LoaderListText lf-only-no-final-line-end
{ byte 2 0 0; printf 'x\ny'; } | seed LoaderListText empty-blocks

# ReportEncoding: UTF-16LE text.
utf16 $'Test Data Report\nline\n' | seed ReportEncoding line-feeds
utf16 $'already\r\nCR LF' | seed ReportEncoding cr-lf-already
utf16 $'caf\u00e9 \u00ff\ttab' | seed ReportEncoding latin-1
utf16 $'Windows Account Name:\n\u0418\u0432\u0430\u043d\n' | seed ReportEncoding cyrillic-name
{ unit 0x61 0xD83D 0xDE00 0x62; } | seed ReportEncoding surrogate-pair
{ unit 0x61 0xD800; } | seed ReportEncoding lone-high-surrogate-at-end
{ unit 0xDC00 0x62 0x0A; } | seed ReportEncoding lone-low-surrogate
{ unit 0xD800 0xD800 0xDC00 0xDC00 0xD800; } | seed ReportEncoding high-high-low-low-high
{ unit 0x6E 0x75 0x6C 0x00 0x0A; byte 0x41; } | seed ReportEncoding nul-and-odd-byte

# TextFormat: argument count, the arguments, then the pattern.
{ byte 2; number_arg 57; number_arg -6; printf 'Number of files:\t%%d\nNumber of folders:\t%%d\n\n'; } |
    seed TextFormat two-numbers
{ byte 2; text_arg 'a%s'; text_arg 'b'; printf '%%s and %%s'; } | seed TextFormat percent-inside-an-argument
{ byte 1; text_arg 'x'; printf '100%%%% of %%s'; } | seed TextFormat percent-percent
{ byte 0; printf 'missing %%s and %%d'; } | seed TextFormat missing-arguments
{ byte 1; text_arg 'x'; printf '%%s%%'; } | seed TextFormat percent-at-the-end
{ byte 2; number_arg $((-9223372036854775807 - 1)); number_arg 2147483648; printf '%%d %%d'; } |
    seed TextFormat long-long-extremes
{ byte 2; text_arg 'C:\x\dll.xml'; text_arg 'Disk full while accessing C:\x\dll.xml.'
  printf 'Could not get data from\n %%s\ndue to:%%s'; } | seed TextFormat loader-list-error
{ byte 4; text_arg ''; number_arg 0; text_arg '%d'; number_arg -1; printf '%%x %%s%%d'; } | seed TextFormat extra-arguments

# Paths: UTF-16LE path.
utf16 'C:' | seed Paths drive
utf16 'C:\' | seed Paths drive-root
utf16 'D:\Sims\FSX' | seed Paths folder
utf16 'D:\Sims/' | seed Paths forward-slash-at-end
utf16 '\\server\share\\' | seed Paths unc-double-backslash-at-end
utf16 'Tarvik.exe' | seed Paths no-backslash
utf16 '\' | seed Paths backslash-only
: | seed Paths empty
{ unit 0x43 0x3A 0x5C 0xD83D 0xDE00 0x5C 0x78; } | seed Paths surrogate-pair-in-a-name

# FolderCounter: folder count, then per folder its shape byte and sub-folder bytes.
{ byte 2 0x12 0x01 0x03; } | seed FolderCounter title-with-one-sub
{ byte 1 0x21 0x10 0x20; } | seed FolderCounter links-to-itself
{ byte 3 0x11 0x01 0x12 0x02 0x10 0x15 0x00; } | seed FolderCounter chain-back-to-the-top
{ byte 4 0x23 0x01 0x02 0x14 0x03 0x11 0x03 0x2f 0x10 0x21; } | seed FolderCounter shared-sub-folder

# LoaderListDocument: reader events, each led by its kind byte.
xml_start() { byte $((($2 << 4) | $1)); }               # name index, lines advanced
xml_end() { byte 0x40; }
xml_text() { byte $((0x80 | ${#1})); printf '%s' "$1"; }  # up to 63 characters
xml_fail() { byte $((0xC0 | $1)); for shift in 0 8 16 24; do byte $((($2 >> shift) & 0xFF)); done; } # column, code
{ xml_start 0 1; xml_text $'\n  '; xml_start 1 1; xml_start 3 1; xml_text 'Example'; xml_end
  xml_start 4 1; xml_text ' Modules\ex.dll '; xml_end; xml_start 5 1; xml_text 'False'; xml_end; xml_end
  xml_start 2 2; xml_start 13 1; xml_text 'Tool'; xml_end; xml_start 7 1; xml_text '-x'; xml_end; xml_end
  xml_end; } | seed LoaderListDocument two-entries
{ xml_start 0 1; xml_start 1 1; xml_start 3 1; xml_text 'a'; xml_start 10 0; xml_text 'junk'; xml_end
  xml_text 'b'; xml_end; xml_start 13 1; xml_text 'second'; xml_end; xml_start 14 1; xml_end; xml_end; xml_end
} | seed LoaderListDocument nested-junk-and-repeated-name
{ xml_start 1 1; xml_start 3 1; xml_text 'outside'; xml_end; xml_end; xml_start 0 1; xml_end; xml_start 11 1
  xml_start 1 1; xml_end; xml_end; } | seed LoaderListDocument entries-outside-the-root
{ xml_start 0 1; xml_start 1 1; xml_start 3 1; xml_text 'x'; xml_end; xml_end; xml_start 1 1; xml_start 4 1
  xml_text 'cut'; xml_fail 38 $((0xC00CEE3B)); } | seed LoaderListDocument fails-inside-an-entry
{ xml_end; xml_end; xml_start 0 1; xml_start 9 1; xml_start 8 0; xml_text 'n'; xml_end; xml_end; xml_start 1 1
  xml_start 15 0; xml_end; xml_end; xml_end; xml_end; } | seed LoaderListDocument unbalanced-and-near-names
{ xml_fail 0 $((0x80070002)); } | seed LoaderListDocument code-without-words

# LenientLoaderList: the size of the pieces less one, then a damaged list (one character a byte).
lenient_head='<?xml version="1.0" encoding="Windows-1252"?>\r\n<SimBase.Document Type="Launch" version="1,0">\r\n'
lenient_head+='  <Descr>Launch</Descr>\r\n'
lenient_entry='  <Launch.Addon>\r\n    <Name>Alpha</Name>\r\n    <Path>Modules\\alpha.dll</Path>\r\n'
{ byte 2; printf "$lenient_head$lenient_entry"'</SimBase.Document>\r\n'; } | seed LenientLoaderList last-entry-open
{ byte 0; printf "$lenient_head$lenient_entry$lenient_entry"'  </Launch.Addon>\r\n</SimBase.Document>\r\n'; } |
    seed LenientLoaderList nested-entry
{ byte 6; printf '  \n<?xml version="1.0"?><!-- a --!><!-- b -- c -->'"$lenient_entry"'<\\Path></SimBase.Document>'
  printf '<Launch.Addon><Path>C:\\Users\\<username>\\a.dll</Path></Launch.Addon>'; } | seed LenientLoaderList after-the-end
{ byte 12; printf 'This XML file does not appear to have any style information.\n<SimBase.Document Type="Launch">'
  printf '</SimBase.Document><?xml version="1.0"?><SimBase.Document Type="SimConnect"><SimConnect.Comm><Port>'
  printf '500</Port></SimConnect.Comm></SimBase.Document><![CDATA[x]]>&amp;&#x41;&#99999999;<Name>b<a/></Name>'; } |
    seed LenientLoaderList pasted-files
{ byte 255; printf '<SimBase.Document><Launch.Addon><Name>x<!-- never closed <Launch.Addon>'; } |
    seed LenientLoaderList comment-never-closed
{ byte 1; printf '<a b="<c" d=\x27e\x27/><\r\r\n< x><!DOCTYPE z><?pi x?><Name>\xe9</Pth></Name></Launch.Addon>'; } |
    seed LenientLoaderList odd-markup

# LoaderListRewrite: a damaged list as UTF-16LE text.
rewrite_entry='  <Launch.Addon>\r\n    <Name>Альфа 模拟</Name>\r\n    <Path>C:\\a &amp; b\\<user>\\x.dll</Path>\r\n'
utf16 "$(printf "$lenient_head$rewrite_entry"'  <\\Path>\r\n</SimBase.Document>\r\n')" |
    seed LoaderListRewrite entry-never-closed-crlf
utf16 "$(printf '\n <?xml version="1.0"?>\n<Launch.Addon><Name>a</Name></Launch.Addon>\n</SimBase.Document>\n')" |
    seed LoaderListRewrite root-start-missing-lf
utf16 "$(printf "$lenient_head"'<Launch.Addon><Name>a</Name></SimBase.Document>\r'"$lenient_head"'<Name>b')" |
    seed LoaderListRewrite second-list-run-on
{ utf16 '<SimBase.Document><Launch.Addon><Name>'; unit 0xD800 0x01; utf16 '</Name><!-- c --></Launch.Addon>'; } |
    seed LoaderListRewrite surrogate-control-comment
utf16 "$(printf '<SimBase.Document><Launch.Addon><Path>deps<\\\\Fenix.exe</Path><Path>a</fenix.dll</Path>\r\n<Path>b<c.dll&#13;&#x000041;</Path>\r\n</Launch.Addon>')" |
    seed LoaderListRewrite less-than-in-fields
utf16 "$(printf '<SimBase.Document><Descr>a</Foo>b<![CDATA[c\r\nd]]></Descr><Launch.Addon><Path><Path>x</Path><Pa<th>y</Path>')" |
    seed LoaderListRewrite markup-around-fields

# WerReport: the Report.wer file.
wer_crash='Version=1\r\nEventType=APPCRASH\r\nEventTime=133211708571634483\r\n'
wer_crash+='Sig[0].Name=Application Name\r\nSig[0].Value=fsx.exe\r\nSig[1].Name=Application Version\r\n'
wer_crash+='Sig[1].Value=10.0.61637.0\r\nSig[3].Name=Fault Module Name\r\nSig[3].Value=Corvel_Radio.dll\r\n'
wer_crash+='Sig[4].Name=Fault Module Version\r\nSig[4].Value=2.1.0.7\r\nSig[6].Name=Exception Code\r\n'
wer_crash+='Sig[6].Value=c0000005\r\nSig[7].Name=Exception Offset\r\nSig[7].Value=0001a2b4\r\n'
wer_crash+='LoadedModule[0]=D:\\Sims\\FSX\\fsx.exe\r\nLoadedModule[1]=D:\\Sims\\FSX\\Modules\\corvel_radio.DLL\r\n'
wer_crash+='FriendlyEventName=Stopped working\r\nAppPath=D:\\Sims\\FSX\\fsx.exe\r\n'
wer_hang='Version=1\r\nEventType=AppHangB1\r\nEventTime=133211808571634483\r\n'
wer_hang+='Sig[0].Name=Application Name\r\nSig[0].Value=fsx.exe\r\nSig[3].Name=Hang Signature\r\nSig[3].Value=31f9\r\n'
wer_hang+='Sig[4].Name=Hang Type\r\nSig[4].Value=134742016\r\nAppPath=D:\\Sims\\FSX\\fsx.exe\r\n'
wer_bex='EventType=BEX\nSig[7].Value=c0000409\nSig[6].Name=Exception Offset\nSig[3].Value=x.dll\n'
wer_bex+='Sig[7].Name=Exception Code\nSig[6].Value=0000abcd\nSig[3].Name=Fault Module Name\nLoadedModule[9]=C:/A/X.DLL'
{ byte 0xFF 0xFE; printf "$wer_crash" | iconv -f UTF-8 -t UTF-16LE; } | seed WerReport crash-utf16le
{ byte 0xFF 0xFE; printf "$wer_hang" | iconv -f UTF-8 -t UTF-16LE; } | seed WerReport hang-utf16le
{ byte 0xFE 0xFF; printf "$wer_crash" | iconv -f UTF-8 -t UTF-16BE; } | seed WerReport crash-utf16be
printf "$wer_hang" | iconv -f UTF-8 -t UTF-16LE | seed WerReport hang-utf16le-without-mark
printf "$wer_bex" | seed WerReport bex-out-of-order-lf-8-bit
# Translated signature names, as Chinese and German Windows write them.
wer_bex64_zh='Version=1\r\nEventType=BEX64\r\nNsAppName=fsx.exe\r\nTargetAppId=W:00aa!00bb!fsx.exe\r\n'
wer_bex64_zh+='Sig[0].Name=应用程序名\r\nSig[0].Value=fsx.exe\r\nSig[3].Name=故障模块名称\r\nSig[3].Value=Radar.dll\r\n'
wer_bex64_zh+='Sig[6].Name=异常偏移\r\nSig[6].Value=000000000001a2b4\r\nSig[7].Name=异常代码\r\nSig[7].Value=c0000409\r\n'
wer_bex64_zh+='FriendlyEventName=已停止工作\r\n'
printf "$wer_bex64_zh" | iconv -f UTF-8 -t UTF-16LE | seed WerReport bex64-chinese-without-mark
wer_crash_de='Version=1\r\nEventType=APPCRASH\r\nSig[0].Name=Anwendungsname\r\nSig[0].Value=fsx.exe\r\n'
wer_crash_de+='Sig[3].Name=Fehlermodulname\r\nSig[3].Value=Radar.dll\r\nSig[6].Name=Ausnahmecode\r\nSig[6].Value=c0000005\r\n'
wer_crash_de+='FriendlyEventName=Nicht mehr funktionsfähig\r\n'
{ byte 0xEF 0xBB 0xBF; printf "$wer_crash_de"; } | seed WerReport appcrash-german-utf-8
{ printf 'Sig[0].Name=Application Name\r\nSig[0].Value=caf\xe9 \xc3\xa9 \xf0\x9f\x98\x80 \xed\xa0\x80.exe\r\n'; } |
    seed WerReport latin-1-and-utf-8
{ byte 0xFF 0xFE; printf "$wer_crash" | iconv -f UTF-8 -t UTF-16LE | head -c 301; } | seed WerReport cut-inside-a-character
{ byte 0xFF 0xFE; printf "$wer_crash" | iconv -f UTF-8 -t UTF-16LE; head -c 600 /dev/zero; } | seed WerReport padded-with-nuls
{ printf 'EventType=APPCRASH\r\nEventType=AppHangB1\r\nSig[32].Name=Application Name\r\nSig[999].Value=a\r\n'
  printf 'Sig[].Name=x\r\nSig[0]Name=y\r\n=\r\n==\r\nEventTime=18446744073709551616\r\nLoadedModule[x]=C:\\a.dll\r\n'; } |
    seed WerReport malformed-keys

# UserCfgOpt: a UserCfg.opt's bytes.
usercfg='Version 64\r\n{Graphics\r\n\tVersion 1.1\r\n}\r\nInstalledPackagesPathNextBoot "E:\\Next"\r\n'
usercfg+='InstalledPackagesPath "D:\\My  Sims   2024\\Packages\\"\r\n'
printf "$usercfg" | seed UserCfgOpt store-file-with-next-boot
{ byte 0xFF 0xFE; printf "$usercfg" | iconv -f UTF-8 -t UTF-16LE; } | seed UserCfgOpt utf16le-with-mark
printf 'InstalledPackagesPath   D:\\Plain Folder \t\nInstalledPackagesPath "\r\nInstalledPackagesPath" x"' |
    seed UserCfgOpt unquoted-and-unclosed
printf 'InstalledPackagesPath " \xc3\xa9 \xe9 "' | seed UserCfgOpt blanks-inside-quotes-latin-1-and-utf-8

# TriageReport: a byte giving the number of piece sizes less one (bit 3: the lines again as UTF-16 big-endian;
# bit 4: empty pieces between), the piece sizes less one, then a file as a support desk keeps it. The reports
# are cut down to the lines tarvik-triage looks for and a few around them.
pieces() { byte $(($1 | ($# - 2))); shift; for size in "$@"; do byte $((size - 1)); done; }
triage_body() { # created, problems block (empty: none), "Written by" (empty: none)
    printf 'Test Data Report\nCreated on: %s\n\nOperating System:\nWindows 10/64\n\n' "$1"
    printf 'Windows Account Name:\nJos\xc3\xa9\n\n'
    printf 'Simulator Platform:\nMicrosoft Flight Simulator X\n\nSimulator Directory:\nC:\\FSX\n\n\n'
    printf -- '------------------------\n\nSoftware data for the Morvane Z-14 Serrin\nGauge files found:\n'
    printf '..\\Gauges\\One.dll:\tFOUND\n\n\n\nPath to dll.xml file: C:\\dll.xml\n'
    printf 'CONTENTS OF DLL.XML----------------------------------\n\nTest Data Report\nSUPPORT CHECKS\n'
    printf 'Problems found: 99\n- A line of the list.\n\nEND CONTENTS OF DLL.XML\n\n\n\n'
    [ -n "$2" ] || return 0
    printf -- '------------------------\n\nSUPPORT CHECKS\n\n%s\n\nLoader lists:\n' "$2"
    printf 'dll.xml: C:\\Users\\pilot\\AppData\\Roaming\\Microsoft\\FSX\\dll.xml\n  Entry: Caf\xc3\xa9 Loader\n'
    printf '    Path: Modules\\cafe.dll\n\n'
    [ -z "$3" ] || printf 'Written by Tarvik %s\n' "$3"
}
missing() { # a problem line of an entry whose file is missing
    printf -- '- dll.xml loads "Gone %s" from C:\\FSX\\Modules\\gone%s.dll, but that file does not exist: ' "$1" "$1"
    printf 'reinstall the add-on or remove its entry.'
}
troubled="Problems found: 4
$(missing 0)
$(missing 1)
- ... and 1 more like these
- Only 200 MB are free on the report drive (C:\\Tools): free at least 1 GB."
troubled_report="$(triage_body 'on Thursday December 10, 2026 at 09:00:00' "$troubled" 1.0.0.0)"$'\n'
healthy_report="$(triage_body 'on Friday December 11, 2026 at 09:30:00' 'Problems found: 0' 1.0.0.0)"$'\n'
older_report="$(triage_body 'on Monday January 4, 2021 at 17:05:59' '' '')"$'\n'
appended=$'\n\n*********************************************************************\n\n'
repairs=$'\n\n------------------------\n\nREPAIRS on Friday December 11, 2026 at 10:00:00\n\n- Cleared the flag 0x40000 '
repairs+=$'of the WinTrust Software Publishing State: it was 0x63c00 and is now 0x23c00.\n\nProblems found after the repairs: 0\n'
crlf() { sed 's/$/\r/'; }
{ pieces 0 7 64 1; byte 0xEF 0xBB 0xBF; printf '%s' "$troubled_report$appended$healthy_report$repairs"; } |
    seed TriageReport utf-8-mark-two-reports-and-repairs-lf
{ pieces 0 3; printf '%s' "$troubled_report" | crlf; } | seed TriageReport utf-8-without-mark-crlf
{ pieces 0x08 1 5; byte 0xFF 0xFE; printf '%s' "$troubled_report" | crlf | iconv -f UTF-8 -t UTF-16LE; } |
    seed TriageReport utf-16le-mark-crlf
{ pieces 0x10 2 9 200; byte 0xFE 0xFF; printf '%s' "$healthy_report$repairs" | crlf | iconv -f UTF-8 -t UTF-16BE; } |
    seed TriageReport utf-16be-mark-crlf-with-repairs
{ pieces 0 13; printf '%s' "$older_report" | iconv -f UTF-8 -t ISO-8859-1; } |
    seed TriageReport latin-1-older-report-without-support-checks
# Cut inside the problems' last line.
{ pieces 0 1 2; byte 0xEF 0xBB 0xBF; printf '%s' "$troubled_report" | crlf | head -c 930; } |
    seed TriageReport utf-8-mark-report-cut-short
