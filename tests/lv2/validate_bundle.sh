#!/usr/bin/env bash
# Runs lv2_validate on a built bundle (either edition) and fails on any error beyond those JUCE's own Turtle
# writer always produces. Usage: validate_bundle.sh <bundle folder>
set -euo pipefail
bundle="$1"

# lv2_validate splits its arguments on spaces, and the bundle's name has one: validate a copy.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$bundle" "$work/plugin.lv2"
cd "$work"
report="$(lv2_validate plugin.lv2/*.ttl 2>&1 || true)"

# Each error as "message | offending property".
found="$(printf '%s\n' "$report" | awk '
    /^error: / { message = substr($0, 8); line = 0; next }
    message != "" { line++; gsub(/^[ \t]+/, ""); if (line == 2) { print message " | " $0; message = "" } }
' | sed -E 's#<[^>]*tumbalo-oase(-multi)?:([A-Za-z]+)>#:\2#; s#[^ ]*tumbalo-oase(-multi)?:([A-Za-z]+)$#:\2#' | sort | uniq -c | sed -E 's/^ +//')"

# What JUCE 7.0.5 writes for this plug-in, by kind: doap properties on the plug-in (and the
# homepage our build step adds beside them, as plug-ins commonly name it), the UI's
# options interface listed as a feature and noUserResize as extension data, an undefined :Program property per program (5 kits), and
# port-only properties on parameters: a group on each of the 432 pad parameters and an
# enumeration property on each of the 61 choice parameters.
expected="1 Subject not in domain <http://usefulinc.com/ns/doap#Project> | http://usefulinc.com/ns/doap#homepage
1 Subject not in domain <http://usefulinc.com/ns/doap#Project> | http://usefulinc.com/ns/doap#maintainer
1 Subject not in domain <http://usefulinc.com/ns/doap#Project> | http://usefulinc.com/ns/doap#release
5 Property :Program has no label | :Program
5 Use of undefined property | :Program
1 Object not in range <http://lv2plug.in/ns/lv2core#Feature> | :UI
1 Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData> | :UI
432 Subject not in domain <http://lv2plug.in/ns/lv2core#Port> | http://lv2plug.in/ns/ext/port-groups#group
61 Subject not in domain <http://lv2plug.in/ns/lv2core#Port> | http://lv2plug.in/ns/lv2core#portProperty"

if [ "$(printf '%s\n' "$found" | sort)" != "$(printf '%s\n' "$expected" | sort)" ]; then
    echo "lv2_validate reports other errors than JUCE's known ones."
    echo "--- expected"; printf '%s\n' "$expected" | sort
    echo "--- found"; printf '%s\n' "$found" | sort
    exit 1
fi
printf '%s\n' "$report" | tail -1
echo "Only JUCE's known Turtle errors."
