#!/usr/bin/env bash
# Builds Quenor for the browser. Installs what it needs (Debian's emscripten, nodejs and chromium
# through scripts/setup-debian.sh; playwright-core from the npm registry into
# tests/web/node_modules, as its lockfile pins it), builds the core and the web module with
# emcmake at -O3 in build-web/, and writes the page as static files into build-web/site/:
#   bash scripts/build-web.sh
#   cd build-web/site && python3 -m http.server 8000     # then open http://localhost:8000/
# The core's test programs are built beside it (run them with ctest --test-dir build-web).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh
if ! command -v npm >/dev/null; then  # Debian's nodejs comes without it
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends npm
fi
# The page's tests drive Debian's chromium with playwright-core (no browser download), installed
# again only when the lockfile pins another version than the one in node_modules.
locked() {
  node -e 'const [l, p] = process.argv.slice(1).map((f) => { try { return require(f); } catch { return null; } });
           process.exit(l && p && l.packages["node_modules/playwright-core"].version === p.version ? 0 : 1)' \
    "$PWD/tests/web/package-lock.json" "$PWD/tests/web/node_modules/playwright-core/package.json"
}
if ! locked; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi

# Debian's emscripten finds its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "${QUENOR_JOBS:-$(nproc)}"
echo "build-web: the page is in build-web/site/"
