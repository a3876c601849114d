#!/usr/bin/env bash
# Writes the third-party notices of zdl_pendant.dll to standard output: the licences of what the
# DLL carries of other people's work, in the words of Debian's copyright files of the packages
# the build takes it from (and of the C++ library's own headers):
#   - pugixml, compiled into the DLL;
#   - the mingw-w64 runtime, libgcc and libstdc++, linked into the DLL statically.
#   packaging/notices.sh [CXX_COMPILER] > THIRD-PARTY-NOTICES.txt
set -euo pipefail

cxx="${1:-i686-w64-mingw32-g++-win32}"
pugixml_package=libpugixml-dev
mingw_package=mingw-w64-i686-dev
gcc_package=gcc-mingw-w64-base

fail() {
  echo "notices: $*" >&2
  exit 1
}

copyright_of() {
  local file="/usr/share/doc/$1/copyright"
  [ -r "$file" ] || fail "no copyright file of the package $1 ($file)"
  echo "$file"
}

version_of() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || fail "the package $1 is not installed"
}

# The paragraphs of a machine-readable copyright file that cover files under one of the given
# patterns ("*" is the whole package), then the licence paragraphs that they name.
paragraphs_for() {
  awk -v keep="$2" '
    BEGIN { RS = ""; FS = "\n"; count = split(keep, prefixes, " ") }
    function covered(pattern, i) {
      for (i = 1; i <= count; i++) {
        if (pattern == prefixes[i] || (prefixes[i] != "*" && index(pattern, prefixes[i]) == 1)) {
          return 1
        }
      }
      return 0
    }
    $1 ~ /^Files:/ {
      keepit = 0
      for (i = 1; i <= NF; i++) {
        line = $i
        if (i > 1 && line !~ /^[ \t]/) break
        sub(/^Files:/, "", line)
        n = split(line, patterns, /[ \t]+/)
        for (j = 1; j <= n; j++) if (patterns[j] != "" && covered(patterns[j])) keepit = 1
      }
      if (!keepit) next
      print $0 "\n"
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^License:/) {
          names = $i
          sub(/^License:[ \t]*/, "", names)
          n = split(names, parts, /[ \t]+(and|or)[ \t]+/)
          for (j = 1; j <= n; j++) needed[parts[j]] = 1
          if (i < NF && $(i + 1) ~ /^[ \t]/) inline[names] = 1
        }
      }
      next
    }
    $1 ~ /^License:/ {
      name = $1
      sub(/^License:[ \t]*/, "", name)
      text[name] = $0
      order[++licences] = name
    }
    END {
      for (k = 1; k <= licences; k++) {
        name = order[k]
        if (needed[name] && !inline[name]) print text[name] "\n"
      }
    }
  ' "$1"
}

# From the first line that matches $2 to the first after it that matches $3.
lines_between() {
  awk -v from="$2" -v to="$3" '
    $0 ~ from { on = 1 }
    on { print }
    on && $0 ~ to { found = 1; exit }
    END { if (!found) exit 1 }
  ' "$1" || fail "$1 does not hold the text from '$2' to '$3'"
}

# The permission notices of the Standard Template Library in a libstdc++ header's first comment.
stl_notices() {
  local header
  header=$("$cxx" -print-file-name=include/c++/bits/stl_tree.h)
  [ -r "$header" ] || fail "no libstdc++ header stl_tree.h beside $cxx"
  awk '
    /^\/\*$/ { on = 1; next }
    on && /^ \*\/$/ { exit }
    on { sub(/^ \* ?/, ""); sub(/^ \*$/, ""); print }
  ' "$header"
}

rule() {
  printf '%s\n' "================================================================================"
}

pugixml_version=$(version_of "$pugixml_package")
mingw_version=$(version_of "$mingw_package")
gcc_version=$(version_of "$gcc_package")
pugixml_copyright=$(copyright_of "$pugixml_package")
mingw_copyright=$(copyright_of "$mingw_package")
gcc_copyright=$(copyright_of "$gcc_package")

cat <<EOF
Third-party notices of zdl_pendant.dll

zdl_pendant.dll carries the work of others: pugixml, compiled into it, and the runtime of the
compiler (the mingw-w64 runtime, libgcc and libstdc++), linked into it statically. Their
copyright notices and licences follow, as Debian's packages that the build takes them from
state them.

EOF

rule
echo "pugixml ${pugixml_version%%-*} (Debian's package $pugixml_package $pugixml_version)"
rule
echo
paragraphs_for "$pugixml_copyright" "* src/"

rule
echo "The mingw-w64 runtime (Debian's package $mingw_package $mingw_version)"
rule
echo
echo "The parts of the runtime that are linked into programs (mingw-w64-crt):"
echo
paragraphs_for "$mingw_copyright" "* mingw-w64-crt/"

rule
echo "libgcc and libstdc++ (Debian's package $gcc_package $gcc_version)"
rule
cat <<EOF

libgcc and libstdc++ are licensed under the GNU General Public License, version 3 or later, with
version 3.1 of the GCC Runtime Library Exception, which follows as Debian's copyright file of
$gcc_package gives it.

EOF
lines_between "$gcc_copyright" '^GCC RUNTIME LIBRARY EXCEPTION$' 'requirements of the license of GCC\.$'
cat <<EOF

Parts of libstdc++ come from the Standard Template Library and carry these notices (from the
library's header bits/stl_tree.h):
EOF
stl_notices
