#!/usr/bin/env bash
# generate.sh <out-dir>: makes the program's pictures and the waveform clip from Debian
# tools (ImageMagick, GStreamer). Small, deterministic, never committed.
set -euo pipefail
out=$1
mkdir -p "$out"
im=convert
[ -x /usr/bin/convert ] && im=/usr/bin/convert

$im -size 480x480 gradient:'#3a4a5c'-'#11161d' -fill '#c6c6c6' \
    -draw 'circle 240,190 240,120' -draw 'ellipse 240,400 140,110 180,360' \
    -strip "$out/item_480x480.png"
# The reactions and the introduction's pictures also come drawn at twice the size as
# "@2x" files, which Qt Quick picks on screens of two device pixels per pixel.
# picture <scale> <suffix>
picture() {
    local s=$1 x=$2 n=$((128 * $1))
    $im -size ${n}x${n} xc:none -fill '#e8303a' -stroke '#b01c25' -strokewidth $((3 * s)) \
        -draw "scale $s,$s path 'M 64,112 C 8,72 8,24 40,20 C 54,18 62,28 64,36 C 66,28 74,18 88,20 C 120,24 120,72 64,112 Z'" \
        -strip "$out/heart128x128$x.png"
    $im -size ${n}x${n} xc:none -fill '#ffc83d' -stroke '#d99a00' -strokewidth $((3 * s)) \
        -draw "scale $s,$s polygon 64,8 80,46 122,48 89,74 100,116 64,92 28,116 39,74 6,48 48,46" \
        -strip "$out/star128x128$x.png"
    $im -size ${n}x${n} xc:none -fill '#ffffff' -stroke '#9a9a9a' -strokewidth $((3 * s)) \
        -draw "scale $s,$s roundrectangle 14,20 42,74 6,6" \
        -draw "scale $s,$s path 'M 48,20 L 96,20 C 108,20 112,28 110,38 L 102,70 C 100,78 94,80 86,80 L 72,80 L 76,104 C 78,116 62,120 58,108 L 48,76 Z'" \
        -strip "$out/dislike128x128$x.png"
    local i=1 colours
    for colours in "#01a8b4 #0b2947" "#f7af46 #f9843f" "#6a5acd #0b2947"; do
        set -- $colours
        $im -size $((240 * s))x$((240 * s)) gradient:"$1"-"$2" -fill 'rgba(255,255,255,0.85)' \
            -draw "scale $s,$s circle 120,120 120,$((40 + i * 10))" -fill "$2" \
            -draw "scale $s,$s circle $((60 * i)),120 $((60 * i)),100" -strip "$out/onboarding_page$i$x.png"
        i=$((i + 1))
    done
}
picture 1 ""
picture 2 "@2x"
# A two-second looping waveform clip for streams that carry only sound.
gst-launch-1.0 -q audiotestsrc wave=sine freq=440 num-buffers=86 ! audioconvert \
    ! wavescope style=color-lines ! video/x-raw,width=160,height=120,framerate=15/1 \
    ! videoconvert ! x264enc speed-preset=medium bitrate=48 key-int-max=30 \
    ! video/x-h264,profile=baseline ! mp4mux ! filesink location="$out/audiowave.mp4" >/dev/null
