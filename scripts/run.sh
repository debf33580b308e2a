#!/usr/bin/env bash
# Sets up the machine, builds everything, installs the LV2 and VST3 plug-ins (both editions) and the command-line
# renderer for this user (~/.lv2, ~/.vst3, ~/.local/bin) and starts the standalone app.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/configure.sh" release build

artefacts="$root/build/source/plugin/TumbaloOase_artefacts/Release"
install_bundle() {
    local bundle="$1" destination="$2"
    mkdir -p "$destination"
    rm -rf "$destination/$(basename "$bundle")"
    cp -r "$bundle" "$destination/"
    echo "Installed $destination/$(basename "$bundle")"
}
multi="$root/build/source/plugin/TumbaloOaseMulti_artefacts/Release"
install_bundle "$artefacts/LV2/Tumbalo Oase.lv2" "$HOME/.lv2"
install_bundle "$artefacts/VST3/Tumbalo Oase.vst3" "$HOME/.vst3"
install_bundle "$multi/LV2/Tumbalo Oase Multi.lv2" "$HOME/.lv2"
install_bundle "$multi/VST3/Tumbalo Oase Multi.vst3" "$HOME/.vst3"
mkdir -p "$HOME/.local/bin"
install -m 755 "$root/build/tools/render/tumbalo-render" "$HOME/.local/bin/tumbalo-render"
echo "Installed $HOME/.local/bin/tumbalo-render (tumbalo-render --help)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to open the app on (DISPLAY is not set). Under X: $artefacts/Standalone/Tumbalo Oase" >&2
    exit 1
fi
exec "$artefacts/Standalone/Tumbalo Oase"
