#!/usr/bin/env bash
# Generates the test media with ffmpeg into OUTDIR (see KovraTestMedia.cmake
# for the list). Files that exist from a run of this same script are kept.
#   generate_test_media.sh OUTDIR          the test set
#   generate_test_media.sh OUTDIR bench    the benchmark clip only
set -euo pipefail
out=${1:?usage: generate_test_media.sh OUTDIR [bench]}
set_name=${2:-tests}
stamp_name=$set_name
source "$(dirname "${BASH_SOURCE[0]}")/media_generation.sh"

# A clip: H.264 video of the test pattern with a 440 Hz AAC tone, faststart.
clip() {  # seconds size
  ff -f lavfi -i "testsrc=size=$2:rate=25:duration=$1" \
     -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$1" \
     -map 0:v -map 1:a -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 \
     -c:a aac -b:a 64k -shortest -movflags +faststart -f mp4 "$tmp"
}

srt() {
  cat > "$tmp" <<'SRT'
1
00:00:00,000 --> 00:00:04,000
First subtitle

2
00:00:04,000 --> 00:00:09,000
Second subtitle
SRT
}

# Two audio tracks (440 Hz English, 880 Hz French) and one subtitle track.
tracks() {
  ff -f lavfi -i "testsrc=size=160x120:rate=25:duration=10" \
     -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=10" \
     -f lavfi -i "sine=frequency=880:sample_rate=44100:duration=10" \
     -i "$out/subtitles.srt" \
     -map 0:v -map 1:a -map 2:a -map 3:s \
     -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 64k -c:s mov_text \
     -metadata:s:a:0 language=eng -metadata:s:a:1 language=fre -metadata:s:s:0 language=eng \
     -shortest -movflags +faststart -f mp4 "$tmp"
}

# Meta data tags, a title outside ASCII among them.
tagged() {
  ff -f lavfi -i "testsrc=size=160x120:rate=25:duration=10" \
     -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=10" \
     -map 0:v -map 1:a -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 \
     -c:a aac -b:a 64k -shortest \
     -metadata title="Kovra Tagged Clip Ünïcode" -metadata artist="Kovra Test Artist" \
     -metadata album="Kovra Test Album" -metadata genre="Test Genre" -metadata date="2021" \
     -metadata description="Kovra test description" \
     -metadata track="7" -movflags +faststart -f mp4 "$tmp"
}

# Three chapters of 100 s ("One", "Two", "Three"), written through ffmetadata:
# long enough that playing never crosses into the next chapter while a test
# waits for a chapter change it made.
chapters() {
  local meta="$out/.tmp-$$-chapters.txt"
  printf ';FFMETADATA1\n' > "$meta"
  local i=0 title
  for title in One Two Three; do
    printf '[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=%s\n' \
      $((i * 100000)) $(((i + 1) * 100000)) "$title" >> "$meta"
    i=$((i + 1))
  done
  ff -f lavfi -i "testsrc=size=160x120:rate=5:duration=300" -i "$meta" \
     -map 0:v -map_chapters 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 5 \
     -f matroska "$tmp"
  rm -f "$meta"
}

# Alternate rows of white and black (lossless): every row pair differs
# until a deinterlacer merges the fields.
stripes() {
  ff -f lavfi -i "color=c=black:size=160x120:rate=25:duration=30" \
     -vf "geq=lum='if(mod(Y,2),16,235)':cb=128:cr=128" \
     -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p -g 25 -f mp4 "$tmp"
}

# A white square picture, for the logo overlay.
logo() {
  ff -f lavfi -i "color=c=white:size=32x32" -frames:v 1 -f image2 -c:v png "$tmp"
}

black() {  # seconds
  ff -f lavfi -i "color=c=black:size=320x240:rate=25:duration=$1" \
     -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -movflags +faststart -f mp4 "$tmp"
}

# Four solid quadrants, lossless: red top left, green top right, blue bottom
# left, white bottom right; with a sample aspect ratio of SAR:1.
quadrants() {  # size sar
  local w=${1%x*} h=${1#*x}
  local q="size=$((w / 2))x$((h / 2)):rate=25:duration=30"
  ff -f lavfi -i "color=c=red:$q" -f lavfi -i "color=c=lime:$q" \
     -f lavfi -i "color=c=blue:$q" -f lavfi -i "color=c=white:$q" \
     -filter_complex "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,setsar=$2" \
     -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p -g 25 -f mp4 "$tmp"
}

# The quadrants of quadrants_640x360.mp4 with a moving test pattern of
# 128x72 in the middle, so that pictures taken while it plays differ; 30 s.
moving_quadrants() {
  local q="size=320x180:rate=25:duration=30"
  ff -f lavfi -i "color=c=red:$q" -f lavfi -i "color=c=lime:$q" \
     -f lavfi -i "color=c=blue:$q" -f lavfi -i "color=c=white:$q" \
     -f lavfi -i "testsrc=size=128x72:rate=25:duration=30" \
     -filter_complex "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack[q];[q][4]overlay=256:144" \
     -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p -g 25 -movflags +faststart \
     -f mp4 "$tmp"
}

m3u() {
  printf '#EXTM3U\nclip_1s.mp4\nclip_2s.mp4\n' > "$tmp"
}

bench_clip() {
  ff -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=10" -an \
     -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -movflags +faststart -f mp4 "$tmp"
}

case "$set_name" in
  tests)
    produce clip_1s.mp4 clip 1 320x240
    produce clip_2s.mp4 clip 2 320x240
    produce clip_long.mp4 clip 30 160x120
    produce subtitles.srt srt
    produce tracks.mp4 tracks
    produce black_10s.mp4 black 10
    produce two_clips.m3u m3u
    produce tagged.mp4 tagged
    produce chapters.mkv chapters
    produce stripes.mp4 stripes
    produce logo.png logo
    produce quadrants_640x360.mp4 quadrants 640x360 1
    produce quadrants_320x240_sar2.mp4 quadrants 320x240 2
    produce moving_quadrants_640x360.mp4 moving_quadrants
    rm -f "$out/missing.mp4"
    ;;
  bench)
    produce bench_1080p30_10s.mp4 bench_clip
    ;;
  *)
    echo "unknown set: $set_name" >&2
    exit 2
    ;;
esac
finish_generation
