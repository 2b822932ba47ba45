#!/usr/bin/env bash
# Renders the icon's PNG sizes from veredo.svg (needs rsvg-convert, package librsvg2-bin). The
# PNGs are committed, so building the package needs no renderer.
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" veredo.svg -o "veredo-$size.png"
done
