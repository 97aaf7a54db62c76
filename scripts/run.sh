#!/bin/sh
# Starts Zelvitor from the build folder: run.sh BUILD [PORT]
#
# Without a port a simulated Siemens TC35 whose SIM asks for the PIN 2468
# runs on a pseudo-terminal and Zelvitor talks to it; with a port (say
# /dev/ttyUSB0) Zelvitor drives the modem there. Either way HOME and
# XDG_CONFIG_HOME point into BUILD/run, so the settings, the configuration
# file and the documents folder of a try-out stay there and the user's own
# are never touched.
#
# MODEM=NAME simulates another device (a built-in profile of the simulator,
# "zelvitor-modemsim -L" lists them), its SIM asking for the same PIN.
# STATIONS=2 simulates two such devices that can call each other (numbers
# +420601000001 and +420601000002) and starts a Zelvitor on each, the
# second one's settings in BUILD/run/second. Files go between two stations
# whose devices take them, M20 or GM22: MODEM=m20 STATIONS=2.
set -eu
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-build}" && pwd)"
PORT="${2:-}"
RUN="$BUILD/run"
MODEM="${MODEM:-}"
STATIONS="${STATIONS:-1}"
if [ "$STATIONS" = 2 ] && [ -n "$PORT" ]; then
    echo "run.sh: STATIONS=2 simulates both devices and takes no PORT" >&2
    exit 1
fi

# X11 finds its cookie through the real home.
if [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-}/.Xauthority" ]; then
    export XAUTHORITY="$HOME/.Xauthority"
fi
# A station's settings stay in its folder.
station() {
    export HOME="$1/home"
    export XDG_CONFIG_HOME="$1/config"
    mkdir -p "$XDG_CONFIG_HOME"
}

# configure PORT PIN, for the station set. The configuration the program
# will load: the one it remembers (the last one saved or loaded through the
# File menu), else the first run's. The program keeps the name's bytes as
# code page 1250 letters (the bytes 1250 leaves unassigned as the C1
# controls of their value), which its settings file holds in UTF-8, quoted
# and escaped where need be.
configure() {
    CFG=""
    INI="$XDG_CONFIG_HOME/Tix/Zelvitor.ini"
    if [ -f "$INI" ] && NAME="$(awk '
        { sub(/\r$/, "") }
        /^\[/ { options = ($0 == "[Options]"); next }
        options && /^ConfigFile[ \t]*=/ {
            v = $0; sub(/^[^=]*=[ \t]*/, "", v); sub(/[ \t]+$/, "", v)
            if (v ~ /^".*"$/) v = substr(v, 2, length(v) - 2)
            out = ""
            while ((i = index(v, "\\")) > 0) { out = out substr(v, 1, i - 1) substr(v, i + 1, 1); v = substr(v, i + 2) }
            v = out v
            gsub(/\302\201/, "\001", v); gsub(/\302\203/, "\002", v); gsub(/\302\210/, "\003", v)
            gsub(/\302\220/, "\004", v); gsub(/\302\230/, "\005", v)
            print v; exit
        }' "$INI" | iconv -f UTF-8 -t CP1250)"; then
        CFG="$(printf '%s' "$NAME" | LC_ALL=C tr '\001\002\003\004\005' '\201\203\210\220\230')"
    fi
    CFG="${CFG:-$HOME/Documents/Tix/Zelvitor/Zelvitor.cfg}"
    mkdir -p "$(dirname "$CFG")"

    # The configuration file names the port: made on the first run, its port
    # brought up to date on later ones (everything else in it stays).
    if [ -f "$CFG" ]; then
        awk -v port="$1" '
            BEGIN { section = ""; done = 0 }
            { line = $0; sub(/\r$/, "", line) }
            line ~ /^\[/ {
                if (section == "general" && !done) { printf "CommPort=%s\r\n", port; done = 1 }
                section = tolower(line); gsub(/[][ \t]/, "", section)
            }
            section == "general" && tolower(line) ~ /^[ \t]*commport[ \t]*=/ {
                if (!done) { printf "CommPort=%s\r\n", port; done = 1 }
                next
            }
            { printf "%s\r\n", line }
            END {
                if (!done) {
                    if (section != "general") printf "[General]\r\n"
                    printf "CommPort=%s\r\n", port
                }
            }' "$CFG" > "$CFG.new"
        mv "$CFG.new" "$CFG"
    else
        (
            umask 077
            printf '[General]\r\nCommPort=%s\r\n[Project]\r\nPIN=%s\r\n' "$1" "$2" > "$CFG"
        )
    fi
    chmod 600 "$CFG"
}

SIM_PID=""
APP2_PID=""
cleanup() {
    if [ -n "$APP2_PID" ]; then
        kill "$APP2_PID" 2>/dev/null || true
        wait "$APP2_PID" 2>/dev/null || true
    fi
    if [ -n "$SIM_PID" ]; then
        kill "$SIM_PID" 2>/dev/null || true
        wait "$SIM_PID" 2>/dev/null || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

PIN=""
if [ -z "$PORT" ]; then
    SIM="$BUILD/tests/modemsim/zelvitor-modemsim"
    if [ ! -x "$SIM" ]; then
        echo "run.sh: $SIM is missing (configure with ZELVITOR_TESTS=ON)" >&2
        exit 1
    fi
    mkdir -p "$RUN"
    PROFILE="$ROOT/tests/modemsim/profiles/tc35-locked.txt"
    SHOWN="Siemens TC35"
    if [ -n "$MODEM" ]; then
        # The chosen device with the TC35's locked SIM.
        PROFILE="$RUN/modem-profile.txt"
        printf 'base = %s\nsim = pin\npin = 2468\npin_attempts = 3\n' "$MODEM" > "$PROFILE"
        SHOWN="$MODEM"
    fi
    SECOND=""
    [ "$STATIONS" != 2 ] || SECOND="$PROFILE"
    : > "$RUN/modem.out"
    "$SIM" -f "$PROFILE" ${SECOND:+-2 "$SECOND"} -t "$RUN/modem-transcript.txt" \
        > "$RUN/modem.out" 2> "$RUN/modem.err" &
    SIM_PID=$!
    # The simulator prints its pseudo-terminals' paths first, one a line.
    tries=0
    while [ "$(grep -c . "$RUN/modem.out")" -lt "$STATIONS" ]; do
        tries=$((tries + 1))
        if [ "$tries" -gt 50 ] || ! kill -0 "$SIM_PID" 2>/dev/null; then
            echo "run.sh: the simulated device did not start:" >&2
            cat "$RUN/modem.err" >&2
            exit 1
        fi
        sleep 0.1
    done
    PORT="$(head -n 1 "$RUN/modem.out")"
    PIN="2468"
    echo "Simulated modem ($SHOWN, PIN $PIN) on $PORT; its transcript goes to $RUN/modem-transcript.txt"
    if [ "$STATIONS" = 2 ]; then
        PORT2="$(sed -n 2p "$RUN/modem.out")"
        echo "Second simulated modem ($SHOWN, PIN $PIN) on $PORT2; its transcript goes to $RUN/modem-transcript-2.txt"
        (
            station "$RUN/second"
            configure "$PORT2" "$PIN"
            exec "$BUILD/app/zelvitor"
        ) &
        APP2_PID=$!
    fi
fi

station "$RUN"
configure "$PORT" "$PIN"
"$BUILD/app/zelvitor"
