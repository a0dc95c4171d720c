#!/usr/bin/env bash
# Runs moc on one test file for its unity copy (zorvane_test_program).
#   moc_test_file.sh MOC SOURCE OUTPUT DEPFILE PROJECT_DIR INCLUDE_DIR...
# A test class needs nothing of Qt's headers from moc: given only the project's include
# directories, moc writes the same output for every test file in 0.01 s instead of 0.5 s (it
# otherwise reads some 900 of Qt's headers per file). Where its preprocessor then loses the
# class (it found none), the file is read again with every include directory, as automoc would.
set -euo pipefail
moc=$1 src=$2 out=$3 dep=$4 root=$5
shift 5
own=() all=()
for dir in "$@"; do
  all+=("-I$dir")
  if [[ $dir == "$root"/* ]]; then own+=("-I$dir"); fi
done
run() {
  "$moc" "$@" --output-dep-file --dep-file-path "$dep" --dep-file-rule-name "$out" "$src" -o "$out"
}
if ! run "${own[@]}" 2>/dev/null || [[ ! -s $out ]]; then
  run "${all[@]}"
fi
