#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Validates the documents of --json and --check --json against the shipped
# schemas with python3-jsonschema: of the examples and the binary files they
# compile to, of texts that fail to compile or warn, of refused, unusual and
# unreadable files, and of checks with findings and notes; and checks that
# each schema refuses documents that break it, made from valid ones by jq.
#   json_schema_test.sh SOURCE_DIR QVCUSTOM QVPANEL
set -euo pipefail
source_dir="$1" qvcustom="$2" qvpanel="$3"
examples="$source_dir/examples"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

"$qvcustom" "$examples/mode_1024x768.txt" > /dev/null
"$qvcustom" "$examples/modes_tv_scaled.txt" > /dev/null
"$qvpanel" "$examples/panel_800x480.txt" > /dev/null
cp "$examples"/*.txt .
printf 'QVXP_BIN\0\0\0\0' > no_modes.bin
printf 'QVXP_BIN\377\377\377\377' > negative_count.bin
head -c 300 modes_tv_scaled.bin > cut_short.bin
head -c 100 panel_800x480.bin > short_panel.bin
{ cat panel_800x480.bin; printf 'xyz'; } > stray_bytes.bin
cp mode_1024x768.bin "$(printf 'caf\351.bin')"
# Texts: a misspelt key; a header whose second line is not inf_file; a
# disk id that is not UTF-8; a value that is no constant (a warning, which
# --check counts as a finding); a set whose hsyncstart lies before
# hblankstart (a finding, and a note that it is near DMT 0x10) with a
# mode_height twice its vactive (a note), which compiles to broken_set.bin;
# an interlaced mode whose even field has words of its own beside a mode
# without a clock. The checks after the runs show that each edit took.
sed 's/ bpp_mask / bpp_maks /' mode_1024x768.txt > wrong_key.txt
sed '2s/^inf_file/inf_name/' mode_1024x768.txt > bad_header.txt
sed 's/^disk_id = .*/disk_id = "caf\xe9 disk"/' panel_800x480.txt > latin1_disk_id.txt
sed 's/^\(panel_tim1 *\)0x01E00000$/\1BOGUS_VALUE/' panel_800x480.txt > unknown_value.txt
sed -e '1s/.*/binary_file broken_set.bin/' -e '2s/.*/inf_file broken_set.inf/' \
    -e 's/\(manual_timings hsyncstart *\)1048$/\11000/' \
    -e 's/\(manual_timings mode_height *\)768$/\11536/' mode_1024x768.txt > broken_set.txt
fields=(-e 's/^\(manual_mode_1\\manual_timings frequency *\)0x00410000$/\10/')
for even in vactive_even:240 vblankstart_even:240 vsyncstart_even:243 vsyncend_even:246 \
    vblankend_even:263 vtotal_even:263; do
  fields+=(-e "s/^\(manual_mode_0\\\\manual_timings ${even%:*} *\)0$/\1${even#*:}/")
done
sed "${fields[@]}" modes_tv_scaled.txt > fields.txt

# Each document in SCHEMA.TOOL.FILE.json (SCHEMA dump or check), listed for
# its schema, after checking the exit status it comes with.
dump_documents=()
check_documents=()
document() {
  local schema="$1" tool="$2" file="$3" status="$4" got=0 program="$qvcustom" options=(--json)
  [ "$tool" = qvcustom ] || program="$qvpanel"
  [ "$schema" = dump ] || options=(--check --json)
  "$program" "${options[@]}" "$file" > "$schema.$tool.$file.json" 2> /dev/null || got=$?
  if [ "$got" -ne "$status" ]; then
    echo "$tool ${options[*]} $file: exit status $got, not $status" >&2
    exit 1
  fi
  if [ "$schema" = dump ]; then
    dump_documents+=("$schema.$tool.$file.json")
  else
    check_documents+=("$schema.$tool.$file.json")
  fi
}
# Both documents of each file.
both() {
  document dump "$1" "$2" "$3"
  document check "$1" "$2" "${4:-$3}"
}
both qvcustom mode_1024x768.txt 0
both qvcustom modes_tv_scaled.txt 0
both qvpanel panel_800x480.txt 0
both qvcustom mode_1024x768.bin 0
both qvcustom modes_tv_scaled.bin 0
both qvpanel panel_800x480.bin 0
both qvcustom wrong_key.txt 1
both qvcustom bad_header.txt 1
both qvpanel latin1_disk_id.txt 0
both qvpanel unknown_value.txt 0 1
both qvcustom broken_set.txt 0 1
both qvcustom fields.txt 0
both qvcustom missing.txt 1
both qvpanel missing.txt 1
both qvcustom no_modes.bin 0
both qvcustom negative_count.bin 0
both qvpanel stray_bytes.bin 0
both qvcustom "$(printf 'caf\351.bin')" 0
both qvcustom cut_short.bin 1
both qvpanel short_panel.bin 1
both qvcustom panel_800x480.bin 1
both qvpanel modes_tv_scaled.txt 1
"$qvcustom" broken_set.txt > /dev/null
document check qvcustom broken_set.bin 1

