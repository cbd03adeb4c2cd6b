#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the main job on the built-in defaults: prints the
# bundled sample document on the default printer "Olvane Marvo", whose port is the printer
# simulator; the simulator writes each printed page as a PBM image (its folder is named at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
build/bin/marvo print build/share/sample.pdf
