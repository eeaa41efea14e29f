#!/usr/bin/env bash
# Every speed figure of the program, each against the chip emulator alone measured side by
# side in the same run of this script (build/bench/chip_alone: the emulator fed the run's
# own register writes in 512-pair chunks, paced like an audio callback or flat out):
#
#   - the window at the default --scale 4 under Xvfb (sound to SDL's disk driver), whole
#     run: its process CPU against the paced chip running beside it, without and with the
#     X server's CPU; its peak memory; how long after exec the window is ready and shows
#     its first picture;
#   - a headless run: wall time, and against the chip alone flat out;
#   - recordings (.mkv, .mp4) of the headless run: wall time against the chip alone flat
#     out, the two run one after the other, RUNS times;
#   - the recordings' sizes (the .mkv at --record-scale 1, 2, 4, 8, the .mp4 at 1200, 2160
#     and 2400 lines, the .gif at --record-scale 2 and 4), once each after a flat-out chip
#     run: wall time, against the chip alone, CPU and peak memory, each against its goal
#     (below, at sizes_goal);
#   - the page (bench/web_run.mjs), where build-web/site is built: all of Chromium's CPU
#     with the page at 1280 x 960 CSS pixels against its floor beside it (the page's own
#     draws replayed at their times with a tone and the chip alone paced in WebAssembly,
#     no machine), and the page's machine worker's thread CPU against the chip alone in
#     WebAssembly flat out over the same stretch, RUNS times.
#
#   - the page's seeks (bench/web_seek.mjs): at several moments against the machine's quiet
#     run there in the same page, with the goal (at most 150 ms);
#
#   bench/speed.sh [BUILD_DIR]      (default: build; RUNS=3, SKIP="window sizes page seek" to
#                                    skip parts)
#
# Every line ends with its goal. About 2 minutes per window run, a minute per page run (and
# one to record its draws), a few seconds per recording and 2 minutes for the sizes (on 9
# free processors); ratios, not times, are what compares across machines. Run it pinned
# away from other work, as `taskset -c 6-14 bench/speed.sh`: the sizes' goals count the
# processors it may use.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tovel=$build/tovel
chip=$build/bench/chip_alone
data=$build/data
runs=${RUNS:-3}
skip=" ${SKIP:-} "
for need in "$tovel" "$chip" "$data/kzo-mupt.001" /usr/bin/Xvfb /usr/bin/time; do
  [ -e "$need" ] || { echo "speed: missing $need (build everything first)" >&2; exit 1; }
done

# The window's runs need an X server: the script runs again under one of its own, which
# ends with it.
if [[ $skip != *" window "* ]] && [ -z "${XVFB_PID:-}" ]; then
  exec "$root/scripts/lib/with-xvfb" --screen 1600x1200x24 bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seconds of CPU a process has used so far (its threads and waited-for children).
cpu_of() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"; }
now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# "min-max" of the numbers of a list, each with the given format; "?" with none.
range() {
  tr ' ' '\n' | grep -E '^[0-9.]+$' | sort -g |
    awk -v f="$1" 'NR == 1 { lo = $1 } { hi = $1 } END { if (NR) printf f "-" f, lo, hi; else printf "?" }'
}
# Milliseconds from start to the time the timing report gives after label; "?" without one.
since_start() {
  sed -nE "s/.*$2 ([0-9.]+) s.*/\1/p" | awk -v s="$1" '$1 > 0 { printf "%.0f", ($1 - s) * 1000; found = 1 }
    END { if (!found) printf "?" }'
}
median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The run's register writes, the chip's input in every comparison.
"$tovel" --headless --data "$data" --record-opl "$work/run.vgm" >/dev/null

