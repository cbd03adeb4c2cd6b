# Shell helpers for scripts that run the built programs in a private root folder.
# shellcheck shell=bash

# new_test_root BUILD_DIR: makes a fresh MARVO_ROOT (removed when the script exits) with the
# printer's resource library installed where the settings pages load it, and exports it.
new_test_root() {
  local build=$1
  MARVO_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/marvo-root-XXXXXX")
  export MARVO_ROOT
  # Nobody is logged on for a test: adding a printer never starts a relay in the machine's own
  # desktop session.
  export MARVO_DESKTOP_USER=none
  trap 'rm -rf "$MARVO_ROOT"' EXIT
  # The printer-driver directory's "3" folder (platform/known_folders.cpp).
  local drivers="$MARVO_ROOT/Windows/System32/spool/drivers/x64/3"
  mkdir -p "$drivers"
  cp "$build/lib/libMarvorc.so" "$drivers/"
}

# Quiet GTK under a bare X server: no accessibility bus, no portals.
export GTK_A11Y=none NO_AT_BRIDGE=1 GDK_BACKEND=x11
