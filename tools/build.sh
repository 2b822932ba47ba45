#!/usr/bin/env bash
# Configures and builds build/, a Release build.
#   tools/build.sh            the program folder build/bin (veredo, veredo-cli, data/) only
#   tools/build.sh --tests    everything: the programs, the tests and the test tools
# A build folder configured without the tests gets them added by --tests.
set -euo pipefail
cd "$(dirname "$0")/.."
tests=OFF
case "${1:-}" in
  "") ;;
  --tests) tests=ON ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVEREDO_TESTS=$tests
elif [ $tests = ON ] && grep -q '^VEREDO_TESTS:BOOL=OFF' build/CMakeCache.txt; then
  cmake -S . -B build -DVEREDO_TESTS=ON
fi
if [ $tests = ON ]; then
  cmake --build build --parallel "$(nproc)"
else
  cmake --build build --parallel "$(nproc)" --target veredo veredo-cli veredo_templates
fi
