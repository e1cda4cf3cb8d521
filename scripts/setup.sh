#!/usr/bin/env bash
# Installs the Debian packages frakt needs: `setup.sh run` what building and
# running take; `setup.sh package` that and the tools that make and check the
# Debian package; `setup.sh web` that of run and the compiler of the web page;
# `setup.sh test` all of that and the tools of the tests, the fuzzers, the
# benchmarks and the browser test.
# Only packages that are missing are installed; nothing else is touched.
set -euo pipefail
set_name="${1:-run}"

# Building and running.
run_packages=(
  build-essential cmake pkg-config
  g++
  libsdl2-dev libx11-dev libvterm-dev zlib1g-dev libpng-dev
  # The PC's font, which the build copies and installs with frakt.
  console-data
)

# Making and checking the Debian package (the man pages rendered).
package_packages=(
  dpkg-dev lintian man-db groff-base desktop-file-utils
)

# Tests, fuzzers and benchmarks.
test_packages=(
  git
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  tmux libsixel-bin xvfb xauth
  # The real terminals (tests/e2e/terminals): the terminals, their fonts,
  # Mesa's software OpenGL for kitty, X key events and screenshots.
  xterm mlterm kitty xfonts-base fonts-dejavu-core
  libgl1 libgl1-mesa-dri libglx-mesa0 xdotool x11-apps python3
  # The browser test (scripts/web --test): the page in Chromium.
  chromium
)

# Building the web page and serving it (scripts/web).
web_packages=(
  emscripten nodejs
)

case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  web) packages=("${run_packages[@]}" "${web_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${web_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: setup.sh run|package|web|test" >&2; exit 2 ;;
esac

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
