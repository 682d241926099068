#!/usr/bin/env bash
# Each layer of src/ includes only itself and the layers below it; only the
# composition root (src/app) sees every window.
set -euo pipefail
src=${1:-$(dirname "${BASH_SOURCE[0]}")/../src}
layers=(platform shell projects forms validation reports copypaste exchange tools app)
rank() { local i; for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done; echo -1; }
status=0
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  own=$(rank "$layer")
  [ "$own" -ge 0 ] || { echo "unknown layer: src/$layer"; status=1; continue; }
  while IFS= read -r hit; do
    file=${hit%%:*}
    target=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"${hit#*:}")
    other=$(rank "$target")
    if [ "$other" -gt "$own" ]; then
      echo "${file#"$src"/} includes a higher layer: ${hit#*:}"
      status=1
    fi
  done < <(grep -rHE '^#include "[a-z]+/' "$dir" || true)
done
exit $status
