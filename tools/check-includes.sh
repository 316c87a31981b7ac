#!/usr/bin/env bash
# Layering check: a library under src/ includes only its own headers, the headers of
# the libraries it depends on (directly or through them), and the headers of the Qt
# modules it names itself (or that those pass on: Widgets passes on Gui). That a lower
# library links Qt Widgets does not let a model library such as data include widgets.
#
# The dependencies are read from the CMakeLists.txt files themselves: every
#   qx_add_library(<name> PUBLIC ... PRIVATE ...)
# makes the folder of that file the library <name>; its dependencies are the names after
# PUBLIC (or DEPS) and PRIVATE (and those of target_link_libraries(<name> ...)) that are our
# own libraries or Qt6::<Module>. A new library folder, such as a subfolder split out of
# a subsystem, is checked as soon as its CMakeLists.txt declares it; nothing here lists
# the libraries by hand. A file belongs to the library of the deepest folder above it.
#
#   tools/check-includes.sh [source-root]     (default: the checkout holding this script)
# Exit status 1 and one line per include that breaks the layering; 0 when none does.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
src=$root/src
[ -d "$src" ] || { echo "check-includes: no src folder under $root" >&2; exit 2; }

# Which Qt module a header <QFoo> or <QtModule/QFoo> belongs to: the folders of Qt's
# include directory. Without Qt's headers the Qt part of the check is skipped.
qt_headers=${QT_INCLUDE_DIR:-}
if [ -z "$qt_headers" ]; then
    for q in qtpaths6 qtpaths /usr/lib/qt6/bin/qtpaths; do
        if command -v "$q" > /dev/null 2>&1; then
            qt_headers=$("$q" --query QT_INSTALL_HEADERS 2> /dev/null || true)
            [ -n "$qt_headers" ] && break
        fi
    done
fi

# ---- the library table ---------------------------------------------------------------
#   lib <folder> <name>                 the folder's library
#   dep <name> <dependency> public|private
table=$(
    find "$src" -name CMakeLists.txt | sort | while IFS= read -r cml; do
        folder=${cml%/CMakeLists.txt}
        folder=${folder#"$src"}
        folder=${folder#/}
        [ -n "$folder" ] || continue
        # The file without comments on one line, then one line per call.
        sed 's/#.*//' "$cml" | tr '\n' ' ' | grep -oE '(qx_add_library|target_link_libraries)\([^)]*\)' |
            tr '()' '  ' | while read -r call name rest; do
                [ "$call" = qx_add_library ] && echo "lib $folder $name"
                scope=public
                for dep in $rest; do
                    case $dep in
                    DEPS | PUBLIC | INTERFACE) scope=public ;;
                    PRIVATE) scope=private ;;
                    \$*) ;;
                    *) echo "dep $name $dep $scope" ;;
                    esac
                done
            done
    done
)

