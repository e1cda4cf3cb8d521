# Sourced by the end-to-end scripts, with the path of frakt as its argument:
# sets frakt (that path made absolute) and fail=0, and makes a scratch folder,
# removed on exit, the current folder ($work). C: is the folder frakt starts
# in, so nothing lands in the build tree.
set -u
frakt="$(realpath "$1")"
fail=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
