#!/bin/sh
# Runs a test program against a private gnome-keyring-daemon on the current session bus (start it
# inside dbus-run-session). A throw-away home keeps the user's own keyrings out of reach; the login
# collection is created and unlocked with a fixed test password, as a desktop login would.
set -eu

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelimo-keyring-XXXXXX")
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

printf '%s' 'pelimo-test-password' | gnome-keyring-daemon --foreground --unlock --components=secrets \
    >"$scratch/keyring.log" 2>&1 &
keyring=$!
cleanup() {
    kill "$keyring" 2>/dev/null || true
    wait "$keyring" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# Wait (up to 10 s) until the daemon owns the Secret Service name, so the test never starts one
# of its own through D-Bus activation.
"$(dirname "$0")/../../support/wait-for-bus-name.sh" org.freedesktop.secrets 10 gnome-keyring-daemon \
    "$scratch/keyring.log"

status=0
"$@" || status=$?
exit "$status"
