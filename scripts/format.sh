#!/usr/bin/env bash
# Checks that our own C++ sources follow .clang-format; with --fix, formats them in place.
# Usage: format.sh [--fix]
# Only tracked files count, so build trees, test data and fuzz seeds are never touched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

fix=0
case "${1:-}" in
    "") ;;
    --fix) fix=1 ;;
    *) echo "Usage: $0 [--fix]" >&2; exit 2 ;;
esac

if ! command -v clang-format >/dev/null; then
    echo "clang-format is missing: run scripts/setup.sh" >&2
    exit 2
fi
# The style is tuned to clang-format 14 (Debian 12); others lay some code out differently.
version="$(clang-format --version | sed -n 's/.*version \([0-9]*\).*/\1/p')"
if [ "$version" != 14 ]; then
    echo "warning: clang-format $version, the style is checked with 14" >&2
fi

mapfile -t files < <(git ls-files -- \
    'source/*.h' 'source/*.cpp' 'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' 'tools/*.h' 'tools/*.cpp' \
    ':(exclude)tests/data' ':(exclude)tests/fuzz/corpus')
if [ ${#files[@]} -eq 0 ]; then
    echo "No sources found (is $root a git checkout?)" >&2
    exit 2
fi

if [ "$fix" = 1 ]; then
    clang-format -i "${files[@]}"
    exit 0
fi

# One run over all files; each violation is reported as "file:line:col: error: ...".
if report="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)"; then
    exit 0
fi
differing="$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort | uniq -c)"
if [ -z "$differing" ]; then
    # Not a formatting difference (e.g. a broken .clang-format): show clang-format's own words.
    printf '%s\n' "$report" >&2
    exit 2
fi
echo "Not formatted as .clang-format says (places per file):" >&2
printf '%s\n' "$differing" >&2
echo "To fix: run scripts/format.sh --fix" >&2
exit 1
