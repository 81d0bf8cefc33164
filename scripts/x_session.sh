# A private X session for the scripts that drive the real window (smoke.sh, clipboard.sh): an
# Xvfb on a free display and evilwm as the window manager, with evilwm's own keys moved from
# Ctrl+Alt to the Super key so that the program's Ctrl+Alt keys reach it. Sourced, not run:
#   . scripts/x_session.sh
#   x_session_start "$work"        # DISPLAY is set afterwards; X_SESSION_NO_WM=1 leaves out evilwm
#   ... xdo search ..., x_wait_window REGEX, x_key KEYS ...
#   x_session_stop                 # also from the caller's EXIT trap
# The caller defines fail MESSAGE (prints and exits); the logs land in the folder given to start.

x_session_pids=()
x_session_wait_seconds="${x_session_wait_seconds:-20}"

# xdotool matches window names as regular expressions in the locale's character set: in the
# POSIX locale (nothing set, as in a fresh container) "Öffnen" would never match. Titles are UTF-8
# on X, so its searches and reads run in a UTF-8 locale whatever the caller has.
xdo() { LC_ALL=C.UTF-8 xdotool "$@"; }

x_session_start() {
    local folder="$1" size="${2:-1280x1024}" tool attempt
    for tool in Xvfb evilwm xdotool xprop; do
        command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps.sh)"
    done
    # Each session takes a display number of its own at random. Sessions that run side by side
    # would otherwise all take the lowest free one, and a server that ends as the next one starts
    # on its number removes the new one's socket on its way out.
    for attempt in $(seq 1 10); do
        x_server_start "$folder" "$size" "$((RANDOM % 30000 + 100))" && break
        [ "$attempt" = 10 ] && fail "Xvfb did not start"
    done
    [ -n "${X_SESSION_NO_WM:-}" ] && return 0
    # Activation and closing go through a window manager, as on a desktop. Without X font packages
    # only the server's built-in "fixed" is there, and evilwm ends when its own font is missing.
    evilwm -fn fixed -mask1 mod4 -mask2 mod4 >"$folder/evilwm.log" 2>&1 &
    x_session_pids+=($!)
    # Managed windows get their frame only once evilwm has taken over the root window.
    for _ in $(seq 1 $((x_session_wait_seconds * 10))); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "evilwm did not start"
}

# Starts Xvfb on the display number and waits until it answers; gives up on the number when
# another server has it.
x_server_start() {
    local folder="$1" size="$2" number="$3" pid _
    # Without -noreset the server starts afresh each time its last client leaves, the check below
    # being its first.
    Xvfb ":$number" -screen 0 "${size}x24" -nolisten tcp -noreset >>"$folder/xvfb.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 $((x_session_wait_seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid" 2>/dev/null || true
            return 1
        fi
        if DISPLAY=":$number" xprop -root >/dev/null 2>&1; then
            # What answered was this server, not another one on the number.
            sleep 0.1
            kill -0 "$pid" 2>/dev/null || return 1
            x_session_pids+=("$pid")
            DISPLAY=":$number"
            export DISPLAY
            return 0
        fi
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    return 1
}

x_session_stop() {
    local pid
    for pid in "${x_session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${x_session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    x_session_pids=()
}

# Prints the first visible window whose name matches the regular expression, waiting for it.
x_wait_window() {
    local window="" _
    for _ in $(seq 1 $((x_session_wait_seconds * 10))); do
        window="$(xdo search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)"
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || return 1
    echo "$window"
}

# Waits until no visible window's name matches the regular expression.
x_wait_gone() {
    local _
    for _ in $(seq 1 $((x_session_wait_seconds * 10))); do
        xdo search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Keys as a user presses them, to the window that has the keyboard, with a moment after each for
# the program to act.
x_key() {
    local key
    for key in "$@"; do
        xdo key --clearmodifiers "$key"
        sleep 0.15
    done
}

# Waits until the window has the X input focus: keys pressed before go to another window or to
# none (a window takes the keyboard a moment after it is shown, or after a box over it closed).
x_wait_focus() {
    local _
    for _ in $(seq 1 $((x_session_wait_seconds * 10))); do
        [ "$(xdo getwindowfocus 2>/dev/null || true)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# What is known of a window, on one line, for a failure's message.
x_describe() {
    [ -n "$1" ] || { echo "no window"; return; }
    echo "window $1: $(xprop -id "$1" WM_NAME WM_CLASS _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR 2>&1 |
        tr '\n' ' '), $(xwininfo -id "$1" 2>&1 | sed -n 's/ *Map State: //p; s/ *-geometry //p' |
        tr '\n' ' ')"
}
