#!/usr/bin/env bash
# asking.sh DEPENDS: prints the packages that installing a package with this
# Depends field brings onto a Debian system and that may ask a configuration
# question (they carry debconf templates), one a line. What dpkg must
# install is followed through Pre-Depends and Depends of the packages
# installed here; what every Debian system has already (the Essential and
# required packages and what they need) is no new question.
set -euo pipefail
brought=$(
  dpkg-query -W -f='${Package}\t${db:Status-Status}\t${Essential}\t${Priority}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
  awk -F'\t' -v wanted="$1" '
  function name_of(alt) {  # "libfoo:any (>= 1) [amd64]" -> "libfoo"
    sub(/\(.*/, "", alt); sub(/\[.*/, "", alt); sub(/:.*/, "", alt); gsub(/[ \t]/, "", alt); return alt
  }
  function resolve(group,   n, alts, i, a) {  # the installed package that satisfies "a | b"
    n = split(group, alts, "|")
    for (i = 1; i <= n; i++) {
      a = name_of(alts[i])
      if (a in deps) return a
      if (a in provider) return provider[a]
    }
    return ""
  }
  function follow(field, set,   n, groups, i, p) {
    n = split(field, groups, ",")
    for (i = 1; i <= n; i++) {
      if (name_of(groups[i]) == "") continue
      p = resolve(groups[i])
      if (p == "") { print "asking.sh: not installed here, cannot be checked: " groups[i] > "/dev/stderr"; bad = 1; continue }
      if (!((set, p) in seen)) { seen[set, p] = 1; queue[set, ++count[set]] = p }
    }
  }
  function closure(set,   i) {
    for (i = 1; i <= count[set]; i++) follow(deps[queue[set, i]], set)
  }
  $2 == "installed" {
    deps[$1] = $6
    n = split($5, v, ",")
    for (i = 1; i <= n; i++) { x = name_of(v[i]); if (x != "" && !(x in provider)) provider[x] = $1 }
    if ($3 == "yes" || $4 == "required") { seen["base", $1] = 1; queue["base", ++count["base"]] = $1 }
  }
  END {
    closure("base")
    follow(wanted, "new")
    closure("new")
    for (i = 1; i <= count["new"]; i++) if (!(("base", queue["new", i]) in seen)) print queue["new", i]
    exit bad
  }')
for p in $brought; do
  if compgen -G "/var/lib/dpkg/info/$p.templates" >/dev/null || compgen -G "/var/lib/dpkg/info/$p:*.templates" >/dev/null; then
    echo "$p"
  fi
done
