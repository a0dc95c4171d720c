#!/usr/bin/env bash
# Stands in for moc in automoc (AUTOMOC_EXECUTABLE, set by zorvane_moc_own_includes).
#   moc_own_includes.sh MOC PROJECT_DIR MOC-ARGUMENTS...
# Given every include directory of its target, moc reads several hundred of Qt's headers for
# each header of ours (1.5 s of CPU for a screen's header; the screens' automoc alone took some
# 190 s of CPU in a clean build). It needs none of them: a class's declaration is all it reads,
# and given only the directories inside the project it writes the same code for every header
# here in a few hundredths of a second. Only the #include lines it adds for Qt's metatypes can
# differ, and the header it reads includes those itself. Where its preprocessor then loses the
# class (no output, or an error), the file is read again with every include directory, as moc
# would be run without this.
set -uo pipefail
moc=$1 root=$2
shift 2
own=() out=""
prev=""
for arg in "$@"; do
  case $arg in
    -I/*) [[ ${arg#-I} == "$root"/* || ${arg#-I} == "$root" ]] && own+=("$arg") ;;
    *) own+=("$arg") ;;
  esac
  [[ $prev == -o ]] && out=$arg
  prev=$arg
done
if [[ -n $out ]]; then
  errors=$(mktemp)
  trap 'rm -f "$errors"' EXIT
  if "$moc" "${own[@]}" 2>"$errors" && [[ -s $out ]]; then
    cat "$errors" >&2
    exit 0
  fi
fi
exec "$moc" "$@"
