#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times both tools, compile and dump, against `wc -w` on the same text, and
# prints a Markdown table: median wall time of paired runs (tool, wc, tool,
# wc, ...), MB/s, the ratio to wc -w, the user and system time of both
# sides and their ratio, the tool's minor page faults, peak RSS, and the
# scaling from the second size to the third. A second table pairs the
# --json dump of each binary with its text dump (json, text, json, ...):
# their medians, the ratio, and the peak RSS of both.
#   bench/run.sh [BUILD_DIR] [MB...]      default: build/default 1 10 100
# Build first: cmake --preset default && cmake --build --preset default
# Timings taken beside other work are not figures: the script prints the
# number of cores and the load average, and writes no table (exit status 3)
# when anything else ran before or during the run. BENCH_SMOKE=1 runs it
# whatever the load, to check that it works; its table then says so.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/default}" && pwd)"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 100)
runs="${RUNS:-11}"
work="$root/build/bench"
mkdir -p "$work"
cd "$work"

# One run of "$@", output discarded: "wall_ms user_ms sys_ms minor_faults".
timed() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -o times.tmp -f '%U %S %R' "$@" > /dev/null 2>&1
  end=$(date +%s%N)
  read -r user sys faults < <(tail -n 1 times.tmp)
  awk -v w="$(((end - start) / 1000))" -v u="$user" -v s="$sys" -v f="$faults" \
    'BEGIN { printf "%d %d %d %d\n", w, u * 1e6, s * 1e6, f }'
}

# The median of the numbers on standard input, divided by $1 (default 1000:
# microseconds to milliseconds).
median() { sort -n | awk -v d="${1:-1000}" '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] / d }'; }

# Prints the medians of paired runs of "$@" and of the command in the array
# `against` (tool, other, tool, other...): "tool_wall tool_user tool_sys
# tool_faults other_wall other_user other_sys pair_ratio", times in
# milliseconds; pair_ratio is the median of the pairs' tool_wall /
# other_wall, which holds when the machine's speed drifts during the run.
paired() {
  local tool=() other=() ratios=() one two
  for _ in $(seq "$runs"); do
    one="$(timed "$@")"
    two="$(timed "${against[@]}")"
    tool+=("$one")
    other+=("$two")
    ratios+=("$(awk -v a="${one%% *}" -v b="${two%% *}" 'BEGIN { printf "%.4f\n", a / b }')")
  done
  local column figures=()
  for column in 1 2 3; do
    figures+=("$(printf '%s\n' "${tool[@]}" | cut -d ' ' -f "$column" | median)")
  done
  figures+=("$(printf '%s\n' "${tool[@]}" | cut -d ' ' -f 4 | median 1)")
  for column in 1 2 3; do
    figures+=("$(printf '%s\n' "${other[@]}" | cut -d ' ' -f "$column" | median)")
  done
  figures+=("$(printf '%s\n' "${ratios[@]}" | median 1)")
  echo "${figures[@]}"
}

peak_rss_kb() { /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -n 1; }

cores=$(nproc)
load() { cut -d ' ' -f 1 /proc/loadavg; }
# True when the one-minute load average is at least $1.
load_at_least() { awk -v l="$(load)" -v limit="$1" 'BEGIN { exit !(l >= limit) }'; }

# Nothing else may run at the start: a quiet machine has a load near 0.
if [ -z "${BENCH_SMOKE:-}" ] && load_at_least 0.5; then
  echo "The machine is busy (load average $(load) on $cores cores): no figures taken." \
       "Run again when nothing else runs." >&2
  exit 3
fi
start_load=$(load)

