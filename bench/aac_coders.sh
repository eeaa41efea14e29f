#!/usr/bin/env bash
# The .mp4's sound encoder: FFmpeg's AAC encoder with its default coder (twoloop) against
# its fast coder, on the whole intro's sound as the recorder hands it over (the chip's
# output, here the .mkv's FLAC, resampled to 48 kHz): the encoding time on one thread, the
# two side by side RUNS times; the bit rate each gives for 192 kb/s; and the
# signal-to-noise ratio of each, decoded again, against the 48 kHz source.
#
#   bench/aac_coders.sh [BUILD_DIR]      (default: build; RUNS=3)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-3}
coders=(twoloop fast)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tovel" --headless --data "$build/data" --record "$work/intro.mkv" >/dev/null 2>&1
ffmpeg -v error -i "$work/intro.mkv" -vn -ar 48000 -c:a pcm_s16le "$work/source.wav"

# The RMS level in dB of a file, or of the difference of two.
rms() {
  if [ $# -eq 1 ]; then
    ffmpeg -v info -i "$1" -af astats=measure_perchannel=none:measure_overall=RMS_level \
      -f null - 2>&1
  else
    ffmpeg -v info -i "$1" -i "$2" -filter_complex \
      "[0:a][1:a]amerge=inputs=2,pan=stereo|c0=c0-c2|c1=c1-c3,astats=measure_perchannel=none:measure_overall=RMS_level" \
      -f null - 2>&1
  fi | sed -n 's/.*RMS level dB: //p' | tail -1
}

declare -A seconds
TIMEFORMAT=%R
for ((run = 1; run <= runs; ++run)); do
  for coder in "${coders[@]}"; do
    took=$({ time ffmpeg -v error -y -threads 1 -i "$work/source.wav" -c:a aac \
      -aac_coder "$coder" -b:a 192k "$work/$coder.m4a"; } 2>&1)
    seconds[$coder]="${seconds[$coder]:-}$took "
  done
done

source_level=$(rms "$work/source.wav")
echo "coder    seconds, each run    kb/s  SNR dB"
for coder in "${coders[@]}"; do
  ffmpeg -v error -y -i "$work/$coder.m4a" -c:a pcm_s16le "$work/$coder.wav"
  rate=$(ffprobe -v error -select_streams a -show_entries stream=bit_rate -of csv=p=0 \
    "$work/$coder.m4a")
  noise=$(rms "$work/source.wav" "$work/$coder.wav")
  awk -v c="$coder" -v t="${seconds[$coder]}" -v r="$rate" -v s="$source_level" -v n="$noise" \
    'BEGIN { printf "%-8s %-20s %5.1f  %5.1f\n", c, t, r / 1000, s - n }'
done
awk -v slow="${seconds[twoloop]}" -v quick="${seconds[fast]}" 'BEGIN {
  n = split(slow, a, " "); split(quick, b, " ")
  for (i = 1; i <= n; ++i) { x += a[i]; y += b[i] }
  printf "fast is %.1f times quicker than twoloop\n", x / y }'
