#!/usr/bin/env bash
# Builds kesmo and runs the first example script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -x build/kesmo ]; then
  cd examples && ../build/kesmo "${1:-transport.ktf}"
fi