# The documents hold what their files were made for: an edit above that
# missed would leave a test that proves less.
expect() {
  local file="$1" filter="$2"
  jq -e "$filter" "$file" > /dev/null || { echo "$file: not $filter" >&2; exit 1; }
}
expect check.qvcustom.broken_set.txt.json \
  '[.sets[0].findings[].code, .sets[0].notes[].code] ==
   ["porch-order", "near-standard", "interlace-flag-missing"]'
expect check.qvcustom.broken_set.bin.json '.findings == 1 and .notes == 2'
expect check.qvcustom.fields.txt.json \
  '[.sets[0].rows[].row] == ["horizontal", "odd_field", "even_field"] and
   .sets[1].clock_khz == null and .sets[1].standards[0].clock == "not-given"'
expect check.qvcustom.modes_tv_scaled.txt.json \
  '[.sets[0].rows[].row] == ["horizontal", "each_field"]'
expect check.qvpanel.unknown_value.txt.json \
  '.messages[0].code == "unknown-value" and .findings == 1'
expect dump.qvpanel.latin1_disk_id.txt.json '.disk_id_hex == "636166e9206469736b"'
expect dump.qvcustom.wrong_key.txt.json \
  '.messages[0].code == "unexpected-key" and has("binary_file")'
expect dump.qvcustom.bad_header.txt.json \
  '.messages[0].code == "expected-inf-file" and .lines == {"binary_file": 1} and
   (has("inf_file") | not)'
expect dump.qvcustom.missing.txt.json '.messages[0].code == "input-unreadable"'

# Documents that break a schema, each made from a valid one by jq.
broken_dumps=()
broken_checks=()
break_it() {
  local name="$1" from="$2" filter="$3"
  jq "$filter" "$from.json" > "broken_$name.json"
  case "$from" in
    dump.*) broken_dumps+=("broken_$name.json") ;;
    check.*) broken_checks+=("broken_$name.json") ;;
  esac
}
mode=dump.qvcustom.mode_1024x768.bin
text=dump.qvcustom.mode_1024x768.txt
panel=dump.qvpanel.panel_800x480.bin
break_it format $mode '.format = "qvtools-dump/2"'
break_it no_messages $mode 'del(.messages)'
break_it word_too_large $mode '.modes[0].manual_timings.hactive = 4294967296'
break_it negative_word $panel '.panel.show_crt_modes = -1'
break_it missing_key $panel 'del(.panel.frequency)'
break_it key_as_text $mode '.modes[0].bpp_mask = "0x1E"'
break_it misspelt_key $mode '.modes[0].manual_timings.hactiv = .modes[0].manual_timings.hactive'
break_it names_of_a_number $mode '.modes[0].bpp_mask_names = ["DF_OUTPUT_RGB"]'
break_it vop_without_configure $mode '.modes[0].configure_vop = 0'
break_it short_coefficients dump.qvcustom.modes_tv_scaled.bin '.modes[0].custom_hcoeff |= .[1:]'
break_it coefficient_range dump.qvcustom.modes_tv_scaled.bin '.modes[0].custom_vcoeff[0][0] = 512'
break_it missing_list $mode 'del(.modes[0].premode_smbus)'
break_it records_of_refused dump.qvcustom.cut_short.bin '.modes = []'
break_it records_of_failed dump.qvcustom.wrong_key.txt \
  '.manual_display_mode_count = 0 | .modes = []'
