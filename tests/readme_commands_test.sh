#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Types the README's commands as a newcomer does, in a scratch copy of the
# tree's layout, and compares the --check report that they lead to, whole,
# with the one the README shows.
#   readme_commands_test.sh SOURCE_DIR QVCUSTOM
set -euo pipefail
source_dir="$1" qvcustom="$2"
readme="$source_dir/README.md"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The code blocks of the README, each ended by a line "@@".
blocks="$(awk '/^```/ { if (inside) print "@@"; inside = !inside; next } inside' "$readme")"
# The block that holds `pattern`, without its end mark.
block() { awk -v pattern="$1" 'BEGIN { RS = "@@\n" } index($0, pattern) { printf "%s", $0; exit }' <<<"$blocks"; }

# The build is done: the tool stands where the preset "default" puts it.
mkdir -p "$scratch/build/default"
ln -s "$qvcustom" "$scratch/build/default/qvcustom"
ln -s "$source_dir/examples" "$scratch/examples"

# Getting started: the commands after the build.
first="$(block 'mkdir -p build/example')"
[ -n "$first" ] || { echo "README: no first commands" >&2; exit 1; }
first="mkdir${first#*&& mkdir}"
(cd "$scratch" && bash -euo pipefail -c "$first" >/dev/null 2>&1) ||
  { echo "README: the first commands fail: $first" >&2; exit 1; }

# The dump, the edits and the compile, in build/example.
edit="$(block 'sed -i')"
[ -n "$edit" ] || { echo "README: no edit commands" >&2; exit 1; }
(cd "$scratch/build/example" && bash -euo pipefail -c "$edit" >/dev/null 2>&1) ||
  { echo "README: the edit commands fail:" >&2; echo "$edit" >&2; exit 1; }

# The report, after its command line; the run prints it all on standard
# output, and --check exits with 1 after a finding.
report="$(block '$ qvcustom --check edited.txt')"
command="$(head -n 1 <<<"$report")"
[ "$command" = '$ qvcustom --check edited.txt' ] ||
  { echo "README: the report does not begin with its command: $command" >&2; exit 1; }
status=0
(cd "$scratch/build/example" && PATH="$scratch/build/default:$PATH" &&
  ${command#\$ } >"$scratch/out" 2>"$scratch/err") || status=$?
diff <(tail -n +2 <<<"$report") "$scratch/out" ||
  { echo "README: the report differs from what its commands print (above)" >&2; exit 1; }
diff /dev/null "$scratch/err" || { echo "README: --check printed on standard error" >&2; exit 1; }
[ "$status" = 1 ] || { echo "README: --check exits with $status after a finding" >&2; exit 1; }
