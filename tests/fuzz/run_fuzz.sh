#!/bin/sh
# Runs every fuzz target of a fuzz build for FUZZ_SECONDS (60) each, from
# the seeds fuzz_seeds writes, one target per core. Whatever a target finds
# (a crash, a sanitizer's report, a run over 30 s or 2 GB) is kept as a file
# in BUILD_FOLDER/fuzz-work/findings/ and the script ends with status 1.
#
#   run_fuzz.sh BUILD_FOLDER
set -u
build=$1
bin="$build/fuzz"
work="$build/fuzz-work"
seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc 2>/dev/null || echo 1)
mkdir -p "$work/findings" "$work/tmp"
# The fuzzed programs' own files stay in the work folder.
export TMPDIR="$work/tmp" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$bin/fuzz_seeds" "$work/seeds" || { echo "fuzz_seeds failed"; exit 1; }

status=0
run_one() {
    target=$1
    mkdir -p "$work/corpus/$target"
    if "$bin/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=262144 \
        -artifact_prefix="$work/findings/$target-" "$work/corpus/$target" "$work/seeds/$target" \
        >"$work/$target.log" 2>&1; then
        echo "$target: nothing found in ${seconds} s ($(grep -c . "$work/$target.log") lines of log)"
    else
        echo "$target: FOUND something; see $work/$target.log and $work/findings/"
        return 1
    fi
}
set -- $(cd "$bin" && ls *_fuzz)
while [ $# -gt 0 ]; do
    pids=""
    i=0
    while [ $# -gt 0 ] && [ $i -lt "$jobs" ]; do
        run_one "$1" &
        pids="$pids $!"
        shift
        i=$((i + 1))
    done
    for pid in $pids; do
        wait "$pid" || status=1
    done
done
exit $status
