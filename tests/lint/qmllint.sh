#!/usr/bin/env bash
# qmllint.sh <qmllint> <Qt QML dir> <build bin dir> <folder...>: every QML and script
# file must parse, and no QML file outside tests/ may use an unqualified name (Qt Quick
# Test files call their test case's functions unqualified by design). This qmllint also
# says "Type ... not found" of every var, point or QObject member: that says nothing
# about the file and is not counted.
set -u
lint=$1 qt_qml=$2 bin=$3
shift 3
status=0
while IFS= read -r -d '' file; do
  if ! out=$("$lint" "$file" 2>&1); then
    printf '== %s\n%s\n' "$file" "$out"
    status=1
    continue
  fi
  case "$file" in
    */tests/*|*.js) continue ;;
  esac
  out=$("$lint" -U -I "$qt_qml" -I "$bin" "$file" 2>&1)
  if grep -q "unqualified access" <<<"$out"; then
    printf '== %s\n' "$file"
    grep -A4 "unqualified access" <<<"$out"
    status=1
  fi
done < <(find "$@" \( -name '*.qml' -o -name '*.js' \) -print0 | sort -z)
exit $status
