#!/usr/bin/env bash
# Installs every dependency (the tests' too), builds everything, runs every test headless,
# builds the Debian package from this build and checks it unpacked, then the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --tests
bash tools/build.sh --tests
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --timeout 600
# The package of the programs just tested (no second build), checked without installing it.
bash tools/package.sh build
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/CMakeCache.txt)
bash tools/package/check-package.sh "veredo_${version}_$(dpkg --print-architecture).deb"
# The fuzz targets of the import (clang, ASan, UBSan): the committed corpus replayed, then each
# target fuzzed for 60 s.
bash tests/fuzz/run-fuzz.sh 60
