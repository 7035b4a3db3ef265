#!/usr/bin/env bash
# Installs what is missing, builds Tavrix3D and starts it on the bundled demo data set.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tavrix3d

DEMO="$ROOT/examples/demo"
if [ ! -f "$DEMO/demo.txt" ]; then
  echo "No demo data set yet: $DEMO/demo.txt is missing." >&2
  exit 1
fi

if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<MSG
No display found (DISPLAY is not set). To run without a screen, start a virtual one:
  Xvfb :99 -screen 0 1600x1000x24 -noreset & export DISPLAY=:99
and run this script again (take pictures with the program's own "Save Image" or key s).
MSG
  exit 1
fi

# The program reads and writes its files in the working directory: run it in a
# scratch copy so the bundled data set stays as shipped.
RUN_DIR="${TAVRIX_DEMO_DIR:-$ROOT/build/demo-run}"
mkdir -p "$RUN_DIR"
cp -r "$DEMO"/. "$RUN_DIR"/
cd "$RUN_DIR"
echo "Starting Tavrix3D in $RUN_DIR with configuration demo.txt"
printf 'demo.txt\n' | "$ROOT/build/tavrix3d"
