#!/bin/sh
# Runs the FITS fuzz target for a bounded time from a fresh seed corpus.
#   run-fits-fuzz.sh FUZZER SEED-WRITER WORK-DIR SECONDS
set -eu
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
fuzzer="$(abs "$1")"; seeds="$(abs "$2")"; seconds="$4"
dict="$(abs "$0")"; dict="${dict%/*}/fits.dict"
rm -rf "$3"
mkdir -p "$3/seeds" "$3/corpus" "$3/crashes"
work="$(cd "$3" && pwd)"
"$seeds" "$work/seeds"
cd "$work"
export LSAN_OPTIONS="suppressions=${dict%/*}/fits.lsan-suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# A request no allocator can serve (beyond the sanitizer's 1 TiB, e.g. the
# FITS library's table of columns for a damaged table header) fails as it
# does outside the sanitizer, and the library reports the file as damaged;
# allocations that do succeed above 256 MiB are still reported (-malloc_limit_mb).
export ASAN_OPTIONS="allocator_may_return_null=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
exec "$fuzzer" -max_total_time="$seconds" -max_len=15000 -rss_limit_mb=1024 -malloc_limit_mb=256 \
  -timeout=10 -dict="$dict" -artifact_prefix="$work/crashes/" -print_final_stats=1 \
  "$work/corpus" "$work/seeds"
