#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target for SECONDS (default 60) with a fixed seed, on its
# seed corpus and the examples, and fails on the first finding.
#   fuzz/run.sh [SECONDS] [TARGET...]
# Build first: cmake --preset fuzz && cmake --build --preset fuzz
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz/fuzz"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < "$root/fuzz/targets"

# A fuzzer that stops at a finding leaves its scratch directory behind: keep
# those in the build tree.
export TMPDIR="$root/build/fuzz/tmp"
mkdir -p "$TMPDIR"

# Corpus paths are relative to the root, as people type them.
cd "$root"
for target in "${targets[@]}"; do
  # New inputs go to a working corpus in the build tree; the seeds stay as committed.
  work="build/fuzz/corpus/$target"
  mkdir -p "$work"
  seeds=("fuzz/corpus/$target")
  case "$target" in
    *_compile) seeds+=("examples") ;;
  esac
  echo "== $target: $seconds s"
  log="$root/build/fuzz/$target.log"
  status=0
  "$build/${target}_fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$build/qv.dict" -artifact_prefix="$root/build/fuzz/${target}-" -print_final_stats=1 \
    "$work" "${seeds[@]}" > "$log" 2>&1 || status=$?
  grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::" "$log" || true
  if ! grep -qE "seed corpus: files: [1-9]" "$log"; then
    echo "fuzz target $target read no input of its corpus" >&2
    exit 1
  fi
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "fuzz target $target found a fault (exit $status); the input is in build/fuzz/" >&2
    exit 1
  fi
done
