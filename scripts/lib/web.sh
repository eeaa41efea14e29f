# Shared by scripts/web and scripts/test-web: the page's tools, its chip emulator source
# and its build. Needs common.sh first.

TOVEL_WEB_BUILD=${TOVEL_WEB_BUILD:-$TOVEL_ROOT/build-web}
TOVEL_WEB_PACKAGES=(emscripten python3)

# The only files of Debian's adplug source package that the page uses: the chip emulator.
TOVEL_ADPLUG_FILES=(src/nukedopl.c src/nukedopl.h src/nemuopl.cpp src/nemuopl.h src/opl.h)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Emscripten 3.1.6 finds its own Node modules there when the Node on the PATH is not
# Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# A deb-src entry for every enabled deb entry, where there are none, so that apt-get
# source works.
ensure_deb_src() {
  apt-get source --print-uris adplug >/dev/null 2>&1 && return 0
  if grep -Eqs '^(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list \
      /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    as_root apt-get update -qq  # the entries are there, their lists not yet
    return 0
  fi
  local list=/etc/apt/sources.list.d/tovel-deb-src.sources
  echo "Adding deb-src entries for the suites in use ($list)"
  local stanzas
  # Debian's own archives only: other repositories may publish no sources.
  stanzas=$(awk '
    function flush() {
      if (types ~ /(^| )deb( |$)/ && types !~ /deb-src/ && body ~ /URIs:[^\n]*\/debian/) {
        print "Types: deb-src"; printf "%s", body; print ""
      }
      types = ""; body = ""
    }
    /^[ \t]*$/ { flush(); next }
    /^#/ { next }
    /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types); next }
    { body = body $0 "\n" }
    END { flush() }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  local lines
  lines=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -n -E '/\/debian/s/^deb[ \t]+/deb-src /p' || true)
  if [ -n "$stanzas" ]; then printf '%s\n' "$stanzas" | as_root tee "$list" >/dev/null; fi
  if [ -n "$lines" ]; then
    printf '%s\n' "$lines" | as_root tee "${list%.sources}.list" >/dev/null
  fi
  as_root apt-get update -qq
}

# The five emulator files, from the package's original tarball and nothing else of it.
fetch_chip_emulator() {
  local into=$TOVEL_WEB_BUILD/adplug/adplug  # included as <adplug/...>
  local file missing=0
  for file in "${TOVEL_ADPLUG_FILES[@]}"; do [ -s "$into/${file##*/}" ] || missing=1; done
  [ "$missing" -eq 0 ] && return 0
  ensure_deb_src
  local work
  work=$(mktemp -d)
  chmod 755 "$work"  # apt's download user writes there
  (cd "$work" && apt-get source --download-only -qq adplug)
  local tarballs=("$work"/adplug_*.orig.tar.*)
  local tarball=${tarballs[0]}
  local top
  tar -tf "$tarball" >"$work/members"
  top=$(sed -n '1s,/.*,,p' "$work/members")
  mkdir -p "$into"
  tar -xf "$tarball" -C "$work" "${TOVEL_ADPLUG_FILES[@]/#/$top/}"
  for file in "${TOVEL_ADPLUG_FILES[@]}"; do cp "$work/$top/$file" "$into/"; done
  rm -rf "$work"
}

# The data files and the text font come from the native generator: only it is built
# natively here.
build_web() {
  fetch_chip_emulator
  local native=$TOVEL_WEB_BUILD/native
  cmake -S "$TOVEL_ROOT" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOVEL_BUILD_TESTS=OFF -DTOVEL_BUILD_BENCHMARKS=OFF -DTOVEL_PACKAGING=OFF >/dev/null
  cmake --build "$native" --target data_files text_font_file -j "${TOVEL_JOBS:-$(nproc)}"
  emcmake cmake -S "$TOVEL_ROOT/src/hosts/web" -B "$TOVEL_WEB_BUILD/wasm" \
    -DCMAKE_BUILD_TYPE=Release -DTOVEL_ADPLUG_DIR="$TOVEL_WEB_BUILD/adplug" \
    -DTOVEL_DATA_DIR="$native/data" -DTOVEL_FONT_FILE="$native/font/tovel-font.bin" \
    -DTOVEL_SITE_DIR="$TOVEL_WEB_BUILD/wasm/site" >/dev/null
  cmake --build "$TOVEL_WEB_BUILD/wasm" -j "${TOVEL_JOBS:-$(nproc)}"
  publish_site "$TOVEL_WEB_BUILD/wasm/site" "$TOVEL_WEB_BUILD/site"
}

# The page the build put together (in the build's own folder, where it changes file by
# file) put in place as a whole: copied with its twins into SITE.new and swapped with
# SITE in one step, so that a server never sends a page half old and half new, nor a file
# half written. The page before stays in SITE.old until the next build.
publish_site() {
  local built=$1 site=$2
  rm -rf "$site.new"  # what an interrupted build left
  cp -R -p "$built" "$site.new"
  compress_site "$site.new"
  python3 "$TOVEL_ROOT/scripts/lib/swap_folders.py" "$site.new" "$site"
  rm -rf "$site.old"
  if [ -e "$site.new" ]; then mv "$site.new" "$site.old"; fi
}

# A gzip twin beside each of the page's files, for servers that send precompressed files
# (lib/serve_site.py, nginx's gzip_static); -n keeps names and times out of it.
compress_site() {
  local file
  for file in "$1"/*.html "$1"/*.js "$1"/*.css "$1"/*.wasm; do
    if [ -e "$file" ]; then gzip -9 -n -k -f "$file"; fi
  done
}
