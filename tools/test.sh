#!/usr/bin/env bash
# Installs every dependency, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 600
# The fuzz targets of the import (clang, ASan, UBSan): the committed corpus replayed, then each
# target fuzzed for 60 s.
bash tests/fuzz/run-fuzz.sh 60
