#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/configure.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release
"$root/build/tools/render_kit"
