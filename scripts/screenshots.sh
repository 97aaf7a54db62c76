#!/bin/sh
# Pictures of every page of the main window (in Czech and English, at the
# smallest size and at 1600 x 1000) and of the dialogs, as the screen of a
# desktop shows them: the layout test of the pages run in a private X
# session with a window manager (scripts/x-session.sh) on the simulated
# device. screenshots.sh [BUILD] — the pictures go to BUILD/screenshots-x.
# Without Xvfb or openbox it says so and takes none.
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
TEST="$BUILD/tests/app_pages_screenshot"
OUT="$BUILD/screenshots-x"

cmake --build "$BUILD" --target app_pages_screenshot || exit 1
rm -rf "$OUT"
mkdir -p "$OUT"
ZELVITOR_SCREENSHOTS="$OUT" "$ROOT/scripts/x-session.sh" -s 1920x1200 "$TEST"
status=$?
if [ "$status" -eq 77 ]; then
    echo "screenshots.sh: skipped, no X session here"
    exit 0
fi
echo "screenshots.sh: $(ls "$OUT" | wc -l) pictures in $OUT"
exit "$status"
