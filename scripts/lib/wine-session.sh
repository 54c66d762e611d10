# shellcheck shell=bash
# Sourced by every command that runs Windows programs under Wine. Each session gets
# a fresh prefix under a build folder, with a wineserver of its own, so that no run
# sees another's registry, files or windows; a virtual display at a random number,
# since runs started at the same moment would race for the first free one; a time
# limit, since a message box that nothing closes would hold the run for ever; and on
# every exit the prefix's wineserver ended and the prefix removed. Wine's debugger is
# off in every prefix, so that a program that crashes fails at once.
#
#   source scripts/lib/wine-session.sh
#   wine_session_new_prefix build/windows [win32|win64]
#       makes a fresh prefix there (win32 unless told otherwise) and exports
#       WINEPREFIX, WINEARCH and WINE (the loader: wine, or wine64 for win64); call it
#       again for a second prefix, which becomes the current one
#   wine_session_run [--log FILE] LIMIT STEP COMMAND [ARGUMENTS...]
#       sets the current prefix up inside a virtual display and runs the command there
#       for at most LIMIT seconds; its output comes line by line with the carriage
#       returns of Windows programs removed, a line every 10 s while it is quiet (STEP
#       names it), and a copy in FILE; the result is the command's exit status
#   wine_session_register_media_provider DLL32 [DLL64]
#       opt-in, after wine_session_new_prefix: the prefix gets the fake media-session provider
#       registered as the system's media-session manager class, as combase looks it up
#       (the class's DllPath; in a win64 prefix in both registry views, each naming the
#       DLL of its width); without it the class is not registered, as on Windows before
#       10 1809 or under Wine

source "$(dirname "${BASH_SOURCE[0]}")/progress.sh"

wine_session_prefixes=()
wine_session_runner=""

wine_session_end() {
    local prefix
    # Interrupted during a run: the time limit's process passes the signal on to all
    # of the run, which lives in a process group of its own.
    if [ -n "$wine_session_runner" ]; then
        kill -TERM "$wine_session_runner" 2>/dev/null || true
        wait "$wine_session_runner" 2>/dev/null || true
    fi
    for prefix in ${wine_session_prefixes[@]+"${wine_session_prefixes[@]}"}; do
        # Ends this prefix's own wineserver, and with it whatever still runs in it.
        WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
        rm -rf "$prefix"
    done
}
trap wine_session_end EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

wine_session_new_prefix() {
    local folder="$1" arch="${2:-win32}"
    mkdir -p "$folder"
    WINEPREFIX="$(mktemp -d "$(cd "$folder" && pwd)/wine-prefix.XXXXXX")"
    wine_session_prefixes+=("$WINEPREFIX")
    # Each prefix starts without the fake media-session provider.
    unset WINE_SESSION_MEDIA_PROVIDER32 WINE_SESSION_MEDIA_PROVIDER64
    WINEARCH="$arch"
    WINE=wine
    # Debian keeps the 64-bit loader out of PATH.
    if [ "$arch" = win64 ]; then WINE="$(command -v wine64 || echo /usr/lib/wine/wine64)"; fi
    # No Mono or Gecko offers while the prefix is made; nothing here needs either.
    export WINEPREFIX WINEARCH WINE WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export HOME="${HOME:-$WINEPREFIX}"
}

# Runs inside the display: the prefix made, then the command, then the wineserver
# ended, so that nothing of Wine still holds the output open once the command is over.
wine_session_inside='
    set -e
    echo "Wine: setting up a fresh $WINEARCH prefix on display $DISPLAY"
    "$WINE" wineboot -i
    # Without a window manager Wine waits for one on every window it shows unless
    # the X11 driver leaves the windows unmanaged.
    "$WINE" reg add "HKCU\Software\Wine\X11 Driver" /v Managed /d N /f >/dev/null
    # A program that crashes ends at once with its exception code: no debugger is
    # started for it, and no crash dialog waits for a click that never comes.
    "$WINE" reg add "HKCU\Software\Wine\WineDbg" /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
    aedebug="HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug"
    views="-"
    if [ "$WINEARCH" = win64 ]; then views="/reg:64 /reg:32"; fi
    for view in $views; do
        [ "$view" != - ] || view=""
        "$WINE" reg add "$aedebug" /v Auto /d 1 /f $view >/dev/null
        "$WINE" reg delete "$aedebug" /v Debugger /f $view >/dev/null 2>&1 || true
    done
    if [ -n "${WINE_SESSION_MEDIA_PROVIDER32:-}" ]; then
        class="HKLM\Software\Microsoft\WindowsRuntime\ActivatableClassId\Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager"
        if [ "$WINEARCH" = win64 ]; then
            "$WINE" reg add "$class" /v DllPath /d "$WINE_SESSION_MEDIA_PROVIDER64" /f /reg:64 >/dev/null
            "$WINE" reg add "$class" /v DllPath /d "$WINE_SESSION_MEDIA_PROVIDER32" /f /reg:32 >/dev/null
        else
            "$WINE" reg add "$class" /v DllPath /d "$WINE_SESSION_MEDIA_PROVIDER32" /f >/dev/null
        fi
        echo "Wine: the fake media-session provider is registered"
    fi
    wineserver -w
    status=0
    "$@" || status=$?
    wineserver -k 2>/dev/null || true
    exit $status
'

wine_session_run() {
    local log=/dev/null
    if [ "$1" = --log ]; then log="$2"; shift 2; fi
    local limit="$1" step="$2"
    shift 2
    local output="$WINEPREFIX/output.fifo" reader status=0
    mkfifo "$output"
    # The run goes in the background and is waited for, so that an interrupt is
    # handled at once rather than when the run is over.
    timeout --kill-after=10 "$limit" xvfb-run -a -n $((100 + RANDOM % 900)) \
        bash -c "$wine_session_inside" wine-session "$@" >"$output" 2>&1 &
    wine_session_runner=$!
    sed -u 's/\r$//' <"$output" |
        grep --line-buffered -v -e '^X connection to' -e '^wine: created the configuration directory' \
            -e '^wine: configuration in .* has been updated' |
        tee "$log" | keep_talking "$step" &
    reader=$!
    wait "$wine_session_runner" || status=$?
    wine_session_runner=""
    # After a time-out the prefix's wineserver may still hold the output open.
    wineserver -k 2>/dev/null || true
    wait "$reader" || true
    rm -f "$output"
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
        echo "$step: stopped after the time limit of $limit s" >&2
    fi
    return "$status"
}

# A Unix path as Wine's Z: drive names it.
wine_session_windows_path() {
    local path
    path="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    printf 'Z:%s' "${path//\//\\}"
}

wine_session_register_media_provider() {
    WINE_SESSION_MEDIA_PROVIDER32="$(wine_session_windows_path "$1")"
    WINE_SESSION_MEDIA_PROVIDER64="$(wine_session_windows_path "${2:-$1}")"
    export WINE_SESSION_MEDIA_PROVIDER32 WINE_SESSION_MEDIA_PROVIDER64
}