# Prints the tables.
measure() {
  declare -A ms
  local json_rows=()
  echo "| tool | direction | input MB | median ms | text MB/s | / wc -w | user + sys ms | wc -w user + sys ms | CPU / wc -w | page faults | peak RSS MB | RSS / input | RSS - input MB |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  for mb in "${sizes[@]}"; do
    [ -f "mode_${mb}mb.txt" ] || "$build/bench/make_inputs" . "$mb"
    for kind in mode panel; do
      tool="$build/qvcustom"
      [ "$kind" = panel ] && tool="$build/qvpanel"
      text="${kind}_${mb}mb.txt"
      binary="${kind}_${mb}mb.bin"
      "$tool" "$text" > /dev/null
      "$tool" "$binary" > "${kind}_${mb}mb.dump.txt" 2> /dev/null
      for direction in compile dump; do
        input="$text"
        measured="$text"
        if [ "$direction" = dump ]; then
          input="$binary"
          measured="${kind}_${mb}mb.dump.txt"
        fi
        against=(wc -w "$measured")
        read -r tool_ms tool_user tool_sys faults wc_ms wc_user wc_sys _ < \
          <(paired "$tool" "$input")
        bytes=$(stat -c %s "$input")
        text_bytes=$(stat -c %s "$measured")
        rss_kb=$(peak_rss_kb "$tool" "$input")
        ms["$kind $direction $mb"]="$tool_ms"
        awk -v k="$(basename "$tool")" -v d="$direction" -v mb="$mb" -v t="$tool_ms" -v w="$wc_ms" \
            -v tu="$tool_user" -v ts="$tool_sys" -v wu="$wc_user" -v ws="$wc_sys" -v f="$faults" \
            -v tb="$text_bytes" -v b="$bytes" -v r="$rss_kb" 'BEGIN {
          cpu = tu + ts; wcpu = wu + ws
          printf "| %s | %s | %.1f | %.1f | %.0f | %.2f | %.0f + %.0f | %.0f + %.0f | %s | %d | %.1f | %.2f | %.1f |\n",
                 k, d, b / 1048576, t, tb / 1048576 / (t / 1000), t / w, tu, ts, wu, ws,
                 (wcpu > 0 ? sprintf("%.2f", cpu / wcpu) : "-"), f, r / 1024, r * 1024 / b,
                 (r * 1024 - b) / 1048576 }'
      done
      # The --json dump of the binary against its text dump.
      "$tool" --json "$binary" > "${kind}_${mb}mb.dump.json" 2> /dev/null
      against=("$tool" "$binary")
      read -r json_ms json_user json_sys _ dump_ms dump_user dump_sys pair_ratio < \
        <(paired "$tool" --json "$binary")
      json_rss_kb=$(peak_rss_kb "$tool" --json "$binary")
      dump_rss_kb=$(peak_rss_kb "$tool" "$binary")
      ms["$kind json $mb"]="$json_ms"
      json_rows+=("$(awk -v k="$(basename "$tool")" -v b="$(stat -c %s "$binary")" \
          -v jb="$(stat -c %s "${kind}_${mb}mb.dump.json")" -v j="$json_ms" -v t="$dump_ms" \
          -v p="$pair_ratio" -v ju="$json_user" -v js="$json_sys" -v tu="$dump_user" \
          -v ts="$dump_sys" -v jr="$json_rss_kb" -v tr="$dump_rss_kb" 'BEGIN {
        printf "| %s | %.2f | %.2f | %.1f | %.1f | %.2f | %.2f | %.0f + %.0f | %.0f + %.0f | %.1f | %.1f |",
               k, b / 1048576, jb / 1048576, j, t, j / t, p, ju, js, tu, ts, jr / 1024, tr / 1024 }')")
    done
  done

  echo
  echo "| tool | binary MB | --json MB | --json median ms | text dump median ms | --json / text | median of the pairs' ratios | --json user + sys ms | text dump user + sys ms | --json peak RSS MB | text dump peak RSS MB |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  printf '%s\n' "${json_rows[@]}"

  if [ ${#sizes[@]} -ge 2 ]; then
    small="${sizes[-2]}"
    large="${sizes[-1]}"
    echo
    echo "| tool | direction | t(${large} MB) / t(${small} MB) |"
    echo "|---|---|---|"
    for kind in mode panel; do
      for direction in compile dump json; do
        awk -v k="$kind" -v d="$direction" -v a="${ms["$kind $direction $large"]}" \
            -v b="${ms["$kind $direction $small"]}" 'BEGIN { printf "| %s | %s | %.1f |\n", k, d, a / b }'
      done
    done
  fi

  # Start-up: a dump of the smallest file there is, against a program that
  # does nothing.
  printf 'QVXP_BIN\0\0\0\0' > empty.bin
  start=$(date +%s%N)
  for _ in $(seq 200); do "$build/qvcustom" empty.bin > /dev/null 2>&1; done
  tool_ns=$(($(date +%s%N) - start))
  start=$(date +%s%N)
  for _ in $(seq 200); do /bin/true; done
  true_ns=$(($(date +%s%N) - start))
  echo
  awk -v t="$tool_ns" -v u="$true_ns" 'BEGIN {
    printf "start-up: qvcustom on a 12-byte file %.2f ms, /bin/true %.2f ms, ratio %.2f\n",
           t / 200e6, u / 200e6, t / u }'
}

measure > table.tmp
# The run itself keeps one core busy: more than that came from elsewhere.
if [ -z "${BENCH_SMOKE:-}" ] && load_at_least 1.5; then
  rm -f table.tmp
  echo "The machine grew busy during the run (load average $(load) on $cores cores): no figures" \
       "taken. Run again when nothing else runs." >&2
  exit 3
fi
echo "machine: $cores cores; load average $start_load at the start, $(load) at the end${BENCH_SMOKE:+; a smoke run, whatever the load: not figures}"
echo
rm -f times.tmp
mv table.tmp table.md
cat table.md
