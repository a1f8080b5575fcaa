#!/usr/bin/env bash
# Check the dynamic symbol table of libqor.so: every name in the list is
# exported under its exact upper-case spelling, and nothing of the C++
# implementation (mangled names) leaks out.
set -u
lib=$1 list=$2
syms=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort -u)
status=0
while read -r name; do
  case "$name" in ''|'#'*) continue ;; esac
  if ! grep -qx "$name" <<<"$syms"; then
    echo "not exported: $name"
    status=1
  fi
done <"$list"
leaked=$(grep -E '^_Z' <<<"$syms" | head -n 20)
if [ -n "$leaked" ]; then
  echo "C++ symbols exported:"
  echo "$leaked"
  status=1
fi
[ $status -eq 0 ] && echo "exports: all listed names present"
exit $status
