#!/bin/sh
# Waits until NAME has an owner on the session bus (the daemon a test wrapper started has come up),
# for at most SECONDS. If it has none by then, says which PROGRAM did not start, shows its logs and
# fails.
#
#   wait-for-bus-name.sh NAME SECONDS PROGRAM LOG...
set -eu
name=$1
seconds=$2
program=$3
shift 3

i=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner "string:$name" 2>/dev/null | grep -q 'boolean true'; do
    i=$((i + 1))
    if [ "$i" -ge $((seconds * 10)) ]; then
        echo "$program did not start:" >&2
        cat "$@" >&2
        exit 1
    fi
    sleep 0.1
done
