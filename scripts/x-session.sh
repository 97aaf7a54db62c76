#!/bin/sh
# Runs a command in a private X session: Xvfb with a window manager
# (openbox), as a user's desktop has one. x-session.sh [-s WxH] COMMAND...
#
# The command runs with DISPLAY set and QT_QPA_PLATFORM=xcb; its exit code
# is this script's. Without Xvfb or openbox it says so and exits with 77
# (scripts/install-deps.sh installs both).
set -u
SIZE=1280x900
if [ "${1:-}" = "-s" ]; then
    SIZE="$2"
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: x-session.sh [-s WxH] COMMAND..." >&2
    exit 2
fi
for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "x-session.sh: $tool is not installed (scripts/install-deps.sh installs it)" >&2
        exit 77
    fi
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/zelvitor-x.XXXXXX")"
XVFB_PID=""
WM_PID=""
cleanup() {
    for pid in $WM_PID $XVFB_PID; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Xvfb picks a free display itself and writes its number once it accepts
# clients.
mkfifo "$WORK/displayfd"
Xvfb -displayfd 3 -screen 0 "${SIZE}x24" -nolisten tcp -noreset 3>"$WORK/displayfd" \
    >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
DISPLAY_NUMBER=""
if ! read -r DISPLAY_NUMBER <"$WORK/displayfd" || [ -z "$DISPLAY_NUMBER" ]; then
    echo "x-session.sh: Xvfb did not start:" >&2
    cat "$WORK/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$DISPLAY_NUMBER"

# A window manager without the user's configuration or autostart; a
# second for it to take the screen over, and it must still run then.
mkdir -p "$WORK/home"
HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home" openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
sleep 1
if ! kill -0 "$WM_PID" 2>/dev/null; then
    echo "x-session.sh: openbox did not start:" >&2
    cat "$WORK/openbox.log" >&2
    exit 1
fi

QT_QPA_PLATFORM=xcb "$@"
