#!/usr/bin/env bash
# Configures a build tree from its preset (once: a developer's changes to an existing tree's cache
# stay) and builds the preset's targets, or only the targets named after the directory.
# Usage: configure.sh <preset> <its build directory, as CMakePresets.json names it> [target...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="$1"
dir="$root/$2"
shift 2
# cmake --build and ctest find the presets in the current directory only.
cd "$root"
if [ ! -f "$dir/build.ninja" ]; then
    cmake --preset "$preset"
fi
targets=()
if [ $# -gt 0 ]; then
    targets=(--target "$@")
fi
cmake --build --preset "$preset" --parallel "$(nproc)" "${targets[@]}"
