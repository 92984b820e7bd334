#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pastes the README's shell blocks in order, in one shell at the root of a
# scratch copy of the tree's layout, as a newcomer does, and compares the
# --check report that they lead to, whole, with the one the README shows.
# The installs and builds are done: sudo does nothing, and cmake, ctest,
# cpack and cmake/with-wine only check that they run at the root, where the
# presets are.
#   readme_commands_test.sh SOURCE_DIR QVCUSTOM
set -euo pipefail
source_dir="$1" qvcustom="$2"
readme="$source_dir/README.md"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The code blocks of the README marked sh, in order.
pasted="$(awk '/^```/ { inside = !inside; shell = inside && $0 == "```sh"; next } shell' "$readme")"
[ -n "$pasted" ] || { echo "README: no shell blocks" >&2; exit 1; }
# The transcript of the report: the plain block that begins with a prompt.
report="$(awk '/^```/ { inside = !inside; plain = inside && $0 == "```"; first = plain; next }
               plain && first && /^\$ / { found = 1 } found && plain { print } { first = 0 }
               found && !inside { exit }' "$readme")"

# The build is done: the tool stands where the preset "default" puts it.
mkdir -p "$scratch/build/default" "$scratch/cmake"
ln -s "$qvcustom" "$scratch/build/default/qvcustom"
ln -s "$source_dir/examples" "$scratch/examples"
cat > "$scratch/stubs" <<'STUBS'
at_root() {
  [ "$PWD" = "$SCRATCH" ] ||
    { echo "README: '$*' runs in ${PWD#"$SCRATCH"/}, not at the root" >&2; exit 1; }
}
cmake() { at_root cmake "$@"; }
ctest() { at_root ctest "$@"; }
cpack() { at_root cpack "$@"; }
sudo() { :; }
STUBS
printf '#!/usr/bin/env bash\nsource "$SCRATCH/stubs"\nat_root cmake/with-wine "$@"\n' \
  > "$scratch/cmake/with-wine"
chmod +x "$scratch/cmake/with-wine"
(cd "$scratch" && SCRATCH="$scratch" bash -euo pipefail -c "source stubs; $pasted" \
   >"$scratch/pasted.out" 2>&1) ||
  { cat "$scratch/pasted.out" >&2; echo "README: its blocks fail, pasted in order" >&2; exit 1; }

# The report, after its command line; the run prints it all on standard
# output, and --check exits with 1 after a finding.
command="$(head -n 1 <<<"$report")"
[ "$command" = '$ build/default/qvcustom --check build/example/edited.txt' ] ||
  { echo "README: the report does not begin with its command: $command" >&2; exit 1; }
status=0
(cd "$scratch" && ${command#\$ } >"$scratch/out" 2>"$scratch/err") || status=$?
diff <(tail -n +2 <<<"$report") "$scratch/out" ||
  { echo "README: the report differs from what its commands print (above)" >&2; exit 1; }
diff /dev/null "$scratch/err" || { echo "README: --check printed on standard error" >&2; exit 1; }
[ "$status" = 1 ] || { echo "README: --check exits with $status after a finding" >&2; exit 1; }
