#!/usr/bin/env bash
# Each layer of src/ includes only itself and the layers below it; only the
# composition root (src/app) sees every window.
set -euo pipefail
src=${1:-$(dirname "${BASH_SOURCE[0]}")/../src}
layers="platform shell projects forms validation reports copypaste exchange tools app"
# One pass over every include line: a process per line made this take a
# minute on a loaded machine.
grep -rHE '^#include "[a-z]+/' "$src" \
  | awk -v src="$src/" -v layers="$layers" '
      BEGIN { n = split(layers, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
      {
        file = $0; sub(/:.*/, "", file)
        rel = substr(file, length(src) + 1)
        if (index(rel, "/") == 0) next   # src/main.cpp stands above every layer
        own = rel; sub(/\/.*/, "", own)
        target = $0; sub(/^[^:]*:#include "/, "", target); sub(/\/.*/, "", target)
        if (!(own in rank)) { unknown[own] = 1; next }
        if ((target in rank) && rank[target] > rank[own]) {
          line = $0; sub(/^[^:]*:/, "", line)
          print rel " includes a higher layer: " line; bad = 1
        }
      }
      END {
        for (u in unknown) { print "unknown layer: src/" u; bad = 1 }
        exit bad
      }'
