#!/bin/sh
# The guard over this tree: includes, and the link graph of the build. The test
# command writes the graph when it configures; without it (a tree configured by
# hand) a scratch configure writes one.
set -e
src="$1"; build="$2"
graph="$build/graph/palvor.dot"
if [ ! -s "$graph" ]; then
  scratch="$build/graph/scratch"
  rm -rf "$scratch"
  cmake -S "$src" -B "$scratch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
        --graphviz="$graph" >/dev/null
fi
exec "${PYTHON:-python3}" "$src/tools/check_layers.py" "$src" --graph "$graph"
