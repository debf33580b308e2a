#!/usr/bin/env bash
# Builds and runs the engine and processor benchmarks (not part of the test command: timings need a
# quiet machine). Arguments go to both, for example --benchmark_filter=idle.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/configure.sh" release build
"$root/build/bench/engine_bench" "$@"
"$root/build/bench/processor_bench" "$@"
