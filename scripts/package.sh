#!/usr/bin/env bash
# Builds the Debian package of LumoraAssistant (CPack's DEB generator) and checks it with lintian.
#
#   scripts/package.sh        -> build-package/lumora-assistant_<version>_<arch>.deb (its path is printed last)
#
# Only the programs and the engine library are built (no tests). Environment (optional):
#   LMR_PACKAGE_BUILD_DIR  build folder (default: build-package)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LMR_PACKAGE_BUILD_DIR:-$root/build-package}

"$root/scripts/install-deps.sh"
# Packaging tools: dpkg-shlibdeps computes the library dependencies, lintian checks the result.
missing=()
for p in dpkg-dev lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -q \
    --no-install-recommends install "${missing[@]}"
fi

# The same flags as the normal build, so a compiler cache shares its objects; CPack strips the binaries.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target LumoraAssistant LuMessage lmr
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/*.deb)

# lintian's exit status is not an error when it only warns.
lintian --fail-on error "$deb" ||
  { echo "lintian found errors in $deb" >&2; exit 1; }
echo "$deb"
