#!/usr/bin/env bash
# Builds and runs the benchmarks (not part of the test command: timings need a quiet machine): the
# engine's and the processor's (arguments go to both, for example --benchmark_filter=idle), then
# the built LV2's cost in the project's lilv host, beside a peer synth-drum plug-in's.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

# The peer lv2_cost measures beside ours; only here, the tests do not need it.
peer=zynaddsubfx-lv2
if ! dpkg-query -W -f='${Status}' "$peer" 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    if ! command -v apt-get >/dev/null; then
        echo "No apt-get: lv2_cost runs without its peer ($peer)" >&2
    elif ! "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$peer"; then
        echo "Installing $peer failed: lv2_cost runs without its peer" >&2
    fi
fi
"$root/scripts/configure.sh" release build
"$root/build/bench/engine_bench" "$@"
"$root/build/bench/processor_bench" "$@"
# The worst block, the room and the LV2's cost once more on each vector path the processor has.
for path in $("$root/build/bench/lv2_cost" --paths); do
    echo "== TUMBALO_SIMD=$path"
    TUMBALO_SIMD=$path "$root/build/bench/processor_bench" --benchmark_filter='fullPoolWorstBlock|room<drum' "$@"
    TUMBALO_SIMD=$path "$root/build/bench/lv2_cost"
done
