#!/usr/bin/env bash
# Configures (once) and builds one build tree.
# Usage: configure.sh <build dir> [cmake arguments...] [--targets <target>...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"
shift
cmake_args=()
targets=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--targets" ]; then
        shift
        targets=("$@")
        break
    fi
    cmake_args+=("$1")
    shift
done
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "${cmake_args[@]}"
fi
target_args=()
for t in "${targets[@]}"; do
    target_args+=(--target "$t")
done
cmake --build "$dir" --parallel "$(nproc)" "${target_args[@]}"