if [[ $skip != *" window "* ]]; then
  echo "the window: $runs whole runs at --scale 4 under Xvfb, the paced chip beside each..." >&2
  ratios=() xratios=() rss=() ready=() shown=()
  for run in $(seq "$runs"); do
    x_before=$(cpu_of "$XVFB_PID")
    "$chip" --paced "$work/run.vgm" >"$work/chip.paced" &
    chip_pid=$!
    start=$(now)
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null TOVEL_TIMING_REPORT=1 \
      /usr/bin/time -f '%U %S %M' -o "$work/window.time" \
      "$tovel" --data "$data" --exit-at-end >/dev/null 2>"$work/window.err"
    wait "$chip_pid"
    x_cpu=$(awk -v a="$(cpu_of "$XVFB_PID")" -v b="$x_before" 'BEGIN { print a - b }')
    read -r user sys kb <"$work/window.time"
    read -r chip_cpu _ <"$work/chip.paced"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    ratios+=("$(ratio "$cpu" "$chip_cpu")")
    xratios+=("$(ratio "$(awk -v c="$cpu" -v x="$x_cpu" 'BEGIN { print c + x }')" "$chip_cpu")")
    rss+=("$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')")
    report=$(grep '^timing:' "$work/window.err" || true)
    ready+=("$(since_start "$start" 'window ready at' <<<"$report")")
    shown+=("$(since_start "$start" 'first picture at' <<<"$report")")
  done
  # The median of the runs, as the chip beside them moves with the machine's load; the
  # goals of a quiet machine and of one with other work on it.
  echo "window at --scale 4, process CPU / paced chip: median $(median <<<"${ratios[*]}")x," \
    "range $(range %.2f <<<"${ratios[*]}")x (goal at most 1.15x quiet, 1.2x under load);" \
    "with the X server: median $(median <<<"${xratios[*]}")x, range $(range %.2f <<<"${xratios[*]}")x" \
    "(goal at most 1.3x)"
  echo "window memory, peak RSS: median $(median <<<"${rss[*]}") MB, range $(range %.0f <<<"${rss[*]}") MB" \
    "(goal at most 45 MB without a GPU)"
  echo "window ready after exec: median $(median <<<"${ready[*]}") ms, range $(range %.0f <<<"${ready[*]}") ms;" \
    "first picture after exec: median $(median <<<"${shown[*]}") ms, range $(range %.0f <<<"${shown[*]}") ms" \
    "(goal at most 120 ms)"
fi

# A recording of the program into a new file and the chip alone flat out, one after the
# other, RUNS times: "wall-range ratio-range ratio-median" of the program against the chip
# (the median, as the chip alone moves by a half from run to run with the load). The file
# of the run before is removed first, outside the time: replacing it would add the file
# system's freeing of the old one (about 80 ms for a 170 MB .mkv on ext4).
against_flat_chip() {
  local output=$1 walls=() ratios=()
  for _ in $(seq "$runs"); do
    read -r _ chip_wall < <("$chip" --flat "$work/run.vgm")
    rm -f "$output"
    local start end
    start=$(now)
    "$tovel" --headless --data "$data" --record "$output" >/dev/null 2>&1
    end=$(now)
    local wall
    wall=$(awk -v a="$end" -v b="$start" 'BEGIN { print a - b }')
    walls+=("$wall")
    ratios+=("$(ratio "$wall" "$chip_wall")")
  done
  echo "$(range %.3f <<<"${walls[*]}") $(range %.2f <<<"${ratios[*]}") $(median <<<"${ratios[*]}")"
}

# The headless run is short: ten of them, the median.
headless=()
for _ in $(seq 10); do
  start=$(now)
  "$tovel" --headless --data "$data" >/dev/null
  end=$(now)
  headless+=("$(awk -v a="$end" -v b="$start" 'BEGIN { printf "%.1f", (a - b) * 1000 }')")
done
read -r _ chip_wall < <("$chip" --flat "$work/run.vgm")
headless_ms=$(median <<<"${headless[*]}")
echo "headless intro, wall: median $headless_ms ms, range $(range %.1f <<<"${headless[*]}") ms" \
  "(goal at most 25 ms); $(awk -v h="$headless_ms" -v c="$chip_wall" 'BEGIN { printf "%.3f", h / (c * 1000) }')x the chip alone flat out"

for format in mkv mp4; do
  read -r walls ratios typical < <(against_flat_chip "$work/run.$format")
  case $format in
    mkv) goal="at most 1.2x" ;;
    mp4) goal="at most 4x" ;;
  esac
  echo ".$format recording, wall / chip alone flat out: ${ratios}x, median ${typical}x (goal $goal);" \
    "wall $walls s"
done

