#!/usr/bin/env bash
# A bounded fuzz run (about 60 seconds) of the whole conversion in the
# sanitizer build, seeded from the Molden files of the tests. Any crash,
# sanitizer report, leak or timeout fails CI; the input is printed so that it
# can become a regression fixture (tests/fixtures/regress).
set -euo pipefail
cd "$(dirname "$0")/../.."
fuzzer=build-asan/fuzz/quorel_fuzz
[ -x "$fuzzer" ] || { echo "missing $fuzzer (10-sanitize.sh builds it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds" "$work/corpus" "$work/art"
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  cp "$f" "$work/seeds/$n.molden"
done < <(find tests/fixtures tests/cases examples -type f -name '*.mol*' -size -64k -print0 2>/dev/null)
echo "fuzzing for ${QUOREL_FUZZ_SECONDS:-60} s from $n seeds"
status=0
"$fuzzer" -max_total_time="${QUOREL_FUZZ_SECONDS:-60}" -max_len=16384 -timeout=10 \
  -rss_limit_mb=2048 -dict=fuzz/molden.dict -print_final_stats=1 \
  -artifact_prefix="$work/art/" "$work/corpus" "$work/seeds" > "$work/log" 2>&1 || status=$?
grep -v "# Uses:" "$work/log" | tail -n 25
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/art")" ]; then
  echo "the fuzzer failed (status $status); inputs found:" >&2
  for a in "$work"/art/*; do
    [ -e "$a" ] || continue
    echo "== $(basename "$a")" >&2
    od -An -c "$a" | head -n 40 >&2
  done
  exit 1
fi
