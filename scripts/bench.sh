#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test command: timings need a quiet machine): the
# engine's and the processor's (arguments go to both, for example --benchmark_filter=idle), then
# the built LV2's cost in the project's lilv host.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/configure.sh" release build
"$root/build/bench/engine_bench" "$@"
"$root/build/bench/processor_bench" "$@"
"$root/build/bench/lv2_cost"