listing=$(cd "$src" && find . -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' | sort)

# ---- the check ----------------------------------------------------------------------
# As CMake passes usage on: a library's sources see its direct dependencies and what
# those pass on PUBLIC, again and again; its headers are read by its users, who see
# only what it passes on PUBLIC. So a header may include only through PUBLIC links.
awk -v qt="$qt_headers" -v src="$src" '
function owner(path,    best, f) {
    best = ""
    for (f in libOf)
        if (index(path, f "/") == 1 && length(f) > length(best))
            best = f
    return best == "" ? "" : libOf[best]
}
function dirname(path,    i) {
    i = match(path, /\/[^\/]*$/)
    return i ? substr(path, 1, i - 1) : ""
}
# Adds to seen[] the start and everything it passes on PUBLIC, transitively.
function passedOn(start, seen,    queue, n, i, k, m, parts) {
    n = 0
    if (!(start in seen)) { seen[start] = 1; queue[++n] = start }
    for (i = 1; i <= n; ++i) {
        m = split(pub[queue[i]], parts, " ")
        for (k = 1; k <= m; ++k)
            if (!(parts[k] in seen)) { seen[parts[k]] = 1; queue[++n] = parts[k] }
    }
}
# What the sources (kind "src") or the headers (kind "hdr") of a library may use.
function prepare(lib,    seen, parts, m, k, d) {
    split("", seen)
    m = split(pub[lib], parts, " ")
    for (k = 1; k <= m; ++k) passedOn(parts[k], seen)
    for (d in seen) usable[lib, "hdr", d] = 1
    m = split(priv[lib], parts, " ")
    for (k = 1; k <= m; ++k) passedOn(parts[k], seen)
    for (d in seen) usable[lib, "src", d] = 1
    # A Qt module counts only when the library names it (or a module that passes it
    # on) itself: that our libraries link Qt Widgets does not let a model library
    # include widgets through them.
    split("", seen)
    m = split(pub[lib], parts, " ")
    for (k = 1; k <= m; ++k) if (parts[k] ~ /^Qt6::/) passedOn(parts[k], seen)
    for (d in seen) if (d ~ /^Qt6::/) usableQt[lib, "hdr", d] = 1
    m = split(priv[lib], parts, " ")
    for (k = 1; k <= m; ++k) if (parts[k] ~ /^Qt6::/) passedOn(parts[k], seen)
    for (d in seen) if (d ~ /^Qt6::/) usableQt[lib, "src", d] = 1
    prepared[lib] = 1
}
function judge(lib, kind, quoted, of,    how) {
    if (!(lib in prepared)) prepare(lib)
    if (of ~ /^Qt6::/) {
        if ((lib, kind, of) in usableQt)
            return
        how = ((lib, "src", of) in usableQt) ? \
            "names it PRIVATE (a header needs it: name it PUBLIC)" : "does not name it itself"
    } else {
        if ((lib, kind, of) in usable)
            return
        how = ((lib, "src", of) in usable) ? \
            "links it PRIVATE (a header needs it: link it PUBLIC)" : "does not depend on it"
    }
    printf "src/%s:%s: %s includes %s of %s; %s %s\n", rel, line, lib, quoted, of, lib, how
    bad = 1
}
BEGIN {
    # What each Qt module passes on.
    pub["Qt6::Gui"] = "Qt6::Core"
    pub["Qt6::Widgets"] = "Qt6::Gui"
    pub["Qt6::PrintSupport"] = "Qt6::Widgets"
    pub["Qt6::Sql"] = "Qt6::Core"
    pub["Qt6::Network"] = "Qt6::Core"
    pub["Qt6::Pdf"] = "Qt6::Gui Qt6::Network"
    pub["Qt6::PdfWidgets"] = "Qt6::Pdf Qt6::Widgets"
    pub["Qt6::Svg"] = "Qt6::Gui"
    pub["Qt6::SvgWidgets"] = "Qt6::Svg Qt6::Widgets"
    pub["Qt6::Test"] = "Qt6::Core"
    pub["Qt6::Concurrent"] = "Qt6::Core"
    pub["Qt6::Xml"] = "Qt6::Core"
}
part == "table" {
    if ($1 == "lib") { libOf[$2] = $3; isLib[$3] = 1 }
    else { scopeOf[$2, $3] = $4; depsOf[$2] = depsOf[$2] " " $3 }
    next
}
part == "listing" { have[$0] = 1; next }
part == "qt" {
    # "QtWidgets/QWidget": the header QWidget belongs to Qt6::Widgets.
    split($0, p, "/")
    if (!(p[2] in qtModule))
        qtModule[p[2]] = "Qt6::" substr(p[1], 3)
    next
}
!tableRead {
    # Only our libraries and Qt modules count; other packages are not checked.
    for (key in scopeOf) {
        split(key, kd, SUBSEP)
        if (!(kd[2] in isLib) && kd[2] !~ /^Qt6::/)
            continue
        if (scopeOf[key] == "public") pub[kd[1]] = pub[kd[1]] " " kd[2]
        else priv[kd[1]] = priv[kd[1]] " " kd[2]
    }
    tableRead = 1
}
{
    # One line of grep -n: file:line:text
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    text = substr(rest, length(line) + 2)
    rel = substr(file, length(src) + 2)
    lib = owner(rel)
    if (lib == "")
        next
    kind = rel ~ /\.h$/ ? "hdr" : "src"
    if (match(text, /^[ \t]*#[ \t]*include[ \t]*"[^"]+"/)) {
        header = substr(text, RSTART, RLENGTH); sub(/^[^"]*"/, "", header); sub(/"$/, "", header)
        here = dirname(rel)
        near = here == "" ? header : here "/" header
        if (near in have)
            target = owner(near)
        else if (header in have)
            target = owner(header)
        else
            next # generated (moc, resources) or not ours
        if (target != "" && target != lib)
            judge(lib, kind, "\"" header "\"", target)
    } else if (qt != "" && match(text, /^[ \t]*#[ \t]*include[ \t]*<Q[A-Za-z0-9_\/]*>/)) {
        header = substr(text, RSTART, RLENGTH); sub(/^[^<]*</, "", header); sub(/>$/, "", header)
        if (header ~ /\//) {
            split(header, p, "/")
            module = "Qt6::" substr(p[1], 3)
        } else if (header in qtModule)
            module = qtModule[header]
        else
            next
        judge(lib, kind, "<" header ">", module)
    }
}
END { exit bad ? 1 : 0 }
' part=table <(printf '%s\n' "$table") part=listing <(printf '%s\n' "$listing") \
    part=qt <(if [ -n "$qt_headers" ] && [ -d "$qt_headers" ]; then
        cd "$qt_headers" && find Qt* -maxdepth 1 -type f -name 'Q[A-Z]*' ! -name '*.h' | sort
    fi) \
    part=includes - < <(cd "$src" && grep -rn --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include' . |
        sed "s|^\./|$src/|") && status=0 || status=$?
if [ "$status" -eq 0 ]; then
    echo "check-includes: every library includes only what it depends on"
fi
exit "$status"
