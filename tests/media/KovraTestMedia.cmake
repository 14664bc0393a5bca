# Test media generated with ffmpeg at test time, and a null ALSA device.
#
#   include(${PROJECT_SOURCE_DIR}/tests/media/KovraTestMedia.cmake)
#   kovra_use_test_media(my_tests)             # compile definitions + helper header
#   gtest_discover_tests(my_tests PROPERTIES ${KOVRA_TEST_MEDIA_PROPERTIES})
#
# KOVRA_TEST_MEDIA_PROPERTIES makes each test require the CTest fixture
# "kovra_test_media" (its setup test, kovra_test_media_generate, writes the
# files below into KOVRA_TEST_MEDIA_DIR before the first test that needs them)
# and sets ALSA_CONFIG_PATH to a config whose default PCM is a null device:
# there is no sound card here, and libVLC's dummy audio output would not keep
# volume and mute. In C++, include "test_media.h" and call
# kovra::test::media_path("clip_1s.mp4").
#
# Generated files (H.264 video, AAC audio, MP4 with faststart):
#   clip_1s.mp4    1 s, 320x240 test pattern at 25 fps, 440 Hz tone
#   clip_2s.mp4    2 s, as clip_1s.mp4
#   clip_long.mp4  30 s, 160x120: stays playing while a test looks at it
#   tracks.mp4     10 s, 160x120, two audio tracks (440 Hz "eng", 880 Hz "fre")
#                  and one subtitle track (mov_text, "eng")
#   black_10s.mp4  10 s, 320x240, all black, no audio
#   subtitles.srt  two cues, 0-4 s and 4-9 s
#   two_clips.m3u  clip_1s.mp4 and clip_2s.mp4, by relative name
#   tagged.mp4     10 s, 160x120, with title (not ASCII), artist, album, genre,
#                  date, description and track number tags
#   chapters.mkv   300 s, 160x120 at 5 fps, no audio, Matroska with three chapters of
#                  100 s ("One", "Two", "Three")
#   stripes.mp4    30 s, 160x120, no audio, lossless rows alternating white and
#                  black
#   logo.png       32x32, white
#   quadrants_640x360.mp4       30 s, no audio, lossless solid quadrants: red top
#                               left, green top right, blue bottom left, white
#                               bottom right
#   quadrants_320x240_sar2.mp4  as quadrants_640x360.mp4, 320x240 with a sample
#                               aspect ratio of 2:1 (shown as 640x240)
#   moving_quadrants_640x360.mp4  30 s, as quadrants_640x360.mp4 with a moving
#                               test pattern of 128x72 in the middle
#   missing.mp4    never exists (a missing path)
# The benchmark clip bench_1080p30_10s.mp4 (1920x1080, 30 fps, 10 s, no audio) is made
# by "generate_test_media.sh DIR bench"; the benchmarks do that themselves.
# Per directory: the variables below must be set in every including folder.
include_guard(DIRECTORY)

set(KOVRA_TEST_MEDIA_DIR ${CMAKE_BINARY_DIR}/tests/media/generated)
set(KOVRA_TEST_MEDIA_FIXTURE kovra_test_media)
set(KOVRA_TEST_MEDIA_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/generate_test_media.sh)
set(KOVRA_TEST_ALSA_CONFIG ${CMAKE_BINARY_DIR}/tests/media/null-audio.conf)
file(WRITE ${KOVRA_TEST_ALSA_CONFIG} "# Tests only: the default ALSA device discards all sound.\npcm.!default {\n    type null\n}\n")

set(KOVRA_TEST_MEDIA_PROPERTIES
    FIXTURES_REQUIRED ${KOVRA_TEST_MEDIA_FIXTURE}
    ENVIRONMENT ALSA_CONFIG_PATH=${KOVRA_TEST_ALSA_CONFIG})

function(kovra_use_test_media target)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    target_compile_definitions(${target} PRIVATE
        KOVRA_TEST_MEDIA_DIR="${KOVRA_TEST_MEDIA_DIR}"
        KOVRA_TEST_MEDIA_SCRIPT="${KOVRA_TEST_MEDIA_SCRIPT}"
        KOVRA_TEST_ALSA_CONFIG="${KOVRA_TEST_ALSA_CONFIG}")
endfunction()
