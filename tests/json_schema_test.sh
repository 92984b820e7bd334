#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Validates the dump documents of the examples and of refused and unusual
# binary files against the shipped schema with python3-jsonschema, and
# checks that the schema refuses documents that break it.
#   json_schema_test.sh SOURCE_DIR QVCUSTOM QVPANEL
set -euo pipefail
source_dir="$1" qvcustom="$2" qvpanel="$3"
schema="$source_dir/schemas/qvtools-dump-1.schema.json"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

"$qvcustom" "$source_dir/examples/mode_1024x768.txt" > /dev/null
"$qvcustom" "$source_dir/examples/modes_tv_scaled.txt" > /dev/null
"$qvpanel" "$source_dir/examples/panel_800x480.txt" > /dev/null
printf 'QVXP_BIN\0\0\0\0' > no_modes.bin
printf 'QVXP_BIN\377\377\377\377' > negative_count.bin
head -c 300 modes_tv_scaled.bin > cut_short.bin
head -c 100 panel_800x480.bin > short_panel.bin
{ cat panel_800x480.bin; printf 'xyz'; } > stray_bytes.bin
cp mode_1024x768.bin "$(printf 'caf\351.bin')"

# Each document, in TOOL.FILE.json, with the exit status it comes with.
documents=()
dump() {
  local tool="$1" file="$2" status="$3" got=0 program="$qvcustom"
  [ "$tool" = qvcustom ] || program="$qvpanel"
  "$program" --json "$file" > "$tool.$file.json" 2> /dev/null || got=$?
  if [ "$got" -ne "$status" ]; then
    echo "$tool $file: exit status $got, not $status" >&2
    exit 1
  fi
  documents+=("$tool.$file.json")
}
dump qvcustom mode_1024x768.bin 0
dump qvcustom modes_tv_scaled.bin 0
dump qvpanel panel_800x480.bin 0
dump qvcustom no_modes.bin 0
dump qvcustom negative_count.bin 0
dump qvpanel stray_bytes.bin 0
dump qvcustom "$(printf 'caf\351.bin')" 0
dump qvcustom cut_short.bin 1
dump qvpanel short_panel.bin 1
dump qvcustom panel_800x480.bin 1

# Documents that break the schema, each made from a valid one (TOOL.FILE) by jq.
broken=()
break_it() {
  local name="$1" from="$2" filter="$3"
  jq "$filter" "$from.json" > "broken_$name.json"
  broken+=("broken_$name.json")
}
break_it format qvcustom.mode_1024x768.bin '.format = "qvtools-dump/2"'
break_it no_messages qvcustom.mode_1024x768.bin 'del(.messages)'
break_it word_too_large qvcustom.mode_1024x768.bin '.modes[0].manual_timings.hactive = 4294967296'
break_it negative_word qvpanel.panel_800x480.bin '.panel.show_crt_modes = -1'
break_it missing_key qvpanel.panel_800x480.bin 'del(.panel.frequency)'
break_it key_as_text qvcustom.mode_1024x768.bin '.modes[0].bpp_mask = "0x1E"'
break_it vop_without_configure qvcustom.mode_1024x768.bin '.modes[0].configure_vop = 0'
break_it short_coefficients qvcustom.modes_tv_scaled.bin '.modes[0].custom_hcoeff |= .[1:]'
break_it coefficient_range qvcustom.modes_tv_scaled.bin '.modes[0].custom_vcoeff[0][0] = 512'
break_it missing_list qvcustom.mode_1024x768.bin 'del(.modes[0].premode_smbus)'
break_it records_of_refused qvcustom.cut_short.bin '.modes = []'
break_it records_missing qvpanel.panel_800x480.bin 'del(.extra_sizes)'
break_it panel_in_mode_file qvcustom.mode_1024x768.bin '.panel = {}'
break_it message_code qvcustom.cut_short.bin '.messages[0].code = "Invalid Binary"'
break_it hex_digits "qvcustom.$(printf 'caf\351.bin')" '.input_hex |= ascii_upcase'

python3 - "$schema" "${#documents[@]}" "${documents[@]}" "${broken[@]}" <<'PYTHON'
import json
import sys

from jsonschema import Draft202012Validator

schema_path, count = sys.argv[1], int(sys.argv[2])
documents, broken = sys.argv[3:3 + count], sys.argv[3 + count:]
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
Draft202012Validator.check_schema(schema)
validator = Draft202012Validator(schema)
failed = False
for path in documents:
    with open(path, encoding="utf-8") as f:
        for error in validator.iter_errors(json.load(f)):
            print(f"{path}: {error.json_path}: {error.message}", file=sys.stderr)
            failed = True
for path in broken:
    with open(path, encoding="utf-8") as f:
        if validator.is_valid(json.load(f)):
            print(f"{path}: the schema takes it", file=sys.stderr)
            failed = True
sys.exit(1 if failed else 0)
PYTHON
