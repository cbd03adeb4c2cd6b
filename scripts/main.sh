#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the main job on the built-in defaults.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
build/bin/marvo settings defaults -o build/defaults.rec
build/bin/marvo settings show build/defaults.rec