# The sizes, each recording once after a flat-out chip run. A size's goal is its pixels'
# share of the processors: its format's own goal at its default size (the .mkv's 640 x 400
# at most 1.2x the chip alone, the .mp4's 1600 x 1200 at most 4x, the .gif's 640 x 480 at
# most 1.2x, as the chip's one thread bounds them all), and for the pixels beyond the
# default's the CPU the default took for as many (measured here) spread over the
# processors the script may use. So on 9 processors the .mkv at scale 4, four times the
# default's pixels, may take 3/9 of the default's CPU longer than its goal. Peak memory at
# most 1000 MB.
if [[ $skip != *" sizes "* ]]; then
  echo "the recordings' sizes, once each..." >&2
  processors=$(nproc)
  # "wall user+sys peak-MB" of a recording with the options given.
  record_once() {
    local output=$1
    shift
    rm -f "$output"
    /usr/bin/time -f '%e %U %S %M' -o "$work/size.time" \
      "$tovel" --headless --data "$data" --record "$output" "$@" >/dev/null 2>&1
    awk '{ printf "%s %.2f %.0f\n", $1, $2 + $3, $4 / 1024 }' "$work/size.time"
  }
  # The goal of a size of pixels, the chip alone taking chip_wall, against its format's
  # (default_goal times the chip, default_pixels, default_cpu).
  sizes_goal() {
    awk -v p="$1" -v c="$2" -v g="$default_goal" -v dp="$default_pixels" -v dc="$default_cpu" \
      -v n="$processors" 'BEGIN { more = p > dp ? dc * (p - dp) / dp / n : 0
        printf "%.2f", g * c + more }'
  }
  size_line() {  # label pixels options...
    local label=$1 pixels=$2
    shift 2
    read -r _ chip_wall < <("$chip" --flat "$work/run.vgm")
    read -r wall cpu mb < <(record_once "$work/size.${label%% *}" "$@")
    if [ "$pixels" = "$default_pixels" ] && [ -z "${default_cpu:-}" ]; then default_cpu=$cpu; fi
    local goal verdict
    goal=$(sizes_goal "$pixels" "$chip_wall")
    verdict=$(awk -v w="$wall" -v g="$goal" -v m="$mb" 'BEGIN { print ((w <= g && m <= 1000) ? "within" : "OVER") }')
    echo "$label: wall $wall s, $(ratio "$wall" "$chip_wall")x the chip alone, CPU $cpu s," \
      "peak $mb MB (goal: wall at most $goal s on $processors processors, memory at most" \
      "1000 MB): $verdict"
  }
  default_goal=1.2 default_pixels=$((640 * 400)) default_cpu=
  size_line ".mkv 640 x 400 (--record-scale 2, the default)" $((640 * 400)) --record-scale 2
  for scale in 1 4 8; do
    size_line ".mkv $((320 * scale)) x $((200 * scale)) (--record-scale $scale)" \
      $((320 * scale * 200 * scale)) --record-scale "$scale"
  done
  default_goal=4 default_pixels=$((1600 * 1200)) default_cpu=
  size_line ".mp4 1600 x 1200 (the default)" $((1600 * 1200)) --record-height 1200
  for height in 2160 2400; do
    size_line ".mp4 $((height * 4 / 3)) x $height (--record-height $height)" \
      $((height * 4 / 3 * height)) --record-height "$height"
  done
  default_goal=1.2 default_pixels=$((640 * 480)) default_cpu=
  size_line ".gif 640 x 480 (the default)" $((640 * 480)) --record-scale 2
  size_line ".gif 1280 x 960 (--record-scale 4)" $((1280 * 960)) --record-scale 4
  rm -f "$work"/size.*
fi

if [[ $skip != *" page "* ]]; then
  if [ -d "$root/build-web/site" ] && command -v node >/dev/null; then
    echo "the page (bench/web_run.mjs)..." >&2
    # A failed page bench fails the script (its reason is on stderr); its lines are picked
    # after it has ended.
    page=$(RUNS=$runs TOVEL_BUILD=$build node "$root/bench/web_run.mjs") ||
      { echo "speed: bench/web_run.mjs failed (above)" >&2; exit 1; }
    grep -E "^(page, |CPU: not measured)" <<<"$page" || true
  else
    echo "the page: not measured (build it first: scripts/web --build-only)"
  fi
fi

# The page's seeks (bench/web_seek.mjs): at several moments, against the machine's quiet run
# to each in the same page; the goal at most 150 ms anywhere.
if [[ $skip != *" seek "* ]]; then
  if [ -d "$root/build-web/site" ] && command -v node >/dev/null; then
    echo "the page's seeks (bench/web_seek.mjs)..." >&2
    seeks=$(RUNS=$runs node "$root/bench/web_seek.mjs") ||
      { echo "speed: bench/web_seek.mjs failed (above)" >&2; exit 1; }
    grep -E "^(page seek|the chip's states)" <<<"$seeks" || true
  else
    echo "the page's seeks: not measured (build it first: scripts/web --build-only)"
  fi
fi
