#!/usr/bin/env bash
# How near the .mp4's pictures are to the exact ones: the PSNR of every displayed moment of
# the whole intro's .mp4 (1600 x 1200, decoded, at the VGA's 70.086 frames a second, so a
# picture that lasts longer counts once for each frame it stands for) against the same
# moments of the lossless .mkv, scaled as the recorder scales (nearest neighbour to a whole
# multiple, then area down) and converted as the recorder converts (BT.709 limited range,
# 4:2:0 by area, exact rounding): the loss of the H.264 encoder alone. Also the file's size
# and how long the recording took.
#
#   bench/mp4_quality.sh [BUILD_DIR] [FILE.mp4]   (default: build; records the .mp4 itself)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=125875/1796

mp4=${2:-}
if [ -z "$mp4" ]; then
  mp4=$work/intro.mp4
  start=$(date +%s.%N)
  "$build/tovel" --headless --data "$build/data" --record "$mp4" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$end" -v b="$start" 'BEGIN { printf "recorded in %.1f s\n", a - b }'
fi
echo "size: $(stat -c %s "$mp4" | awk '{ printf "%.1f MB", $1 / 1e6 }')"
"$build/tovel" --headless --data "$build/data" --record "$work/exact.mkv" >/dev/null 2>&1

ffmpeg -v error -i "$mp4" -i "$work/exact.mkv" -lavfi "
  [0:v]fps=$rate,setpts=N/($rate)/TB[coded];
  [1:v]fps=$rate,scale=1920:1200:flags=neighbor,
    scale=1600:1200:flags=area+accurate_rnd+bitexact:out_color_matrix=bt709:out_range=tv,
    format=yuv420p,setpts=N/($rate)/TB[exact];
  [coded][exact]psnr=stats_file=$work/psnr.log" -f null - 2>/dev/null
# The mean squared error over all moments, as one PSNR for each plane and for the whole.
awk '{ for (i = 1; i <= NF; ++i) { split($i, kv, ":"); sum[kv[1]] += kv[2] } ++n }
  function db(mse) { return mse > 0 ? 10 * log(255 * 255 / mse) / log(10) : 99 }
  END { printf "PSNR over %d moments: %.2f dB (Y %.2f, U %.2f, V %.2f)\n", n,
        db(sum["mse_avg"] / n), db(sum["mse_y"] / n), db(sum["mse_u"] / n), db(sum["mse_v"] / n) }' \
  "$work/psnr.log"
