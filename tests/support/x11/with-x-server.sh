#!/usr/bin/env bash
# Runs a command under a real X server (Xvfb, 1280 x 800) with a window
# manager (openbox) on a free display, and stops both when it ends. Every
# wait is bounded: a server or window manager that does not come up within
# 30 s fails the run.
#   with-x-server.sh PROGRAM [ARGS...]
# Without the X tools it runs nothing and ends with 77, which CTest counts as
# a skipped test.
set -uo pipefail

for tool in Xvfb openbox xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "with-x-server: skipped, $tool is not installed (scripts/vek installs it)" >&2
        exit 77
    fi
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/vek-x.XXXXXX")
server=""
wm=""
stop() {
    [ -z "$wm" ] || kill "$wm" 2>/dev/null
    [ -z "$server" ] || kill "$server" 2>/dev/null
    [ -z "$wm" ] || wait "$wm" 2>/dev/null
    [ -z "$server" ] || wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap stop EXIT

# The server picks a free display and writes its number once it takes clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/server.log" &
server=$!
for _ in $(seq 600); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$dir/display" ]; then
    echo "with-x-server: Xvfb did not start" >&2
    cat "$dir/server.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"

# The window manager runs its start-up command once it manages the screen.
HOME="$dir" openbox --sm-disable --startup "touch $dir/wm-ready" >"$dir/wm.log" 2>&1 &
wm=$!
for _ in $(seq 600); do
    [ -e "$dir/wm-ready" ] && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
done
if [ ! -e "$dir/wm-ready" ]; then
    echo "with-x-server: openbox did not start" >&2
    cat "$dir/wm.log" >&2
    exit 1
fi

export QT_QPA_PLATFORM=xcb
"$@"
status=$?
exit $status
