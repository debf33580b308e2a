#!/usr/bin/env bash
# Plays a MIDI file through the built plug-in in Ardour, headless, and exports the session.
# Usage: ardour_roundtrip.sh lv2|vst3 BUNDLE PLUGIN MIDIFILE BEATS SAMPLES OUTDIR [PRESET...]
# Writes OUTDIR/export.wav (32-bit float, the session range from the master bus) and
# OUTDIR/report.txt (what Ardour saw: "parameters N", "preset NAME" lines).
# With TUMBALO_NOTE_NAME_PROBE naming the built probe, OUTDIR/note-names.txt holds the note names
# Ardour filed for the plug-in (see ArdourNoteNameProbe.cpp).
# With TUMBALO_STATE_FILE set (LV2 only), the session's plug-in state becomes that file's text, as
# the plug-in's state string: the export then plays a saved state.
set -euo pipefail
format="$1" bundle="$2" plugin="$3" midi="$4" beats="$5" samples="$6" out="$7"
shift 7 # the preset names to look for
here="$(cd "$(dirname "$0")" && pwd)"

# Ardour keeps its settings, caches and plug-in lists in the home folder: each run gets its own,
# with the bundle on Ardour's usual search path, and leaves nothing behind.
home="$out/home"
rm -rf "$home"
mkdir -p "$home/.lv2" "$home/.vst3"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
ln -s "$bundle" "$home/.$format/"
# Ardour connects every output of a track to the master bus, the Multi edition's pad outputs too,
# when it makes and when it loads a session: here only the main pair goes there (the session script).
mkdir -p "$home/.config/ardour7"
cat > "$home/.config/ardour7/config" <<'EOF2'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour><Config><Option name="output-auto-connect" value=""/></Config></Ardour>
EOF2

if [ "$format" = vst3 ]; then
    # Ardour's Lua reads its VST3 cache only; its scanner writes it.
    scanner="$(dpkg -L ardour | grep '/ardour-vst3-scanner$')"
    LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f "$home/.vst3/$(basename "$bundle")" > "$out/scan.log" 2>&1
fi

# Making the track aborts about one run in ten ("Port already exists"): again in a fresh folder.
for attempt in 1 2 3; do
    session="$out/session$attempt"
    rm -rf "$session"
    rm -f "$out/note-names.txt"
    if LD_PRELOAD="${TUMBALO_NOTE_NAME_PROBE:-}" TUMBALO_NOTE_NAMES="$out/note-names.txt" \
        timeout 300 ardour7-lua "$here/ardour_session.lua" "$session" drums "$format" "$plugin" "$midi" "$beats" "$samples" "$@" \
        > "$out/session$attempt.log" 2>&1; then
        break
    fi
    [ "$attempt" = 3 ] && { cat "$out/session$attempt.log" >&2; exit 1; }
done
grep -E '^(parameters|preset) ' "$out/session$attempt.log" > "$out/report.txt"

if [ -n "${TUMBALO_STATE_FILE:-}" ]; then
    states="$(find "$session/plugins" -name state.ttl)"
    [ -n "$states" ] || { echo "no saved plug-in state in $session" >&2; exit 1; }
    # shellcheck disable=SC2086 # one path per line, none with spaces
    perl -0pi -e 'BEGIN { local $/; open(my $f, "<", $ENV{TUMBALO_STATE_FILE}) or die; $s = <$f>; $s =~ s/\s+$//; }
                  s/(:StateString>\s+")[^"]*"/$1$s"/g or die "no state string\n"' $states
fi

# The export takes seconds; once in a while it stalls after "Writing" until killed: again, once.
for attempt in 1 2; do
    if timeout 120 ardour7-export -b float -o "$out/export.wav" "$session" drums > "$out/export$attempt.log" 2>&1; then
        break
    fi
    [ "$attempt" = 2 ] && { cat "$out/export1.log" "$out/export2.log" >&2; exit 1; }
done
