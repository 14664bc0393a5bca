#!/usr/bin/env bash
# Generates the player screen's own clips with ffmpeg into OUTDIR: picture
# sizes that the window fit treats differently. Files from an earlier run of
# this same script are kept.
#   screen_640x480.mp4   30 s, solid quadrants (red, green, blue, white), 440 Hz tone
#   screen_1000x10.mp4   30 s, a very wide strip, no audio
#   screen_360x640.mp4   30 s, portrait, no audio
#   screen_audio.m4a     30 s, a tone only: no picture size
#   screen_marked_up_tracks.mp4  30 s, an audio and a subtitle track whose
#                        titles are HTML that would draw red as rich text
#   screen_long.mp4      10 min, 64x48 at 5 fps, 440 Hz tone: a screen that must
#                        stay open through a slow test never sees its end
set -euo pipefail
out=${1:?usage: generate_screen_media.sh OUTDIR}
stamp_name=screen
source "$(dirname "${BASH_SOURCE[0]}")/../media/media_generation.sh"

quadrants_with_tone() {
  local q="size=320x240:rate=25:duration=30"
  ff -f lavfi -i "color=c=red:$q" -f lavfi -i "color=c=lime:$q" \
     -f lavfi -i "color=c=blue:$q" -f lavfi -i "color=c=white:$q" \
     -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" \
     -filter_complex "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack[v]" \
     -map "[v]" -map 4:a -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p -g 25 \
     -c:a aac -b:a 64k -shortest -movflags +faststart -f mp4 "$tmp"
}

plain() {  # size
  ff -f lavfi -i "testsrc=size=$1:rate=25:duration=30" \
     -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -movflags +faststart -f mp4 "$tmp"
}

tone() {
  ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" \
     -c:a aac -b:a 64k -movflags +faststart -f mp4 "$tmp"
}

# Track titles come from the file: outside text that looks like markup.
marked_up_tracks() {
  local subtitles="$out/.tmp-$$-marked_up.srt"
  printf '1\n00:00:00,000 --> 00:00:30,000\nA subtitle\n' > "$subtitles"
  ff -f lavfi -i "testsrc=size=160x120:rate=25:duration=30" \
     -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=30" \
     -i "$subtitles" -map 0:v -map 1:a -map 2:s \
     -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -b:a 64k -c:s mov_text \
     -metadata:s:a:0 'title=<font color="#ff0000">RED AUDIO</font>' \
     -metadata:s:s:0 'title=<font color="#ff0000">RED SUBTITLE</font>' \
     -movflags +faststart -f mp4 "$tmp"
  rm -f "$subtitles"
}

# Tiny and few frames: ten minutes cost ffmpeg a few seconds.
long_clip() {
  ff -f lavfi -i "testsrc=size=64x48:rate=5:duration=600" \
     -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=600" \
     -map 0:v -map 1:a -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 5 \
     -c:a aac -b:a 16k -ac 1 -shortest -movflags +faststart -f mp4 "$tmp"
}

produce screen_640x480.mp4 quadrants_with_tone
produce screen_1000x10.mp4 plain 1000x10
produce screen_360x640.mp4 plain 360x640
produce screen_audio.m4a tone
produce screen_marked_up_tracks.mp4 marked_up_tracks
produce screen_long.mp4 long_clip
finish_generation
