#!/usr/bin/env bash
# Print every name that libqor.so exports with the file of src/ that defines
# it, in the form of tests/abi/exports.txt:
#
#   tests/abi/list_exports.sh > tests/abi/exports.txt
#
# A definition is a line of a .cpp file under src/ that starts with QOR_API
# (or extern "C" QOR_API); its name is the identifier before the first "(",
# "{" or "=".  Names are grouped by folder, then by file.  Optional
# argument: the repository root (default: this script's repository).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root"

definitions() {
  grep -rE --include='*.cpp' '^(extern "C" )?QOR_API ' src |
    sed -E 's/^([^:]+):(extern "C" )?QOR_API[^(={]*[^A-Za-z0-9_(={]([A-Za-z_][A-Za-z0-9_]*) *[(={].*$/\3 \1/' |
    awk '{ dir = $2; sub(/\/[^\/]*$/, "", dir); print dir, $2, $1 }' |
    LC_ALL=C sort -k1,1 -k2,2 -k3,3 | awk '{ print $3, $2 }'
}

cat <<'HEAD'
# Every name libqor.so exports, exactly as spelled, with the file that
# defines it.  Printed from the sources by tests/abi/list_exports.sh; the
# ABI test checks this list against the sources and against the dynamic
# symbol table of the library.
HEAD
folder=""
while read -r name file; do
  dir=${file%/*}
  if [ "$dir" != "$folder" ]; then
    folder=$dir
    printf '\n# %s\n' "$folder"
  fi
  printf '%s %s\n' "$name" "$file"
done < <(definitions)
