#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the main job on the built-in defaults: prints the
# bundled sample document on the default printer into a job stream file, then checks and decodes
# that stream into one PBM image per page.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
build/bin/marvo print build/share/sample.pdf -o build/sample.prn
rm -rf build/sample-pages
build/bin/marvo decode build/sample.prn --pages build/sample-pages
