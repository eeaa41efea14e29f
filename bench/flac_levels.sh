#!/usr/bin/env bash
# The .mkv's sound encoder: FFmpeg's FLAC encoder at each compression level, on the whole
# intro's sound as the recorder hands it over (the chip's output at its own rate, here
# decoded from a .mkv): the CPU seconds of the encoding on one thread (the best of RUNS),
# the bytes, and a check that the level decodes to the very samples (FLAC is lossless at
# every level: only time and size differ).
#
#   bench/flac_levels.sh [BUILD_DIR]      (default: build; RUNS=3, LEVELS="0 ... 12")
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-3}
levels=${LEVELS:-$(seq -s ' ' 0 12)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/tovel" --headless --data "$build/data" --record "$work/intro.mkv" >/dev/null 2>&1
rate=$(ffprobe -v error -select_streams a -show_entries stream=sample_rate -of csv=p=0 \
  "$work/intro.mkv")
ffmpeg -v error -i "$work/intro.mkv" -map 0:a -f s16le "$work/source.raw"
source_md5=$(md5sum <"$work/source.raw")

# The encoding of the source at a level, as ffmpeg's arguments.
encode() {
  echo -v error -y -threads 1 -f s16le -ar "$rate" -ac 2 -i "$work/source.raw" -c:a flac \
    -compression_level "$1" -flags +bitexact "$work/$1.flac"
}
# shellcheck disable=SC2046  # the arguments are words without spaces
ffmpeg $(encode 5)
reference=$(stat -c %s "$work/5.flac")

echo "level  CPU s  bytes     against level 5  decodes exactly"
for level in $levels; do
  best=
  for _ in $(seq "$runs"); do
    # shellcheck disable=SC2046
    cpu=$({ /usr/bin/time -f %U ffmpeg $(encode "$level"); } 2>&1)
    best=$(awk -v a="$cpu" -v b="${best:-$cpu}" 'BEGIN { print (a < b) ? a : b }')
  done
  bytes=$(stat -c %s "$work/$level.flac")
  exact=$([ "$(ffmpeg -v error -i "$work/$level.flac" -f s16le - | md5sum)" = "$source_md5" ] &&
    echo yes || echo NO)
  printf "%5s  %5.2f  %-9s %-16s %s\n" "$level" "$best" "$bytes" \
    "$(awk -v b="$bytes" -v r="$reference" 'BEGIN { printf "%+.1f %%", (b - r) * 100 / r }')" \
    "$exact"
done
