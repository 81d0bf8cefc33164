#!/usr/bin/env bash
# The files an install holds, sorted: those of installed_files.txt and every chapter and picture
# of the handbook in docs/handbuch/, so that a new chapter needs no line here.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
handbook="$here/../../docs/handbuch"
{
    cat "$here/installed_files.txt"
    (cd "$handbook" && find . -type f \( -name '*.md' -o -name '*.png' \) -printf '%P\n') |
        sed 's|^|usr/share/doc/varolux/handbuch/|'
} | LC_ALL=C sort