break_it records_missing $panel 'del(.extra_sizes)'
break_it panel_in_mode_file $mode '.panel = {}'
break_it message_code dump.qvcustom.cut_short.bin '.messages[0].code = "Invalid Binary"'
break_it unknown_code dump.qvcustom.wrong_key.txt '.messages[0].code = "unexpected-word"'
break_it unknown_severity dump.qvcustom.wrong_key.txt '.messages[0].severity = "fatal"'
break_it line_zero dump.qvcustom.wrong_key.txt '.messages[0].line = 0'
break_it inf_file_alone dump.qvcustom.wrong_key.txt 'del(.binary_file) | del(.lines.binary_file)'
break_it header_without_line dump.qvcustom.bad_header.txt 'del(.lines)'
break_it hex_digits "dump.qvcustom.$(printf 'caf\351.bin')" '.input_hex |= ascii_upcase'
break_it kind_of_unreadable dump.qvcustom.missing.txt '.input_kind = "binary"'
break_it no_kind $mode 'del(.input_kind)'
break_it lines_of_binary $mode \
  '.modes[0].vop_settings.vop601.lines =
     {flags: 53, vsync_shift: 54, vsync_shift_count: 55, output_mode: 56}'
break_it header_of_binary $mode '.binary_file = "x.bin" | .inf_file = "x.inf" | .disk_id = "x"'
break_it missing_lines $text 'del(.modes[0].manual_timings.lines)'
break_it missing_smbus_lines $text 'del(.modes[0].premode_smbus[0].lines)'
break_it missing_vop601_lines $text 'del(.modes[0].vop_settings.vop601.lines)'
break_it line_of_no_key $text '.modes[0].lines.bpp_mask_names = 6'
break_it missing_line $text 'del(.modes[0].manual_timings.lines.frequency)'
break_it short_table_lines dump.qvcustom.modes_tv_scaled.txt \
  '.modes[0].lines.custom_vcoeff[0] |= .[1:]'
break_it table_lines_without_tables $text \
  '.modes[0].lines.custom_hcoeff = [range(256) | [1, 1, 1, 1, 1]]'
break_it missing_header $text \
  'del(.binary_file, .inf_file, .disk_id, .lines.binary_file, .lines.inf_file, .lines.disk_id)'
break_it header_without_lines $text 'del(.lines.disk_id)'
break_it part_of_header $text 'del(.disk_id)'
break_it missing_count_line $text 'del(.lines.manual_display_mode_count)'
break_it count_line_of_panel dump.qvpanel.panel_800x480.txt '.lines.manual_display_mode_count = 4'
break_it extra_size_lines dump.qvpanel.panel_800x480.txt 'del(.extra_sizes[1].lines)'
break_it key_in_dump dump.qvcustom.wrong_key.txt '.messages[0].key = "bpp_mask"'
set=check.qvcustom.broken_set.txt
break_it check_format $set '.format = "qvtools-dump/1"'
break_it missing_count $set 'del(.notes)'
break_it negative_count $set '.findings = -1'
break_it count_as_text $set '.timing_sets = "1"'
break_it set_without_rows $set 'del(.sets[0].rows)'
break_it sets_of_failed check.qvcustom.wrong_key.txt \
  '.sets = [] | .timing_sets = 0 | .findings = 0 | .notes = 0'
break_it counts_of_unreadable check.qvcustom.missing.txt '.timing_sets = 0'
break_it check_kind_of_unreadable check.qvcustom.missing.txt '.input_kind = "binary"'
break_it finding_code $set '.sets[0].findings[0].code = "porch-out-of-order"'
break_it finding_as_note $set '.sets[0].findings[0].severity = "note"'
break_it finding_without_key $set 'del(.sets[0].findings[0].key)'
break_it note_as_finding $set '.sets[0].notes[0].severity = "warning"'
break_it key_in_messages check.qvpanel.unknown_value.txt '.messages[0].key = "panel_tim1"'
break_it rate_as_text $set '.sets[0].line_rate_khz = "48.363"'
break_it negative_rate $set '.sets[0].frame_rate_hz = -60.004'
break_it clock_as_number check.qvcustom.mode_1024x768.txt '.sets[0].clock_khz = 65000.5'
break_it clock_below_zero check.qvcustom.fields.txt '.sets[1].clock_khz = -1'
break_it field_rate_of_progressive $set '.sets[0].field_rate_hz = .sets[0].frame_rate_hz'
break_it frame_rate_of_interlaced check.qvcustom.modes_tv_scaled.txt \
  '.sets[0] |= (.frame_rate_hz = .field_rate_hz | del(.field_rate_hz))'
