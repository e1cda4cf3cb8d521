#!/usr/bin/env bash
# The library frakt-tui as a developer gets it: installed alone (component
# dev) under a scratch prefix, the prefix moved, and then the hello example
# built from the installed files only, once with CMake (find_package) and
# once with pkg-config, and run headless with its screens checked. The
# installation holds the public headers and nothing internal, each header
# compiles on its own, older C++ is refused, and a program with X11's
# headers compiles in the two ways the headers describe.
#   library.sh SOURCE_DIR BUILD_DIR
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
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")

# ---- what is installed
if ! cmake --install "$build_dir" --prefix "$work/staged" --component dev >"$work/install.log" 2>&1; then
  echo "FAIL: cmake --install --component dev"; cat "$work/install.log"; exit 1
fi
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
(cd "$work/staged" && find . -type f | sed 's|^\./||' | sort) >"$work/installed.txt"
{
  (cd "$source_dir" && find include -name '*.h')
  for f in libfrakt-tui.a pkgconfig/frakt-tui.pc cmake/FraktTui/FraktTuiConfig.cmake \
           cmake/FraktTui/FraktTuiConfigVersion.cmake cmake/FraktTui/FraktTuiTargets.cmake; do
    echo "$libdir/$f"
  done
  echo share/frakt/default8x16.psf.gz
} | sort >"$work/expected.txt"
# The targets file has one more file per configuration built.
grep -v "^$libdir/cmake/FraktTui/FraktTuiTargets-[a-z]*\.cmake$" "$work/installed.txt" >"$work/installed-main.txt"
check "the installed files are the library's: $(diff "$work/expected.txt" "$work/installed-main.txt" | tr '\n' ' ')" \
  cmp -s "$work/expected.txt" "$work/installed-main.txt"
internal=$(cd "$source_dir/src" && find . -name '*.h' -printf '%f\n' | sort -u)
installed=$(cd "$work/staged" && find . -name '*.h' -printf '%f\n' | sort -u)
both=$(comm -12 <(echo "$internal") <(echo "$installed") | tr '\n' ' ')
check "no internal header is installed: $both" test -z "$both"

mv "$work/staged" "$work/moved"
prefix="$work/moved"
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
cflags=$(pkg-config --cflags frakt-tui) libs=$(pkg-config --static --libs frakt-tui)
check "pkg-config names the moved prefix: $cflags" grep -q -- "-I$prefix/$libdir/pkgconfig/\.\./" <<<"$cflags"

# ---- the headers
for header in $(cd "$prefix/include" && find frakt -name '*.h' | sort); do
  check "$header compiles on its own" \
    "$cxx" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -x c++ $cflags - <<<"#include <$header>"
done
out=$("$cxx" -std=c++17 -fsyntax-only -x c++ $cflags - <<<"#include <frakt/tui.h>" 2>&1)
check "C++17 is refused by name: $(head -c 300 <<<"$out")" grep -q "frakt-tui needs C++20" <<<"$out"
for way in "" "-DFRAKT_NO_USING_NAMESPACE" "-DFRAKT_NO_USING_NAMESPACE -DFRAKT_FIRST"; do
  check "a program with X11 compiles and links ($way)" \
    "$cxx" -std=c++20 -Wall -Wextra -Werror $way "$source_dir/tests/library/x11_names.cpp" -o "$work/x11" \
    $cflags $libs -lX11
done

# ---- hello, from the installed package alone
if ! cmake -S "$source_dir/examples/hello" -B "$work/hello-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
     -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/hello.log" 2>&1 ||
   ! cmake --build "$work/hello-cmake" >>"$work/hello.log" 2>&1; then
  echo "FAIL: hello with find_package(FraktTui)"; cat "$work/hello.log"; fail=1
fi
mkdir -p "$work/hello-pc"
check "hello with pkg-config" "$cxx" -std=c++20 -Wall -Wextra -Werror "$source_dir/examples/hello/hello.cpp" \
  -o "$work/hello-pc/hello" $cflags $libs
check "hello is under 80 lines" test "$(wc -l <"$source_dir/examples/hello/hello.cpp")" -lt 80

mkdir "$work/c"
cd "$work/c" || exit 1
# run HELLO SCRIPT [ARGS]: hello headless with the keys of SCRIPT, in the
# scratch drive C:; sets out (its last screen), err and rc.
run() {
  local hello=$1 script=$2
  shift 2
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u FRAKT_LANG FRAKT_FRONTEND=headless FRAKT_SCRIPT="$script" \
        timeout 30 "$hello" "$@" 2>"$work/err" </dev/null)
  rc=$? err=$(cat "$work/err")
}
# screen WHAT TEXT...: the last screen shows every text.
screen() {
  local what=$1 text
  shift
  for text in "$@"; do check "$what shows '$text' (status $rc, $err): $out" grep -qF -- "$text" <<<"$out"; done
}
for hello in "$work/hello-cmake/hello" "$work/hello-pc/hello"; do
  [ -x "$hello" ] || continue
  run "$hello" "Alt+F"
  screen "the File pull-down" "File   Help" "Say hello" "Your name" "Exit" "Says hello in a message box"
  run "$hello" "Alt+F n"
  screen "the input line" "Your name" "Name: world"
  run "$hello" "Alt+F n Ctrl+Y B o b Enter Alt+F h"
  screen "the message box" "Hello, Bob!" "< <─┘ = ENTER >"
  run "$hello" "Alt+H a"
  screen "the help window" "About hello" "the menu bar," "< ESC = Close >"
  run "$hello" "Alt+H a Esc Alt+F x"
  check "Exit ends hello with 0, not $rc ($err)" test "$rc" -eq 0
  check "after Exit no help window is left: $out" test -z "$(grep -F "About hello" <<<"$out")"
  # The host entry speaks with the program's name.
  run "$hello" "" --version
  check "hello --version: '$out'" test "$out" = "hello 1.0"
  run "$hello" "" --help
  check "hello --help: '$out'" test "$out" = "Usage: hello [--help | --version]"
  run "$hello" "" bogus
  check "hello bogus: status $rc, '$err'" test "$rc" -eq 2 -a "$err" = "hello: unknown argument 'bogus'; see 'hello --help'"
  out=$(env -u DISPLAY FRAKT_FRONTEND=sideways timeout 30 "$hello" 2>&1 </dev/null)
  rc=$?
  check "a bad setting is hello's message: status $rc, '$out'" \
    test "$rc" -eq 2 -a "$out" = "hello: FRAKT_FRONTEND=sideways: unknown front end (use terminal, window or headless)"
done
check "hello wrote nothing into its drive C:" test -z "$(ls -A "$work/c")"

# The PC's font is found beside the headers the program was built with: its
# message names that place when the font is not there.
rm "$prefix/share/frakt/default8x16.psf.gz"
run "$work/hello-pc/hello" "Alt+F x"
check "without the font hello stops (status $rc)" test "$rc" -ne 0
check "the message names the moved prefix's font: $err" grep -qF "$prefix/share/frakt/default8x16.psf.gz" <<<"$err"
exit $fail
