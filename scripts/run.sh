#!/usr/bin/env bash
# Sets up the machine, builds the plug-ins, the app and the renderer (no tests), installs the LV2
# and VST3 plug-ins (both editions) and the command-line renderer for this user (~/.lv2, ~/.vst3,
# ~/.local/bin) and starts the standalone app.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# Only what is installed and started: the tests build with the test command.
"$root/scripts/configure.sh" release build \
    TumbaloOase_Standalone TumbaloOase_LV2 TumbaloOase_VST3 TumbaloOaseMulti_LV2 TumbaloOaseMulti_VST3 tumbalo-render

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
# A login adds ~/.local/bin to the PATH only if it existed then; a root shell never has it.
case ":$PATH:" in
*":$HOME/.local/bin:"*) ;;
*)
    echo "$HOME/.local/bin is not on your PATH, so the shell will not find tumbalo-render by name yet."
    echo "Run it as $HOME/.local/bin/tumbalo-render, or add the folder for this and every new shell:"
    echo "    echo 'export PATH=\"\$HOME/.local/bin:\$PATH\"' >> ~/.bashrc && export PATH=\"\$HOME/.local/bin:\$PATH\""
    ;;
esac

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display to open the app on (DISPLAY is not set). Under X: $artefacts/Standalone/Tumbalo Oase" >&2
    exit 1
fi
exec "$artefacts/Standalone/Tumbalo Oase"
