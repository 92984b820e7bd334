#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the example scripts of each section 1 page as a reader copies them
# from the page that man shows, with the names the page saves them under,
# and runs them: the runs the page shows must print what it shows, and
# runs on the shipped examples, on files with findings, notes or compile
# warnings, on texts that do not compile and on a missing file print what
# is expected here and exit with the expected status.
#   manual_scripts_test.sh SOURCE_DIR MAN_DIR QVCUSTOM QVPANEL
set -euo pipefail
source_dir="$1" man_dir="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The scripts call the tools by name, as installed.
mkdir "$scratch/bin"
ln -s "$3" "$scratch/bin/qvcustom"
ln -s "$4" "$scratch/bin/qvpanel"
export PATH="$scratch/bin:$PATH"
failed=0

# The EXAMPLES section of a page as man shows it on a UTF-8 terminal. A
# plain - or ' in a page is typeset there as a hyphen or a closing quote
# (Debian's groff alone keeps them ASCII), which no shell reads as it reads
# \- and \(aq: the test typesets them so, and such a script does not run.
typeset='.tr -\[u2010]'"'"'\[u2019]`\[u2018]'
render() {
  { head -n 1 "$man_dir/$1"; printf '%s\n' "$typeset"; tail -n +2 "$man_dir/$1"; } |
    groff -man -Tutf8 -P-cbou -ww | sed -n '/^EXAMPLES$/,/^SEE ALSO$/p'
}

# Saves each script of the page, a block that begins with #!/bin/sh, under
# the word that ends the line before it ("saved as check-timings:"), and
# lists the names.
save_scripts() {
  awk -v dir="$PWD" '
    inside && ($0 == "" || substr($0, 1, indent) != pad) { inside = 0; close(file) }
    inside { print substr($0, indent + 1) > file; next }
    /^ *#!\/bin\/sh$/ {
      indent = index($0, "#") - 1
      pad = substr($0, 1, indent)
      name = words[n]
      sub(/:$/, "", name)
      file = dir "/" name
      print name
      print substr($0, indent + 1) > file
      inside = 1
      next
    }
    NF { n = split($0, words, " ") }'
}

# Runs the transcripts of the page: each line "$ sh ..." with the lines
# under it, up to the next prompt or the end of the block, as its output.
run_transcripts() {
  local page="$1" command="" expected="" shown=0
  check() {
    [ -n "$command" ] || return 0
    shown=$((shown + 1))
    if ! diff <(printf '%s' "$expected") <(sh -c "$command" 2>&1 || true); then
      echo "$page: '\$ $command' prints other lines than the page shows (above)" >&2
      failed=1
    fi
  }
  while IFS= read -r line; do
    trimmed="${line#"${line%%[! ]*}"}"
    if [[ "$trimmed" == '$ sh '* ]]; then
      check
      command="${trimmed#\$ }" expected=""
    elif [ -n "$command" ] && [ -n "$trimmed" ] && [[ "$trimmed" != '$ '* ]]; then
      expected+="$trimmed"$'\n'
    else
      check
      command="" expected=""
    fi
  done
  check
  [ "$shown" -ge 2 ] || { echo "$page: $shown transcripts of the scripts, not 2" >&2; failed=1; }
}

# Runs `sh SCRIPT ARGS...` and compares its standard output and error,
# together, and its exit status with the expected ones; the lines come on
# standard input.
expect() {
  local status="$1" got=0
  shift
  sh "$@" > out 2>&1 || got=$?
  if ! diff - out; then
    echo "sh $*: prints other lines than expected (above)" >&2
    failed=1
  fi
  if [ "$got" != "$status" ]; then
    echo "sh $*: exit status $got, not $status" >&2
    failed=1
  fi
}

