#!/usr/bin/env bash
# Installs what building and running need, builds the two programs, checks the sample bids on
# the command line and, when a display is present, starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
if [ -d samples ] && ls samples/*.bs[jl] >/dev/null 2>&1; then
  reference=(samples/招标控制价/*控制价*.bs[jl])
  if [ -f "${reference[0]}" ]; then
    build/bin/veredo-cli check --reference "${reference[0]}" samples/
  else
    build/bin/veredo-cli check samples/
  fi
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/veredo
fi
echo "No display: start build/bin/veredo on a desktop to use the program."
