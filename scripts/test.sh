#!/usr/bin/env bash
# Sets up the machine, builds every test (and the benchmarks) and runs all tests: once in an
# optimised build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh"

"$root/scripts/configure.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

# JUCE 7.0.5 passes null to memcpy with a length of 0 (MemoryBlock), which the nonnull-attribute
# check flags; that one check is left out.
sanitize="-fsanitize=address,undefined -fno-sanitize=nonnull-attribute -fno-sanitize-recover=all -fno-omit-frame-pointer"
# The allocation test replaces malloc, which the sanitizers own here. JUCE's assertions and leak
# detector are live in this tree.
"$root/scripts/configure.sh" "$root/build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTUMBALO_BUILD_BENCH=OFF -DTUMBALO_ALLOCATION_TESTS=OFF -DTUMBALO_JUCE_CHECKS=ON -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_C_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs"
