#!/usr/bin/env bash
# The README's two commands as a newcomer meets them: the table names scripts/run.sh and
# scripts/test.sh, each exists, is executable and parses, and every package scripts/deps.sh would
# install on a fresh machine is one that apt knows.
#   check_readme_commands.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
readme="$source_dir/README.md"
commands="$(sed -n '/^## The two commands/,/^## /p' "$readme" | grep '^|' | grep -o '`scripts/[a-z]*\.sh`' | tr -d '`')"
[ "$commands" = $'scripts/run.sh\nscripts/test.sh' ] ||
    fail "the README's table names \"$commands\", not scripts/run.sh and scripts/test.sh"
for command in $commands scripts/deps.sh scripts/build.sh; do
    script="$source_dir/$command"
    [ -x "$script" ] || { fail "$command is not an executable file"; continue; }
    bash -n "$script" || fail "$command does not parse"
done

packages="$(sed -n '/^packages=(/,/^)/p' "$source_dir/scripts/deps.sh" | sed '1d;$d' | tr -s ' \n' '\n' |
    grep -v '^$')"
[ -n "$packages" ] || fail "no packages found in scripts/deps.sh"
# One question to apt for all of them: a package it does not know has no candidate.
if command -v apt-cache >/dev/null; then
    known="$(apt-cache policy $packages 2>/dev/null | awk '/^[^ ].*:$/ { name = substr($1, 1, length($1) - 1) }
        /^  Candidate: / && $2 != "(none)" { print name }')"
    for package in $packages; do
        grep -qxF "$package" <<<"$known" || fail "apt knows no package $package"
    done
fi
[ "$failures" -eq 0 ] || exit 1
echo "commands: $(tr '\n' ' ' <<<"$commands")packages: $(wc -w <<<"$packages")"
