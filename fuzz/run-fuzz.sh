#!/usr/bin/env bash
# Runs fuzz targets of a VOSTREL_FUZZ build, each for the given seconds on a
# fresh copy of its seed corpus, and prints what each did. Fails when one
# finds a crash or a broken property; the input is kept in the artifacts
# folder, and the whole libFuzzer output in the logs folder.
#
#   fuzz/run-fuzz.sh BUILD-DIR SECONDS [TARGET...]   (default: all targets)
set -euo pipefail

build=${1:?build folder}
seconds=${2:?seconds}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(KeyParse ReadKey UnSign BlackList UserBlackList Ini CommandLine Filter Wildcard)
fi

work=$build/fuzz
seeds=$work/seeds
"$work/fuzz-seeds" "$seeds"
mkdir -p "$work/artifacts" "$work/logs"

# Inputs may grow a little past the largest a parser reads (a key is at most
# 32768 bytes, a user's black list at least 1024).
max_len() {
  case $1 in
    KeyParse | ReadKey | UnSign) echo 33000 ;;
    BlackList) echo 16384 ;;
    UserBlackList | Ini) echo 4096 ;;
    *) echo 512 ;;
  esac
}

failed=()
for t in "${targets[@]}"; do
  corpus=$work/corpus/$t
  rm -rf "$corpus"
  mkdir -p "$corpus"
  cp "$seeds/$t"/* "$corpus/"
  log=$work/logs/$t.log
  echo "== $t: ${seconds}s from $(ls "$corpus" | wc -l) seeds"
  status=0
  "$work/fuzz-$t" "$corpus" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=20 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$t-" >"$log" 2>&1 || status=$?
  # The last status line (execs, cov, ft, corpus) and the final counts.
  grep -E '^#[0-9]+' "$log" | tail -n 1 || true
  grep -E 'stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "!! $t failed (status $status), see $log"
    grep -E 'property broken|ERROR: |SUMMARY: |Test unit written' "$log" || true
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "Findings in: ${failed[*]}"
  exit 1
fi
echo "All ${#targets[@]} fuzz targets ran clean for ${seconds}s each."
