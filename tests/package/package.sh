#!/usr/bin/env bash
# The Debian packages made from this build: frakt (the programs),
# frakt-tui-data (the PC's font, which both others depend on) and
# libfrakt-tui-dev (the library). Each passes lintian, no file is in two of
# them, and nothing they bring asks a question at installation. frakt holds
# the programs, man pages, desktop entry, icons and the Debian documents, and
# its programs unpacked with the font's package run: frakt draws headless,
# frakt-png converts the picture, the desktop launcher makes its folder,
# both man pages render and name files the package has. The library's
# package holds the headers, the archive without debug information, the
# CMake and pkg-config files, the guide and the examples, and the hello
# example builds from the unpacked packages alone, with CMake and with
# pkg-config, and runs headless. An installation under another prefix finds
# its own font too.
#   package.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$(realpath "$1") build_dir=$(realpath "$2")
fail=0
check() {  # check WHAT COMMAND...: reports a failing command
  local what=$1
  shift
  if ! "$@"; then echo "FAIL: $what"; fail=1; fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$source_dir/scripts/package" --from "$build_dir" --out "$work" >"$work/package.log" 2>&1; then
  echo "FAIL: scripts/package"; cat "$work/package.log"; exit 1
fi
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
version=$(cached CMAKE_PROJECT_VERSION)
arch=$(dpkg --print-architecture)
deb="$work/frakt_${version}_$arch.deb"
data_deb="$work/frakt-tui-data_${version}_all.deb"
dev_deb="$work/libfrakt-tui-dev_${version}_$arch.deb"
root="$work/root"
for d in "$deb" "$data_deb" "$dev_deb"; do
  check "the package $d is made" test -f "$d"
  check "lintian passed $d" grep -q "^package: lintian passed $d$" "$work/package.log"
  dpkg-deb -x "$d" "$root"
  name=$(dpkg-deb -f "$d" Package)
  # No maintainer script and no debconf template: installing asks nothing and runs nothing.
  members=$(dpkg-deb --ctrl-tarfile "$d" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
  check "$name's control files are control and md5sums alone: $members" test "$members" = "control md5sums "
  dpkg-deb -c "$d" | awk '$1 !~ /^d/ { print $6 }' | sed "s|\$| $name|" >>"$work/contents.txt"
  echo "size: $name $(dpkg-deb -f "$d" Installed-Size) kB installed"
done
twice=$(awk '{ n[$1]++; in_[$1] = in_[$1] " " $2 } END { for (f in n) if (n[f] > 1) print f in_[f] }' "$work/contents.txt")
check "no file is in two packages: $twice" test -z "$twice"
# The tree packed installs the library in lib/ (its prefix is not /usr);
# the preset the packages are made from gives Debian's lib/<triplet>.
cmake --preset package -S "$source_dir" -B "$work/preset" >/dev/null 2>&1
check "the preset package puts the library in lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)" \
  test "$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$work/preset/CMakeCache.txt")" = \
  "lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"

for f in usr/bin/frakt usr/bin/frakt-png usr/libexec/frakt/frakt-desktop \
         usr/share/man/man1/frakt.1.gz usr/share/man/man1/frakt-png.1.gz \
         usr/share/applications/frakt.desktop \
         usr/share/icons/hicolor/48x48/apps/frakt.png usr/share/icons/hicolor/256x256/apps/frakt.png \
         usr/share/doc/frakt/copyright usr/share/doc/frakt/changelog.gz usr/share/doc/frakt/README.md.gz; do
  check "$f in frakt" grep -qx "./$f frakt" "$work/contents.txt"
  check "$f is not empty" test -s "$root/$f"
done
# The font is the data package's, alone with its Debian documents.
font=usr/share/frakt/default8x16.psf.gz
check "the data package holds the font and its documents: $(grep ' frakt-tui-data$' "$work/contents.txt" | tr '\n' ' ')" \
  test "$(grep ' frakt-tui-data$' "$work/contents.txt" | cut -d' ' -f1 | sort | tr '\n' ' ')" = \
  "./usr/share/doc/frakt-tui-data/changelog.gz ./usr/share/doc/frakt-tui-data/copyright ./$font "
check "the package's font is the build's" cmp -s "$build_dir/share/frakt/default8x16.psf.gz" "$root/$font"
check "the data package is for every architecture" test "$(dpkg-deb -f "$data_deb" Architecture)" = all

# Dependencies: the libraries and the font's package of the same version,
# and nothing that asks a question when a package is installed
# (console-data, the font's home, asks about the console's keyboard). The
# check itself finds console-data's question.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libsdl2 libpng libvterm libc6 "frakt-tui-data (= $version)"; do
  check "frakt depends on $d: $depends" grep -qF "$d" <<<"$depends"
done
dev_depends=$(dpkg-deb -f "$dev_deb" Depends)
for d in "frakt-tui-data (= $version)" libsdl2-dev libvterm-dev libpng-dev zlib1g-dev \
         libsdl2-2.0-0 libvterm0 libpng16-16 zlib1g libc6; do
  check "libfrakt-tui-dev depends on $d: $dev_depends" grep -qF "$d" <<<"$dev_depends"
done
check "frakt-tui-data depends on nothing: $(dpkg-deb -f "$data_deb" Depends)" \
  test -z "$(dpkg-deb -f "$data_deb" Depends Pre-Depends)"
# A Depends field less this source's own packages, which bring nothing more.
foreign() {
  tr ',' '\n' <<<"$1" | sed 's/^ *//' | grep -Ev '^(frakt|frakt-tui-data|libfrakt-tui-dev)( |$)' |
    paste -sd, - | sed 's/,/, /g'
}
for d in "$depends" "$dev_depends"; do
  check "no dependency on console-data: $d" test -z "$(grep -o 'console-data' <<<"$d")"
  asking=$(bash "$source_dir/tests/package/asking.sh" "$(foreign "$d")" 2>&1)
  check "what $(foreign "$d") brings asks no question: $asking" test -z "$asking"
done
if dpkg-query -W -f='${db:Status-Status}' console-data 2>/dev/null | grep -qx installed; then
  check "the question check finds console-data's" \
    test "$(bash "$source_dir/tests/package/asking.sh" "libc6, console-data")" = console-data
fi

for package in frakt frakt-tui-data libfrakt-tui-dev; do
  copyright="$root/usr/share/doc/$package/copyright"
  check "$package's copyright file is machine-readable" \
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright"
  check "$package's copyright file gives the font's terms" \
    grep -qzP 'Files: usr/share/frakt/default8x16.psf.gz\n(.+\n)*License: GPL-2\n' "$copyright"
done

# Icons: PNGs of 48 and 256 pixels square (width and height in the header).
for side in 48 256; do
  icon="$root/usr/share/icons/hicolor/${side}x${side}/apps/frakt.png"
  size=$(od -An -tu1 -j16 -N8 "$icon" |
         awk '{print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8}')
  check "icon $side is ${side}x${side}, not $size" test "$size" = "${side}x${side}"
done

desktop="$root/usr/share/applications/frakt.desktop"
check "the desktop entry starts the launcher" grep -qx 'Exec=/usr/libexec/frakt/frakt-desktop' "$desktop"
if command -v desktop-file-validate >/dev/null; then check "desktop-file-validate" desktop-file-validate "$desktop"; fi

# The programs from the package, in a scratch folder (drive C:).
cd "$work" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY FRAKT_FRONTEND=headless FRAKT_SCRIPT="Alt+B z x Alt+D e" \
  timeout 60 "$root/usr/bin/frakt" </dev/null >screen.txt
rc=$?
check "frakt headless ended with $rc" test "$rc" -eq 0
check "frakt printed its last screen" test "$(wc -l <screen.txt)" -eq 25
check "fraktmp.dat is a mode 19 picture" test "$(stat -c %s fraktmp.dat 2>/dev/null)" = 64001
check "frakt-png converts it" "$root/usr/bin/frakt-png" fraktmp.dat bild.png
check "bild.png is a PNG" grep -q PNG <(head -c 4 bild.png)
check "frakt-png --version" test "$("$root/usr/bin/frakt-png" --version)" = "frakt-png $version"

# The launcher makes ~/frakt and starts frakt there in a window; without a
# display that fails with status 2, after the folder is made.
mkdir home
HOME="$work/home" env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$root/usr/libexec/frakt/frakt-desktop" \
  >/dev/null 2>"$work/launcher.err" </dev/null
rc=$?
check "the launcher without a display ended with $rc" test "$rc" -eq 2
check "the launcher made ~/frakt" test -d home/frakt

# Both man pages render without warnings, name the version, and every file
# of frakt's they name is in the package.
for page in frakt frakt-png; do
  file="$root/usr/share/man/man1/$page.1.gz"
  text=$(MANWIDTH=80 man --warnings -l "$file" 2>"$work/man.err")
  check "man $page renders" test $? -eq 0
  check "man $page without warnings: $(cat "$work/man.err")" test ! -s "$work/man.err"
  check "man $page has its sections" grep -q "EXIT STATUS" <<<"$text"
  check "man $page names version $version" grep -q "frakt $version" <<<"$text"
  for named in $(MANWIDTH=1000 man -l "$file" 2>/dev/null | grep -o '/usr/[^ ,;)]*frakt[^ ,;)]*' | sed 's/[.]$//' | sort -u); do
    check "man $page names $named, which the package has" test -e "$root$named"
  done
done
check "man frakt names the font" grep -q /usr/share/frakt/default8x16.psf.gz <<<"$(MANWIDTH=1000 man -l "$root/usr/share/man/man1/frakt.1.gz")"

# ---- The library's package: the public headers as the source tree has
# them, the archive without debug information, the CMake and pkg-config
# files, the guide and the examples as documents.
dev_files=$(grep ' libfrakt-tui-dev$' "$work/contents.txt" | cut -d' ' -f1 | sed 's|^\./||')
for header in $(cd "$source_dir" && find include -name '*.h'); do
  check "usr/$header in libfrakt-tui-dev, as in the sources" cmp -s "$source_dir/$header" "$root/usr/$header"
done
other=$(grep '^usr/include/' <<<"$dev_files" | while read -r f; do [ -e "$source_dir/${f#usr/}" ] || echo "$f"; done)
check "no other header in libfrakt-tui-dev: $other" test -z "$other"
archive=$(grep '/libfrakt-tui\.a$' <<<"$dev_files")
check "the archive is in libfrakt-tui-dev: $archive" test -n "$archive"
if [ -n "$archive" ]; then
  sections=$(readelf -S --wide "$root/$archive" 2>/dev/null | grep -oE '\.(debug_[a-z_]+|comment|gnu\.lto_[^ ]*)' | sort -u | tr '\n' ' ')
  check "the archive has no debug information: $sections" test -z "$sections"
  check "the archive still has the host entry" grep -q ' T .*host_main' <(nm -C "$root/$archive" 2>/dev/null)
fi
for f in cmake/FraktTui/FraktTuiConfig.cmake cmake/FraktTui/FraktTuiConfigVersion.cmake \
         cmake/FraktTui/FraktTuiTargets.cmake pkgconfig/frakt-tui.pc; do
  check "$f in libfrakt-tui-dev" grep -q "^usr/lib/\(.*/\)\?$f$" <<<"$dev_files"
done
doc="$root/usr/share/doc/libfrakt-tui-dev"
for guide in library reference; do
  check "docs/$guide.md is in libfrakt-tui-dev" cmp -s "$source_dir/docs/$guide.md" <(zcat "$doc/$guide.md.gz")
done
for f in $(cd "$source_dir/examples" && find . -type f -name '*.cpp' -o -type f -name CMakeLists.txt); do
  check "the example $f is in libfrakt-tui-dev" cmp -s "$source_dir/examples/$f" "$doc/examples/$f"
done

# hello, from the unpacked packages alone: CMake finds the package through
# CMAKE_PREFIX_PATH, pkg-config the module from its place (its prefix is
# relative to it). PKG_CONFIG_SYSROOT_DIR would not do: it would move the
# libraries' own modules (SDL2, vterm) into the scratch root too.
cxx=$(cached CMAKE_CXX_COMPILER)
example="$doc/examples/hello"
if ! cmake -S "$example" -B "$work/hello-cmake" -DCMAKE_PREFIX_PATH="$root/usr" -DCMAKE_CXX_COMPILER="$cxx" \
     >"$work/hello.log" 2>&1 || ! cmake --build "$work/hello-cmake" >>"$work/hello.log" 2>&1; then
  echo "FAIL: hello with find_package(FraktTui) from the packages"; cat "$work/hello.log"; fail=1
fi
found=$(sed -n 's/^FraktTui_DIR:[A-Z]*=//p' "$work/hello-cmake/CMakeCache.txt" 2>/dev/null)
check "CMake found the package's FraktTui: $found" grep -q "^$root/usr/lib/" <<<"$found"
pc_dir=$(dirname "$root/$(grep '/frakt-tui\.pc$' <<<"$dev_files")")
flags=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --static --libs frakt-tui)
check "pkg-config names the scratch root: $flags" grep -q -- "-I$root/" <<<"$flags"
mkdir -p "$work/hello-pc"
check "hello with pkg-config from the packages" "$cxx" -std=c++20 "$example/hello.cpp" -o "$work/hello-pc/hello" $flags
mkdir -p "$work/hello-c"
for hello in "$work/hello-cmake/hello" "$work/hello-pc/hello"; do
  out=$(cd "$work/hello-c" && env -u DISPLAY -u WAYLAND_DISPLAY FRAKT_FRONTEND=headless FRAKT_SCRIPT="Alt+F" \
        timeout 30 "$hello" 2>&1 </dev/null)
  check "$hello shows its File pull-down (status $?): $out" grep -q "Say hello" <<<"$out"
