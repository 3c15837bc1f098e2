#!/usr/bin/env bash
# Builds the Debian package of Quenor from the normal build in build/ and checks it with lintian:
#   bash scripts/package-deb.sh          -> build/package/quenor_VERSION_ARCH.deb
# then install it with: sudo apt install ./build/package/quenor_*.deb
# Installs what it needs first (scripts/setup-debian.sh: the build's packages, dpkg-dev, help2man,
# lintian). The programs are built for /usr, where the package puts them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j "$(nproc)"
rm -f build/package/quenor_*.deb
cpack --config build/CPackConfig.cmake -G DEB -B build/package
deb=$(ls build/package/quenor_*.deb)
echo "== lintian"
lintian --fail-on error,warning "$deb"
echo "package: $deb"
