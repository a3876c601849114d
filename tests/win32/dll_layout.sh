#!/usr/bin/env bash
# Writes the header by which the Windows behaviour tests read the pendant state that
# zdl_pendant.dll keeps (its decoder's and jog loop's state, with the outcome of the latest Update
# and jog tick): the test host loads the DLL into its own process, so the state lies at the DLL's
# base plus the place the linker gave the one module state. Both come from this build's DLL, which
# the test build keeps unstripped: the place from its symbol table, and the layout of the types
# the test reads from its debug information, written out as compile-time checks against the same
# types as the test program sees them. The DLL itself is left as it is: nothing is added to it or
# to its link, and the released DLL is built without the tests.
#   dll_layout.sh DLL NM OBJDUMP HEADER
# Fails, writing nothing, when the DLL lacks the symbol or the debug information; rewrites HEADER
# only when what it holds changes.
set -euo pipefail
[ $# = 4 ] || { echo "usage: $0 DLL NM OBJDUMP HEADER" >&2; exit 2; }
dll="$1"
nm="$2"
objdump="$3"
header="$4"

fail() {
  echo "dll_layout: $dll: $*" >&2
  exit 1
}

# The one module state, as an address of the image as linked; the image's base and size.
symbols=$("$nm" -C "$dll") || fail "$nm could not read the symbol table"
address_of() {
  awk -v name="$1" -v kinds="$2" '
    { n = $0; sub(/^[0-9a-fA-F]+ . /, "", n) }
    n == name && index(kinds, $2) { print $1; found++ }
    END { exit found == 1 ? 0 : 1 }' <<<"$symbols"
}
module=$(address_of plugin::detail::module BbDd) ||
  fail "no single symbol plugin::detail::module (the module state) in the symbol table"
header_fields=$("$objdump" -p "$dll") || fail "$objdump could not read the PE header"
base=$(awk '$1 == "ImageBase" { print $2 }' <<<"$header_fields")
image_size=$(awk '$1 == "SizeOfImage" { print $2 }' <<<"$header_fields")
if [ -z "$base" ] || [ -z "$image_size" ]; then
  fail "no ImageBase or SizeOfImage in the PE header"
fi
# The section table, each section's place from the base and its size: it tells this build's DLL
# from another's, whose module state may lie elsewhere.
sections=$("$objdump" -h "$dll" | awk -v base="$base" '
  function hex(h,   i, v) {
    v = 0; h = tolower(h)
    for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1
    return v
  }
  $1 ~ /^[0-9]+$/ && NF >= 4 { printf "    {0x%x, 0x%x},  // %s\n", hex($4) - hex(base), hex($3), $2 }')
[ -n "$sections" ] || fail "$objdump -h lists no sections"

# The types' sizes and their members' offsets from the debug information, each definition by its
# name with its namespaces; every unit that defines a type must give it the same layout.
layout=$("$objdump" --dwarf=info "$dll" | awk '
  function name_of(line) { sub(/^.*: /, "", line); return line }
  function end_struct() {
    if (current != "" && size != "") {
      text = size members
      if (current in seen && seen[current] != text) {
        printf "two layouts of %s: %s and %s\n", current, seen[current], text > "/dev/stderr"
        bad = 1
      }
      seen[current] = text
    }
    current = ""; size = ""; members = ""; member = ""
  }
  function end_member() {
    if (member != "" && offset == "" && !static_member) {
      printf "%s::%s has no offset\n", current, member > "/dev/stderr"
      bad = 1
    }
    if (member != "" && offset != "") members = members " " member ":" offset
    member = ""
  }
  /^ *<[0-9]+><[0-9a-f]+>: Abbrev Number:/ {
    depth = substr($1, 2) + 0
    if (member != "") end_member()
    if (current != "" && depth <= struct_depth) end_struct()
    for (d in scope) if (d + 0 >= depth) delete scope[d]
    tag = ""
    if (match($0, /\(DW_TAG_[a-z_]+\)/)) tag = substr($0, RSTART + 8, RLENGTH - 9)
    die_depth = depth
    in_member = (current != "" && depth == struct_depth + 1 && tag == "member")
    if (in_member) { member = "?"; offset = ""; static_member = 0 }
    next
  }
  /DW_AT_name/ {
    n = name_of($0)
    if (tag == "namespace" || tag == "structure_type" || tag == "class_type") scope[die_depth] = n
    if (in_member) member = n
    if (current == "" && (tag == "structure_type" || tag == "class_type")) {
      full = ""
      for (d = 0; d <= die_depth; d++) if (d in scope) full = full (full == "" ? "" : "::") scope[d]
      if (full in wanted) { current = full; struct_depth = die_depth; size = "" }
    }
    next
  }
  /DW_AT_byte_size/ && current != "" && die_depth == struct_depth { size = name_of($0); next }
  /DW_AT_declaration|DW_AT_external/ && in_member { static_member = 1; next }
  /DW_AT_data_member_location/ && in_member {
    v = $0
    if (match(v, /DW_OP_plus_uconst: [0-9]+/)) v = substr(v, RSTART + 19, RLENGTH - 19)
    else v = name_of(v)
    offset = v + 0
    next
  }
  BEGIN {
    wanted["plugin::ModuleState"]; wanted["pendant::DecoderState"]
    wanted["pendant::Outcomes"]; wanted["pendant::Outcome"]
  }
  END {
    if (member != "") end_member()
    end_struct()
    for (t in wanted) if (!(t in seen)) { printf "no definition of %s\n", t > "/dev/stderr"; bad = 1 }
    if (bad) exit 1
    for (t in seen) print t, seen[t]
  }') || fail "the debug information does not give the layout of the module state (an unstripped build with -g is needed)"

decoder_offset=$(awk '$1 == "plugin::ModuleState" {
    for (i = 3; i <= NF; i++) if ($i ~ /^decoder:/) { sub(/^decoder:/, "", $i); print $i } }' \
  <<<"$layout")
[ -n "$decoder_offset" ] || fail "plugin::ModuleState has no member decoder"

text=$(
  cat <<EOF
// Made by tests/win32/dll_layout.sh from this build's zdl_pendant.dll: where the DLL keeps its
// pendant state, and the layout of the types read there as the DLL was compiled.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pendant/decoder_state.h"

namespace dll_layout {
// The module state (plugin::detail::module), from the image's base.
inline constexpr std::uint32_t kModuleState = 0x$(printf '%x' $((0x$module - 0x$base)));
// The pendant state's place in the module state.
inline constexpr std::uint32_t kDecoderInModule = $decoder_offset;
// The image this was read from: its size, and its sections in the order of its section table,
// each as its place from the base and its size.
inline constexpr std::uint32_t kImageSize = 0x$(printf '%x' $((0x$image_size)));
struct Section {
    std::uint32_t place;
    std::uint32_t size;
};
inline constexpr Section kSections[] = {
$sections
};
}  // namespace dll_layout

$(awk '$1 != "plugin::ModuleState" {
    printf "static_assert(sizeof(%s) == %s, \"%s: the DLL has another size\");\n", $1, $2, $1
    for (i = 3; i <= NF; i++) {
      split($i, m, ":")
      printf "static_assert(offsetof(%s, %s) == %s, \"%s::%s: the DLL has it elsewhere\");\n",
             $1, m[1], m[2], $1, m[1]
    }
  }' <<<"$layout" | LC_ALL=C sort)
EOF
)
if [ ! -f "$header" ] || [ "$(cat "$header")" != "$text" ]; then
  printf '%s\n' "$text" >"$header.new"
  mv "$header.new" "$header"
fi