examples="$source_dir/examples"
for tool in qvcustom qvpanel; do
  mkdir "$scratch/$tool"
  cd "$scratch/$tool"
  names="$(render "$tool.1" | save_scripts)"
  [ "$names" = "check-timings"$'\n'"list-timings" ] ||
    { echo "$tool.1: its scripts are saved as '$names'" >&2; exit 1; }
  cp "$examples"/*.txt .
  # The files the page's transcripts name: the mode example with its sync
  # counted into the front porch, the panel example with its vertical sync
  # ending before it starts.
  sed 's/^\(manual_mode_0\\manual_timings hsyncstart *\)1048$/\11200/' \
    mode_1024x768.txt > modes.txt
  sed 's/^\(vsyncend *\)492$/\1480/' panel_800x480.txt > panel.txt
  run_transcripts "$tool.1" < <(render "$tool.1")
done

# The mode example with a misspelt key, which does not compile; with a
# value that is no number, a warning of the compile; with a mode_height of
# twice vactive, a note; and without a clock.
cd "$scratch/qvcustom"
sed 's/^manual_mode_0 bpp_mask/manual_mode_0 bpp_maks/' mode_1024x768.txt > misspelt.txt
sed 's/^\(manual_mode_0 border_color *\)0x000000$/\11280px/' mode_1024x768.txt > unclean.txt
sed 's/^\(manual_mode_0\\manual_timings mode_height *\)768$/\11536/' mode_1024x768.txt > noted.txt
sed 's/^\(manual_mode_0\\manual_timings frequency *\)0x00410000$/\10/' mode_1024x768.txt \
  > unclocked.txt

expect 0 check-timings mode_1024x768.txt modes_tv_scaled.txt noted.txt < /dev/null
expect 1 check-timings modes_tv_scaled.txt misspelt.txt missing.txt unclean.txt modes.txt <<'OUT'
misspelt.txt: unexpected-key: Error on line 6 - Expected bpp_mask  Read bpp_maks
Unable to open input file: missing.txt (No such file or directory)
missing.txt: input-unreadable: Unable to open input file: missing.txt (No such file or directory)
unclean.txt: unknown-value: Warning: line 11 - value 1280px is not a number or a known constant; read as 0x500
modes.txt: sync-order: Warning: line 32 - manual_mode_0\manual_timings hsyncend 1184 is less than hsyncstart 1200 (sync -16)
OUT
expect 1 check-timings panel_800x480.txt <<'OUT'
panel_800x480.txt: expected-mode-count: Invalid File Syntax!  Fourth line should be 'manual_display_mode_count xxxx'
panel_800x480.txt: other-tools-text: (a panel text? qvpanel reads those)
OUT
expect 0 list-timings mode_1024x768.txt <<'OUT'
manual_mode_0: 1024 x 768, frames at 60.004 Hz
OUT
expect 0 list-timings modes.txt <<'OUT'
manual_mode_0: 1024 x 768, frames at 60.004 Hz
OUT
expect 0 list-timings unclocked.txt <<'OUT'
manual_mode_0: 1024 x 768, no clock
OUT
expect 1 list-timings misspelt.txt <<'OUT'
Error on line 6 - Expected bpp_mask  Read bpp_maks
OUT
expect 1 list-timings missing.txt <<'OUT'
Unable to open input file: missing.txt (No such file or directory)
Unable to open input file: missing.txt (No such file or directory)
OUT

cd "$scratch/qvpanel"
expect 0 check-timings panel_800x480.txt < /dev/null
expect 1 check-timings panel_800x480.txt panel.txt mode_1024x768.txt <<'OUT'
panel.txt: sync-order: Warning: line 24 - vsyncend 480 is less than vsyncstart 490 (sync -10)
mode_1024x768.txt: unexpected-key: Error on line 4 - Expected show_crt_modes  Read manual_display_mode_count
mode_1024x768.txt: other-tools-text: (a mode text? qvcustom reads those)
OUT
expect 1 list-timings mode_1024x768.txt <<'OUT'
Error on line 4 - Expected show_crt_modes  Read manual_display_mode_count
(a mode text? qvcustom reads those)
OUT
exit "$failed"