done
# It reads the font from the data package's place beside the headers, and
# names that place when it is not there.
mv "$root/$font" "$work/font.psf.gz"
out=$(cd "$work/hello-c" && env -u DISPLAY -u WAYLAND_DISPLAY FRAKT_FRONTEND=headless FRAKT_SCRIPT="Alt+F x" \
      timeout 30 "$work/hello-pc/hello" 2>&1 </dev/null)
check "without frakt-tui-data hello stops (status $?) and names its font: $out" grep -qF "$root/$font" <<<"$out"
mv "$work/font.psf.gz" "$root/$font"

# Under another prefix (as `cmake --install --prefix ~/.local` does) frakt
# reads the font installed beside it; without it, it says where it looked,
# its own prefix first, and stops.
cmake --install "$build_dir" --prefix "$work/local" >/dev/null
mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || exit 1
env -u DISPLAY -u WAYLAND_DISPLAY FRAKT_FRONTEND=headless FRAKT_SCRIPT="Alt+B z x Alt+D e" \
  timeout 60 "$work/local/bin/frakt" </dev/null >/dev/null
check "frakt under another prefix draws" test "$(stat -c %s fraktmp.dat 2>/dev/null)" = 64001
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build_dir/CMakeCache.txt")/share/frakt/default8x16.psf.gz
if [ ! -e "$configured" ]; then
  rm "$work/local/share/frakt/default8x16.psf.gz"
  env -u DISPLAY -u WAYLAND_DISPLAY FRAKT_FRONTEND=headless timeout 60 "$work/local/bin/frakt" \
    </dev/null >/dev/null 2>"$work/nofont.err"
  rc=$?
  check "frakt without its font ended with $rc" test "$rc" -ne 0
  check "the message names the font beside frakt first: $(cat "$work/nofont.err")" \
    grep -q "none of $work/local/bin/share/frakt/default8x16.psf.gz, $work/local/share/frakt/default8x16.psf.gz" \
    "$work/nofont.err"
fi
exit $fail
