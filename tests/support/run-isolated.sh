#!/usr/bin/env bash
# Runs one test program in surroundings of its own, whatever the machine or the desktop session it
# is started from: a fresh HOME and XDG folders, no display, no keyring, and no session bus — or,
# with --bus, a private session bus whose activatable services come only from the folder named in
# PELIMO_TEST_DBUS_SERVICES (empty at first), so "no server", "our fake server" and "a real server"
# are each what the test sets up, never what the machine has installed.
#
#   run-isolated.sh [--bus] program [arguments...]
set -euo pipefail

bus=0
if [ "${1:-}" = "--bus" ]; then
    bus=1
    shift
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/pelimo-test.XXXXXX")
cleanup() { rm -rf "$root"; }
trap cleanup EXIT INT TERM

mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime" "$root/services"
chmod 700 "$root/runtime"
export HOME="$root/home"
export XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime"
export PELIMO_TEST_DBUS_SERVICES="$root/services"
# Nothing of a desktop session reaches the test.
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP
unset DESKTOP_SESSION GNOME_KEYRING_CONTROL SSH_AUTH_SOCK XDG_CONFIG_DIRS
export DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-session-bus"

status=0
if [ "$bus" -eq 1 ]; then
    sed "s|@FOLDER@|$root|g" "$(dirname "$0")/private-session-bus.conf" >"$root/session.conf"
    dbus-run-session --config-file="$root/session.conf" -- "$@" || status=$?
else
    "$@" || status=$?
fi
exit "$status"
