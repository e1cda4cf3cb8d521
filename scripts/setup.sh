#!/usr/bin/env bash
# Installs the Debian packages frakt needs to build, run and test.
# Only packages that are missing are installed; nothing else is touched.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libx11-dev libvterm-dev zlib1g-dev libpng-dev
  console-data
  tmux libsixel-bin xvfb xauth
  # ---- the web page (scripts/web) ----
  # build: emscripten compiles the page
  emscripten
  # test: the browser test runs the page in Chromium, driven by node
  chromium nodejs
  # ---- end of the web page ----
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  run_root=(env DEBIAN_FRONTEND=noninteractive)
  [ "$(id -u)" -eq 0 ] || run_root=(sudo env DEBIAN_FRONTEND=noninteractive)
  "${run_root[@]}" apt-get update -qq
  "${run_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
