#!/usr/bin/env bash
# Installs on Debian 12 what building and running the program needs, and with --tests also
# what the tests, the fuzz targets, the benchmarks and the package checks need.
# Runs as root or through sudo; does nothing when every package is already there.
set -euo pipefail
# Building and running the two programs.
packages=(
  build-essential
  cmake
  ninja-build
  pkg-config
  qt6-base-dev
  qt6-base-dev-tools
  libgl-dev
  qt6-translations-l10n
  libsqlite3-dev
  sqlite3
  libgsf-1-dev
  libxlsxwriter-dev
  fonts-noto-cjk
  qt6-svg-dev
)
# Only the tests: the fuzz targets' compiler and sanitizer runtime, the readers we did not write
# (Python readers, LibreOffice, poppler), the screenshots' display, the benchmarks' tools, the
# checks of the Debian package.
test_packages=(
  clang
  libclang-rt-14-dev
  xvfb
  xauth
  x11-apps
  xdotool
  imagemagick
  python3-dbfread
  python3-dbf
  python3-xlrd
  python3-openpyxl
  libreoffice-calc-nogui
  bc
  time
  poppler-utils
  libreoffice-writer-nogui
  dpkg-dev
  lintian
  desktop-file-utils
  shared-mime-info
)
case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
