#!/usr/bin/env bash
# Builds and runs the engine benchmarks (not part of the test command: timings need a quiet machine).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/configure.sh" release build
"$root/build/bench/engine_bench" "$@"
