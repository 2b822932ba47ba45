#!/usr/bin/env bash
# Builds the Debian package veredo_<version>_amd64.deb in the repository's folder.
#   tools/package.sh           from a Release build of the programs alone in build-package/
#   tools/package.sh BUILD     from the build folder BUILD (built here if needed), e.g. the
#                              build the tests have just run on
# The program folder goes to /opt/veredo (executables, data/ beside them), veredo and
# veredo-cli onto the PATH as links, the desktop entry, the MIME types and the icon to
# /usr/share; the dependencies are computed from the executables (dpkg-shlibdeps) plus the
# fonts and Qt's translations. Needs cmake, dpkg-dev (dpkg-shlibdeps) and binutils (strip).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${1:-build-package}
case "$build" in /*) ;; *) build=$repo/$build ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVEREDO_TESTS=OFF
fi
cmake --build "$build" --parallel "$(nproc)" --target veredo veredo-cli veredo_templates
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$build_type" = Release ] || echo "package.sh: note: $build is a $build_type build" >&2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$repo/veredo_${version}_${arch}.deb
changelog_version=$(sed -n '1s/^veredo (\([^)]*\)).*/\1/p' tools/package/changelog)
if [ "$changelog_version" != "$version" ]; then
  echo "package.sh: tools/package/changelog is at $changelog_version, the build at $version" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/debian/veredo
umask 022
cmake --install "$build" --prefix "$root" >/dev/null

# Executables without their symbols, as Debian ships them.
for program in veredo veredo-cli; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note \
    "$root/opt/veredo/$program"
done
mkdir -p "$root/usr/bin"
ln -s /opt/veredo/veredo "$root/usr/bin/veredo"
ln -s /opt/veredo/veredo-cli "$root/usr/bin/veredo-cli"

doc=$root/usr/share/doc/veredo
mkdir -p "$doc" "$root/usr/share/lintian/overrides"
install -m 644 tools/package/copyright "$doc/copyright"
gzip -9n -c tools/package/changelog >"$doc/changelog.gz"
install -m 644 tools/package/lintian-overrides "$root/usr/share/lintian/overrides/veredo"

# The libraries the executables link, as package names with their lowest versions.
mkdir -p "$root/DEBIAN"
printf 'Source: veredo\n\nPackage: veredo\nArchitecture: any\n' >"$work/debian/control"
shlibs=$(cd "$work" && dpkg-shlibdeps -O -edebian/veredo/opt/veredo/veredo -edebian/veredo/opt/veredo/veredo-cli |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "package.sh: dpkg-shlibdeps found no libraries" >&2; exit 1; }

installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
    -e "s/@SHLIBS@/$shlibs/" tools/package/control.in >"$root/DEBIAN/control"
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
  xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb: $(stat -c %s "$deb") bytes, installed size ${installed_size} KiB"
