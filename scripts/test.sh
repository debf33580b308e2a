#!/usr/bin/env bash
# Sets up the machine, builds every test (and the benchmarks) and runs all tests:
#  1. an optimised build with everything, the plug-in formats and their hosts included;
#  2. AddressSanitizer and UndefinedBehaviorSanitizer over the engine, processor, editor and
#     validation tests, with JUCE's assertions and leak detector live;
#  3. ThreadSanitizer over the thread races;
#  4. the libFuzzer targets (clang, with ASan and UBSan), each for a bounded time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/setup.sh"

"$root/scripts/configure.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

# Trees with sanitizers build only the shared code and the tests; the formats are checked above.
# (The hosted VST3 can run here too, see the README; building it adds ~15 minutes to a fresh run.)
checked=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUMBALO_BUILD_BENCH=OFF -DTUMBALO_HOST_TESTS=OFF
         -DTUMBALO_ALLOCATION_TESTS=OFF -DTUMBALO_JUCE_CHECKS=ON)

# JUCE 7.0.5 passes null to memcpy with a length of 0 (MemoryBlock), which the nonnull-attribute
# check flags; that one check is left out. The allocation test replaces malloc, which the
# sanitizers own, so it runs in the first tree only.
sanitize="-fsanitize=address,undefined -fno-sanitize=nonnull-attribute -fno-sanitize-recover=all -fno-omit-frame-pointer"
"$root/scripts/configure.sh" "$root/build-sanitize" "${checked[@]}" \
    -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_C_FLAGS="$sanitize" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    --targets dsp_tests plugin_tests gui_tests validation_tests race_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-sanitize" --output-on-failure --parallel "$jobs"

"$root/scripts/configure.sh" "$root/build-tsan" "${checked[@]}" \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_C_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
    --targets race_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir "$root/build-tsan" --output-on-failure -R '^Races\.'

fuzz="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=nonnull-attribute -fno-sanitize-recover=all -fno-omit-frame-pointer"
"$root/scripts/configure.sh" "$root/build-fuzz" "${checked[@]}" -DTUMBALO_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$fuzz" -DCMAKE_C_FLAGS="$fuzz" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" --targets fuzz_state fuzz_stream
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$root/build-fuzz" --output-on-failure -R '^fuzz_'
