#!/usr/bin/env bash
# Runs a test program against a real notification server: dunst on a headless X server, on the
# private session bus of run-isolated.sh --bus. dunst keeps every notification until it is closed,
# so the test decides when one goes.
set -euo pipefail

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelimo-dunst.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# A display of our own: Xvfb picks a free number and writes it to fd 3.
exec 3>"$scratch/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"

mkdir -p "$scratch/config"
cat >"$scratch/config/dunstrc" <<'CONF'
[global]
    timeout = 0
    idle_threshold = 0
    show_indicators = no
[urgency_low]
    timeout = 0
[urgency_normal]
    timeout = 0
[urgency_critical]
    timeout = 0
CONF
dunst -config "$scratch/config/dunstrc" >"$scratch/dunst.log" 2>&1 &
pids+=($!)

"$(dirname "$0")/../../support/wait-for-bus-name.sh" org.freedesktop.Notifications 30 dunst \
    "$scratch/dunst.log" "$scratch/xvfb.log"

status=0
"$@" || status=$?
exit "$status"
