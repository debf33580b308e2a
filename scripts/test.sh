#!/usr/bin/env bash
# Sets up the machine, checks the formatting, builds every test (and the benchmarks) and runs all tests:
#  1. an optimised build with everything, the plug-in formats and their hosts included;
#  2. AddressSanitizer and UndefinedBehaviorSanitizer over the engine, processor, editor and
#     validation tests, with JUCE's assertions and leak detector live;
#  3. ThreadSanitizer over the thread races;
#  4. the libFuzzer targets (clang, with ASan and UBSan), each for a bounded time;
#  5. the sound engine alone without JUCE and without the AVX2 kernels, as any other target builds it.
# Each tree's options, targets and test settings are the preset of the same name in CMakePresets.json.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh"
# Before anything builds: it takes a second.
"$root/scripts/format.sh"

# Builds a tree (see configure.sh) and runs its tests. Usage: check <preset> <build dir> [ctest arguments...]
check() {
    local preset="$1" dir="$2"
    shift 2
    "$root/scripts/configure.sh" "$preset" "$dir"
    (cd "$root" && ctest --preset "$preset" "$@")
}

# The presets run two tests at a time; here as many as there are cores.
check release build --parallel "$jobs"

# Trees with sanitizers build only the shared code and the tests; the formats are checked above.
# (The hosted VST3 can run here too, see the README; building it adds ~15 minutes to a fresh run.)
# JUCE 7.0.5 passes null to memcpy with a length of 0 (MemoryBlock), which the nonnull-attribute
# check flags; that one check is left out. The allocation test replaces malloc, which the
# sanitizers own, so it runs in the first tree only.
check asan build-sanitize --parallel "$jobs"
check tsan build-tsan
check fuzz build-fuzz
check portable build-portable
