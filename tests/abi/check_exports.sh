#!/usr/bin/env bash
# The ABI test of libqor.so.
#
#   check_exports.sh <libqor.so> <exports.txt> <repository root>
#
# - every name of the list is exported under its exact upper-case spelling,
#   and the library exports no name that the list does not hold;
# - nothing of the C++ implementation (mangled names) leaks out;
# - each name is defined in the file the list gives for it, and the list
#   holds every definition of the sources (list_exports.sh derives both from
#   the same rule).  After files move, regenerate the list with
#   tests/abi/list_exports.sh > tests/abi/exports.txt
set -u
lib=$1 list=$2 root=$3
here=$(cd "$(dirname "$0")" && pwd)
status=0

listed=$(grep -vE '^[[:space:]]*(#|$)' "$list" | LC_ALL=C sort -k1,1)
names=$(awk '{print $1}' <<<"$listed")
syms=$(nm -D --defined-only "$lib" | awk '{print $3}' | LC_ALL=C sort -u)

while read -r name; do
  if ! grep -qx "$name" <<<"$syms"; then
    echo "not exported: $name"
    status=1
  fi
done <<<"$names"
while read -r sym; do
  case "$sym" in _Z*|'') continue ;; esac
  if ! grep -qx "$sym" <<<"$names"; then
    echo "exported but not listed: $sym"
    status=1
  fi
done <<<"$syms"
leaked=$(grep -E '^_Z' <<<"$syms" | head -n 20)
if [ -n "$leaked" ]; then
  echo "C++ symbols exported:"
  echo "$leaked"
  status=1
fi

defined=$("$here/list_exports.sh" "$root" | grep -vE '^[[:space:]]*(#|$)' | LC_ALL=C sort -k1,1)
while read -r name file; do
  [ -n "$name" ] || continue
  actual=$(awk -v n="$name" '$1 == n {print $2}' <<<"$defined")
  if [ -z "$actual" ]; then
    echo "listed in $file but defined by no file of src/: $name"
    status=1
  elif [ "$actual" != "$file" ]; then
    echo "listed in $file but defined in $actual: $name"
    status=1
  fi
done <<<"$listed"
while read -r name file; do
  [ -n "$name" ] || continue
  if ! grep -qx "$name" <<<"$names"; then
    echo "defined in $file but not listed: $name"
    status=1
  fi
done <<<"$defined"

if [ $status -eq 0 ]; then
  echo "exports: every listed name exported and defined where listed"
else
  echo "regenerate the list with tests/abi/list_exports.sh > tests/abi/exports.txt if files moved"
fi
exit $status
