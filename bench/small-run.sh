#!/usr/bin/env bash
# Runs one benchmark at a small size, as a test: a benchmark that no longer
# runs measures nothing. It gets a temporary folder of its own (and a home
# folder inside it, where the settings store would land by default; caches,
# such as the font library's, go to a folder beside it); it fails when the
# benchmark fails, when it changed the build's installation files, or when
# it wrote into that home folder.
#
#   small-run.sh INSTALL_SYSTEM_DIR BENCHMARK [ARGUMENTS...]
set -euo pipefail
system_dir=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/bench-small-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p -m 700 "$work/tmp" "$work/home" "$work/cache"

fingerprint() { (cd "$system_dir" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(fingerprint)

status=0
env TMPDIR="$work/tmp" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/cache" \
    XDG_RUNTIME_DIR="$work/tmp" QT_QPA_PLATFORM=offscreen "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "$(basename "$1") ended with status $status" >&2
    exit "$status"
fi

if [ "$(fingerprint)" != "$before" ]; then
    echo "$(basename "$1") changed the installation files in $system_dir:" >&2
    diff <(echo "$before") <(fingerprint) >&2 || true
    exit 1
fi
written=$(cd "$work/home" && find . -mindepth 1 -not -type d)
if [ -n "$written" ]; then
    echo "$(basename "$1") wrote outside its temporary folder (into the home folder):" >&2
    echo "$written" >&2
    exit 1
fi
