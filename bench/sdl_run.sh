#!/usr/bin/env bash
# The window host over a whole run, under Xvfb: wall time of the run against its machine
# time, the mean clock-tick period against 65536/1193182 s, and the CPU time used at
# --scale 1, with sound and muted, against the sound emulator alone for the same music.
#
#   bench/sdl_run.sh [BUILD_DIR]      (default: build; needs tovel, bench/music_bench, data)
#
# The sound goes to SDL's disk driver (there is no sound card under Xvfb).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tovel=$build/tovel
data=$build/data
for need in "$tovel" "$build/bench/music_bench" "$data/kzo-mupt.001" /usr/bin/Xvfb; do
  [ -e "$need" ] || { echo "sdl_run: missing $need (build everything first)" >&2; exit 1; }
done

# The script runs again under an X server of its own, which ends with it.
[ -n "${XVFB_PID:-}" ] || exec "$root/scripts/lib/with-xvfb" --screen 1600x1200x24 bash "$0" "$@"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One whole run; prints "wall user sys" in seconds and keeps the timing report.
run() {
  local name=$1; shift
  local TIMEFORMAT='%R %U %S'
  { time SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" TOVEL_TIMING_REPORT=1 \
      "$tovel" --data "$data" --scale 1 --exit-at-end "$@" >/dev/null 2>"$work/$name.err"; } 2>"$work/$name.time"
  grep '^timing:' "$work/$name.err" >"$work/$name.report" || true
  cat "$work/$name.time"
}

echo "playing the whole intro twice under Xvfb (about 3.5 minutes)..." >&2
read -r wall user sys < <(run sound)
read -r mwall muser msys < <(run mute --mute)
report=$(cat "$work/sound.report")
machine=$(sed -E 's/.*machine ([0-9.]+) s.*/\1/' <<<"$report")
period=$(sed -E 's/.*mean tick period ([0-9.]+) ms.*/\1/' <<<"$report")

# The emulator alone for the music of a whole run (about 101 s of it), CPU time in ms.
emulator_ms=$("$build/bench/music_bench" --benchmark_filter='BM_EmulatorAlone/0$' \
  --benchmark_format=csv 2>/dev/null | awk -F, '/BM_EmulatorAlone/ {print $4; exit}')

awk -v wall="$wall" -v machine="$machine" -v period="$period" \
    -v cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN {print u + s}')" \
    -v mcpu="$(awk -v u="$muser" -v s="$msys" 'BEGIN {print u + s}')" \
    -v emu="$emulator_ms" 'BEGIN {
  nominal = 65536 / 1193182 * 1000
  printf "run: wall %.3f s, machine %.3f s, difference %+.3f s (target within 0.5 s)\n", wall, machine, wall - machine
  printf "tick period: %.6f ms, nominal %.6f ms, %+.4f %% (target within 0.1 %%)\n", period, nominal, (period / nominal - 1) * 100
  printf "CPU at --scale 1: %.3f s with sound, %.3f s muted (everything but the emulator)\n", cpu, mcpu
  printf "emulator alone for the same music: %.3f s; with sound / emulator = %.2f (target at most 1.3),\n", emu / 1000, cpu * 1000 / emu
  printf "  everything else / emulator = %.2f (target under 0.33)\n", mcpu * 1000 / emu
  # The emulator woken for every 10 ms of sound costs more than run flat out, as in the
  # line above; what it costs in the run itself is the difference of the two runs.
  inrun = cpu - mcpu
  printf "emulator in the run (sound - muted): %.3f s; with sound / that = %.2f, everything else / that = %.2f\n", inrun, cpu / inrun, mcpu / inrun
}'
echo "$report"
