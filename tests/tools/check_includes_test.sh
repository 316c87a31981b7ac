#!/usr/bin/env bash
# The layering check on a small tree of three libraries and a sublibrary: it passes
# while every include follows the dependencies and fails, naming the file and line,
# on each kind of violation.
#   check_includes_test.sh <path of tools/check-includes.sh>
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fresh_tree() {
    rm -rf "$work/src"
    mkdir -p "$work/src/low" "$work/src/mid/sub" "$work/src/high"
    echo 'add_subdirectory(low)' > "$work/src/CMakeLists.txt"
    echo 'qx_add_library(low PUBLIC Qt6::Core)' > "$work/src/low/CMakeLists.txt"
    # A comment may mention qx_add_library(high) without declaring anything.
    printf '%s\n' '# not qx_add_library(high)' 'qx_add_library(mid PUBLIC low' '               PRIVATE Qt6::Widgets)' \
        > "$work/src/mid/CMakeLists.txt"
    echo 'qx_add_library(mid_sub PUBLIC mid)' > "$work/src/mid/sub/CMakeLists.txt"
    echo 'qx_add_library(high PRIVATE mid)' > "$work/src/high/CMakeLists.txt"
    printf '#pragma once\n#include <QString>\n' > "$work/src/low/a.h"
    printf '#include "a.h"\n' > "$work/src/low/a.cpp"
    printf '#pragma once\n#include "low/a.h"\n' > "$work/src/mid/m.h"
    printf '#include "m.h"\n#include <QWidget>\n' > "$work/src/mid/m.cpp"
    printf '#pragma once\n#include "mid/m.h"\n' > "$work/src/mid/sub/s.h"
    printf '#include "s.h"\n#include "low/a.h"\n' > "$work/src/mid/sub/s.cpp"
    printf '#pragma once\n' > "$work/src/high/h.h"
    # Through mid, which passes low on PUBLIC.
    printf '#include "h.h"\n#include "mid/m.h"\n#include "low/a.h"\n#include "h.moc"\n' \
        > "$work/src/high/h.cpp"
}

# expect <0|1> <what the output must contain, or empty> <case>
expect() {
    local want=$1 needle=$2 name=$3 out status
    out=$(bash "$check" "$work" 2>&1) && status=0 || status=$?
    if [ "$status" -ne "$want" ] || { [ -n "$needle" ] && ! grep -qF -- "$needle" <<< "$out"; }; then
        echo "FAIL: $name (exit $status, expected $want${needle:+, output with: $needle})"
        echo "$out" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "PASS: $name"
    fi
}

fresh_tree
expect 0 "" "every include follows the dependencies"

fresh_tree
echo '#include "high/h.h"' >> "$work/src/low/a.cpp"
expect 1 'src/low/a.cpp:2: low includes "high/h.h" of high; low does not depend on it' \
    "a lower library includes a higher one"

fresh_tree
echo '#include <QWidget>' >> "$work/src/mid/m.h"
expect 1 'src/mid/m.h:3: mid includes <QWidget> of Qt6::Widgets; mid names it PRIVATE' \
    "a header includes what its library links only PRIVATE"

fresh_tree
echo '#include <QtWidgets/QLabel>' >> "$work/src/high/h.cpp"
expect 1 'src/high/h.cpp:5: high includes <QtWidgets/QLabel> of Qt6::Widgets; high does not name it itself' \
    "a PRIVATE link is not passed on"

fresh_tree
echo 'qx_add_library(low PUBLIC Qt6::Widgets)' > "$work/src/low/CMakeLists.txt"
echo '#include <QWidget>' >> "$work/src/mid/sub/s.cpp"
expect 1 'src/mid/sub/s.cpp:3: mid_sub includes <QWidget> of Qt6::Widgets; mid_sub does not name it itself' \
    "a Qt module reached only through our libraries"

fresh_tree
echo '#include "mid/sub/s.h"' >> "$work/src/mid/m.cpp"
expect 1 'src/mid/m.cpp:3: mid includes "mid/sub/s.h" of mid_sub; mid does not depend on it' \
    "a library includes the sublibrary in its own folder"

fresh_tree
echo '#include "high/h.h"' >> "$work/src/mid/sub/s.cpp"
expect 1 'src/mid/sub/s.cpp:3: mid_sub includes "high/h.h" of high' "a sublibrary includes a library above it"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
