#!/usr/bin/env bash
# Installs everything a fresh Debian 12 machine needs to build, test and benchmark the project.
# Idempotent and non-interactive; needs root (or sudo) for apt-get.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    clang libclang-rt-14-dev             # sanitizer runtime for the ASan/UBSan test tree
    clang-format                         # scripts/format.sh, run first by the test command
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev                   # kit and pad files (JSON)
    juce-modules-source juce-modules-source-data   # brings the X11, ALSA, font and image -dev packages
    lilv-utils lv2-dev sordi serdi liblilv-dev     # LV2 validation and the offline LV2 test host
    libsndfile1-dev                      # a second WAV reader: exported samples checked outside the framework
    xvfb xauth imagemagick                         # the standalone app on a real X server, screenshots
    fonts-dejavu-core fontconfig-config  # JUCE needs a font it can find, even headless
    ardour                               # a real DAW for the outside-in test, run headless
    musescore3 python3                   # its SFZ sampler plays exported kits in the host tests (a Python script)
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
