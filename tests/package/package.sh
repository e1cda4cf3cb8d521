#!/usr/bin/env bash
# The Debian package made from this build: it passes lintian, holds the
# programs, man pages, desktop entry, icons and the Debian documents, and the
# programs unpacked from it run: frakt draws headless, frakt-png converts the
# picture, the desktop launcher makes its folder, both man pages render.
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
         usr/share/doc/frakt/copyright usr/share/doc/frakt/changelog.gz usr/share/doc/frakt/README.md.gz; do
  check "$f in the package" test -s "$root/$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in console-data libsdl2 libpng libvterm libc6; do
  check "depends on $d: $depends" grep -q "$d" <<<"$depends"
done
check "the copyright file is machine-readable" \
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/frakt/copyright"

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

# Both man pages render without warnings and name the version.
for page in frakt frakt-png; do
  file="$root/usr/share/man/man1/$page.1.gz"
  text=$(MANWIDTH=80 man --warnings -l "$file" 2>"$work/man.err")
  check "man $page renders" test $? -eq 0
  check "man $page without warnings: $(cat "$work/man.err")" test ! -s "$work/man.err"
  check "man $page has its sections" grep -q "EXIT STATUS" <<<"$text"
  check "man $page names version $version" grep -q "frakt $version" <<<"$text"
done
exit $fail
