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
  if ! "$@"; then echo "FAIL: $what"; fail=1; return 1; fi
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

# ---- the examples, from the installed package alone: each with CMake
# (find_package) and with pkg-config.
for example in hello viewer; do
  if ! cmake -S "$source_dir/examples/$example" -B "$work/$example-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
       -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/$example.log" 2>&1 ||
     ! cmake --build "$work/$example-cmake" >>"$work/$example.log" 2>&1; then
    echo "FAIL: $example with find_package(FraktTui)"; cat "$work/$example.log"; fail=1
  fi
  mkdir -p "$work/$example-pc"
  check "$example with pkg-config" "$cxx" -std=c++20 -Wall -Wextra -Werror \
    "$source_dir/examples/$example/$example.cpp" -o "$work/$example-pc/$example" $cflags $libs
done
check "hello is under 80 lines" test "$(wc -l <"$source_dir/examples/hello/hello.cpp")" -lt 80

mkdir "$work/c"
cd "$work/c" || exit 1
# run PROGRAM SCRIPT [ARGS]: the program headless with the keys of SCRIPT, in
# the current folder as drive C:; sets out (its last screen), err and rc.
run() {
  local program=$1 script=$2
  shift 2
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u FRAKT_LANG FRAKT_FRONTEND=headless FRAKT_SCRIPT="$script" \
        timeout 30 "$program" "$@" 2>"$work/err" </dev/null)
  rc=$? err=$(cat "$work/err")
}
# screen WHAT TEXT...: the last screen shows every text.
screen() {
  local what=$1 text
  shift
  for text in "$@"; do check "$what shows '$text' (status $rc, $err): $out" grep -qF -- "$text" <<<"$out"; done
}
# not_on_screen WHAT TEXT...: the last screen shows none of the texts.
not_on_screen() {
  local what=$1 text
  shift
  for text in "$@"; do check "$what does not show '$text': $out" test -z "$(grep -F -- "$text" <<<"$out")"; done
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

# ---- viewer, in a drive C: of its own with the files it is to show
mkdir "$work/v"
cd "$work/v" || exit 1
seq -f "line %g of the numbered file" 1 60 >numbers.txt
for i in $(seq 1 30); do printf '%03d %s\n' "$i" "$(printf 'abcdefghijklmnopqrstuvwxyz%.0s' 1 2 3 4 5)"; done >long.txt
printf 'Gr\303\274\303\237e aus K\303\266ln\tTab\r\nzweite Zeile\r\n' >utf8.txt  # UTF-8, a tab, CR LF
printf 'K\224ln\n' >dos.txt                                                   # code page 437: 94h is ö
truncate -s $((4 * 1024 * 1024 + 1)) big.txt                                  # one byte too many
files_before=$(ls -Al --time-style=+%s . && md5sum ./*)
open="Alt+F o Tab n Enter"  # numbers.txt: n jumps to it in the list
# Each case: what | the keys | the texts its last screen shows (!text: does not show).
cases=(
  "the file dialog|Alt+F o|Open a text file|numbers.txt|utf8.txt|dos.txt"
  "the dialog cancelled|Alt+F o Esc|File   Help|!Open a text file"
  "a file in the view|$open|─ numbers.txt ─|line 1 of the numbered|line 21 of the|lines 1-21 of 60|┤↓├|!line 22 of the|!┤↑├"
  "Down|$open Down|lines 2-22 of 60|line 22 of the|┤↑├|!line 1 of the"
  "Up at the top|$open Up|lines 1-21 of 60"
  "PgDn|$open PgDn|lines 22-42 of 60|line 42 of the|!line 21 of the"
  "PgDn past the end|$open PgDn PgDn PgDn|lines 40-60 of 60|line 60 of the|┤↑├|!┤↓├"
  "End|$open End|lines 40-60 of 60|line 60 of the"
  "PgUp|$open End PgUp|lines 19-39 of 60"
  "Home|$open End Home|lines 1-21 of 60"
  "Right where every line fits|$open Right|column 1"
  "Right|Alt+F o Tab l Enter Right|column 2|│01 abcdefgh|!│001 "
  "Right up to the longest line's end|Alt+F o Tab l Enter $(printf 'Right %.0s' {1..60})|column 57|uvwxyz│"
  "Left at the first column|Alt+F o Tab l Enter Left|column 1|│001 abc"
  "a UTF-8 file converted|Alt+F o Tab u Enter|Grüße aus Köln  Tab|zweite Zeile|!♪"
  "a code page 437 file as it is|Alt+F o Tab d Enter|│Köln"
  "a file that cannot be read|Alt+F o n o t h e r e . t x t Enter|C:\\nothere.txt|cannot be read.|< <─┘ = ENTER >"
  "its box closed|Alt+F o n o t h e r e . t x t Enter Enter|File   Help|!cannot be read."
  "a file too large|Alt+F o Tab b Enter|C:\\big.txt|is larger than 4 MiB.|!lines 1-"
  "F1 in the view|$open F1|one line up or down|< ESC = Close >|lines 1-21 of 60"
  "the keys' help closed|$open F1 Esc|lines 1-21 of 60|!one line up or down"
  "Esc back to the menu|$open Esc|File   Help|!numbers.txt|!lines 1-21"
  "Help > Keys|Alt+H k|the first or the last line"
)
for viewer in "$work/viewer-cmake/viewer" "$work/viewer-pc/viewer"; do
  [ -x "$viewer" ] || continue
  for case in "${cases[@]}"; do
    IFS='|' read -r -a field <<<"$case"
    run "$viewer" "${field[1]}"
    for text in "${field[@]:2}"; do
      if [ "${text:0:1}" = "!" ]; then not_on_screen "viewer, ${field[0]}," "${text:1}"
      else screen "viewer, ${field[0]}," "$text"; fi
    done
  done
  run "$viewer" "$open Esc Alt+F x"
  check "Exit ends viewer with 0, not $rc ($err)" test "$rc" -eq 0
  run "$viewer" "" --help
  check "viewer --help is its usage: '$out'" grep -qx "Shows text files of the folder it starts in (drive C:)." <<<"$out"
done
check "viewer changed nothing in its drive C:" test "$files_before" = "$(ls -Al --time-style=+%s . && md5sum ./*)"

# ---- the guide's code: its complete programs (```c++ blocks) build from the
# package and run headless to their end; its quotes of hello (```cpp blocks
# of the tutorial) are lines hello.cpp has.
guide="$source_dir/docs/library.md"
mkdir "$work/guide"
awk -v dir="$work/guide" '/^```c\+\+$/ { n++; out = dir "/program" n ".cpp"; next }
  /^```$/ { out = ""; next } out { print > out }' "$guide"
check "the guide has a complete program" test -f "$work/guide/program1.cpp"
for program in "$work"/guide/program*.cpp; do
  [ -f "$program" ] || continue
  if check "the guide's $(basename "$program") builds" "$cxx" -std=c++20 -Wall -Wextra -Werror "$program" \
       -o "${program%.cpp}" $cflags $libs; then
    run "${program%.cpp}" ""
    check "the guide's $(basename "$program") runs to its end: status $rc, $err" test "$rc" -eq 0
  fi
done
run "$work/guide/program1" ""
screen "the guide's first program" "Hello, world!"
awk '/^## Tutorial/ { t = 1 } /^## The programming model/ { t = 0 }
  t && /^```cpp$/ { q = 1; next } /^```$/ { q = 0 } t && q && NF' "$guide" >"$work/guide/quotes.txt"
check "the tutorial quotes hello" test -s "$work/guide/quotes.txt"
while IFS= read -r line; do
  check "the tutorial's quote is a line of hello.cpp: $line" grep -qxF -- "$line" "$source_dir/examples/hello/hello.cpp"
done <"$work/guide/quotes.txt"

# The PC's font is found beside the headers the program was built with: its
# message names that place when the font is not there.
rm "$prefix/share/frakt/default8x16.psf.gz"
run "$work/hello-pc/hello" "Alt+F x"
check "without the font hello stops (status $rc)" test "$rc" -ne 0
check "the message names the moved prefix's font: $err" grep -qF "$prefix/share/frakt/default8x16.psf.gz" <<<"$err"
exit $fail
