# Shared by scripts/run, scripts/test and the package scripts: install what is missing,
# configure and build.
set -euo pipefail

TOVEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TOVEL_BUILD=${TOVEL_BUILD:-$TOVEL_ROOT/build}

# Debian packages the program and its window need, and those only the tests, benchmarks,
# fuzz targets and the format check need.
TOVEL_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libadplug-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
)
TOVEL_TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool ffmpeg clang libclang-rt-14-dev clang-format
)
# Making the Debian package (scripts/package) and checking it (scripts/test-package).
TOVEL_PACKAGE_PACKAGES=(dpkg-dev)
TOVEL_PACKAGE_TEST_PACKAGES=(lintian desktop-file-utils man-db)

install_missing() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  cmake -S "$TOVEL_ROOT" -B "$TOVEL_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$TOVEL_BUILD" -j "${TOVEL_JOBS:-$(nproc)}"
}
