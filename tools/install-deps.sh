#!/usr/bin/env bash
# Installs what building, running and testing the program needs on Debian 12.
# Runs as root or through sudo; does nothing when every package is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libsqlite3-dev sqlite3
  libgsf-1-dev libxlsxwriter-dev
  fonts-noto-cjk
  xvfb xauth x11-apps imagemagick
  python3-dbfread python3-dbf python3-xlrd python3-openpyxl
  libreoffice-calc-nogui
  bc time
  poppler-utils qt6-svg-dev libreoffice-writer-nogui
)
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
