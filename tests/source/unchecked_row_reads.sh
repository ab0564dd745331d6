#!/usr/bin/env bash
# Fails when a source steps a QSqlQuery with next(): QSqlQuery::next() returns false both at the
# end of the rows and when the step failed, so a loop over it takes a failure part-way for the
# end. Rows are read through Database::query (tv::Rows), RowCursor, or nextRow(). A name stepped
# is taken as of the type it was last declared with above the step.
set -u
root=${1:?the source folder}
cd "$root" || exit 2
mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o -path ./tests \
    -prune -o -path ./bench -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
    grep -v '^./core/database\.cpp$' | sort)
awk '
    FNR == 1 { delete type }
    {
        line = $0
        while (match(line, /(QSqlQuery|Rows|RowCursor|auto)[ \t]*&?[ \t]+[A-Za-z_][A-Za-z0-9_]*/)) {
            decl = substr(line, RSTART, RLENGTH)
            split(decl, part, /[ \t&]+/)
            type[part[2]] = part[1]
            line = substr(line, RSTART + RLENGTH)
        }
        line = $0
        while (match(line, /[A-Za-z_][A-Za-z0-9_]*\.next\(\)/)) {
            name = substr(line, RSTART, RLENGTH - 7)
            if (type[name] == "QSqlQuery") {
                printf "%s:%d: the QSqlQuery %s is stepped by next(); read it through nextRow()\n",
                    FILENAME, FNR, name
                bad = 1
            }
            line = substr(line, RSTART + RLENGTH)
        }
    }
    END {
        if (!bad) print "every read of rows tells its end from a failure"
        exit bad
    }
' "${files[@]}"
