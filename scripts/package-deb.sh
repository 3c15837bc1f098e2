#!/usr/bin/env bash
# Builds the Debian packages of Quenor from the normal build in build/ and checks them with lintian:
#   bash scripts/package-deb.sh   -> build/package/quenor_VERSION_ARCH.deb (the programs),
#                                    libquenor1_... (the C library), libquenor-dev_... (its header,
#                                    static library and quenor.pc)
# then install the programs with: cd build/package && sudo apt install ./quenor_*.deb
# (CPack's two warnings about a missing postinst and postrm of libquenor1 are expected:
# packaging/package.cmake says why.)
# Installs what it needs first (scripts/setup-debian.sh: the build's packages, dpkg-dev, help2man,
# lintian). The programs are built for /usr, where the package puts them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build -j "$(nproc)"
rm -f build/package/*.deb
cpack --config build/CPackConfig.cmake -G DEB -B build/package
echo "== lintian"
lintian --fail-on error,warning build/package/*.deb
ls -l build/package/*.deb
