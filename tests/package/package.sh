#!/usr/bin/env bash
# The Debian package made from this build: it passes lintian, holds the
# programs, the PC's font, man pages, desktop entry, icons and the Debian
# documents, depends on nothing that asks a question at installation, and the
# programs unpacked from it run: frakt draws headless with the font beside it,
# frakt-png converts the picture, the desktop launcher makes its folder, both
# man pages render and name files the package has. An installation under
# another prefix finds its own font too.
#   package.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1 build_dir=$2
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
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
deb="$work/frakt_${version}_$(dpkg --print-architecture).deb"
check "the package is named $deb" test -f "$deb"
check "lintian ran" grep -q "^package: $deb" "$work/package.log"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/frakt usr/bin/frakt-png usr/libexec/frakt/frakt-desktop \
         usr/share/man/man1/frakt.1.gz usr/share/man/man1/frakt-png.1.gz \
         usr/share/applications/frakt.desktop \
         usr/share/icons/hicolor/48x48/apps/frakt.png usr/share/icons/hicolor/256x256/apps/frakt.png \
         usr/share/frakt/default8x16.psf.gz \
         usr/share/doc/frakt/copyright usr/share/doc/frakt/changelog.gz usr/share/doc/frakt/README.md.gz; do
  check "$f in the package" test -s "$root/$f"
done
check "the package's font is the build's" cmp -s "$build_dir/share/frakt/default8x16.psf.gz" \
  "$root/usr/share/frakt/default8x16.psf.gz"

# Dependencies: the libraries, and nothing that asks a question when the
# package is installed (console-data, the font's home, asks about the
# console's keyboard). The check itself finds console-data's question.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libsdl2 libpng libvterm libc6; do
  check "depends on $d: $depends" grep -q "$d" <<<"$depends"
done
check "no dependency on console-data: $depends" test -z "$(grep -o 'console-data' <<<"$depends")"
asking=$(bash "$source_dir/tests/package/asking.sh" "$depends" 2>&1)
check "what the package brings asks no question: $asking" test -z "$asking"
if dpkg-query -W -f='${db:Status-Status}' console-data 2>/dev/null | grep -qx installed; then
  check "the question check finds console-data's" \
    test "$(bash "$source_dir/tests/package/asking.sh" "libc6, console-data")" = console-data
fi

copyright="$root/usr/share/doc/frakt/copyright"
check "the copyright file is machine-readable" \
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright"
check "the copyright file gives the font's terms" \
  grep -qzP 'Files: usr/share/frakt/default8x16.psf.gz\n(.+\n)*License: GPL-2\n' "$copyright"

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