break_it word_past_int32 $set '.sets[0].rows[0].words.htotal = 2147483648'
break_it active_past_int32 $set '.sets[0].rows[1].active = -2147483649'
break_it length_past_words $set '.sets[0].rows[0].front_porch = 4294967296'
break_it missing_part $set 'del(.sets[0].rows[0].sync)'
break_it border_of_other_row $set '.sets[0].rows[1].right_border = .sets[0].rows[1].bottom_border'
break_it words_of_other_row $set '.sets[0].rows[0].words = .sets[0].rows[1].words'
break_it unknown_row $set '.sets[0].rows[1].row = "frame"'
break_it field_rows_of_progressive $set '.sets[0].rows[1].row = "each_field"'
break_it one_row $set '.sets[0].rows |= .[:1]'
break_it even_field_alone check.qvcustom.fields.txt '.sets[0].rows |= .[:2]'
break_it each_field_and_even check.qvcustom.fields.txt '.sets[0].rows[1].row = "each_field"'
break_it interlaced_as_text $set '.sets[0].interlaced = "false"'
break_it panel_section check.qvpanel.panel_800x480.txt '.sets[0].section = "panel"'
break_it two_panels check.qvpanel.panel_800x480.txt '.sets += .sets | .timing_sets = 2'
break_it mode_without_section $set 'del(.sets[0].section)'
break_it mode_name check.qvcustom.mode_1024x768.txt '.sets[0].name = "mode_0"'
break_it unknown_clock_match check.qvcustom.mode_1024x768.txt \
  '.sets[0].standards[0].clock = "close"'
break_it rate_of_exact_clock check.qvcustom.mode_1024x768.txt \
  '.sets[0].standards[0].rate_hz = 60.004'
break_it standard_without_name check.qvcustom.mode_1024x768.txt 'del(.sets[0].standards[0].name)'
break_it line_of_binary check.qvcustom.broken_set.bin '.sets[0].findings[0].line = 31'
break_it header_in_check check.qvcustom.mode_1024x768.txt '.binary_file = "mode_1024x768.bin"'

python3 - "$source_dir/schemas" "${#dump_documents[@]}" "${#check_documents[@]}" \
  "${#broken_dumps[@]}" "${dump_documents[@]}" "${check_documents[@]}" "${broken_dumps[@]}" \
  "${broken_checks[@]}" <<'PYTHON'
import json
import sys

from jsonschema import Draft202012Validator

schemas, dumps, checks, broken_dumps = sys.argv[1], *map(int, sys.argv[2:5])
paths = sys.argv[5:]
documents = {"dump": paths[:dumps], "check": paths[dumps:dumps + checks]}
broken = {"dump": paths[dumps + checks:dumps + checks + broken_dumps],
          "check": paths[dumps + checks + broken_dumps:]}
failed = False
for kind in ("dump", "check"):
    with open(f"{schemas}/qvtools-{kind}-1.schema.json", encoding="utf-8") as f:
        schema = json.load(f)
    Draft202012Validator.check_schema(schema)
    validator = Draft202012Validator(schema)
    for path in documents[kind]:
        with open(path, encoding="utf-8") as f:
            for error in validator.iter_errors(json.load(f)):
                print(f"{path}: {error.json_path}: {error.message}", file=sys.stderr)
                failed = True
    for path in broken[kind]:
        with open(path, encoding="utf-8") as f:
            if validator.is_valid(json.load(f)):
                print(f"{path}: the {kind} schema takes it", file=sys.stderr)
                failed = True
sys.exit(1 if failed else 0)
PYTHON
