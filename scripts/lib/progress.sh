# shellcheck shell=bash
# Sourced by the commands: a banner as each step starts, and output that never falls
# silent for long.
#
#   banner "native suite"            prints "== native suite"
#   some-command | keep_talking "the Wine suite"
#       passes the lines through as they come and, after every 10 s without one,
#       prints that the step is still running.

banner() {
    echo "== $*"
}

keep_talking() {
    local step="$1" line="" pending="" quiet=0 status
    while :; do
        status=0
        IFS= read -r -t 10 line || status=$?
        if [ "$status" -eq 0 ]; then
            printf '%s%s\n' "$pending" "$line"
            pending="" quiet=0
            continue
        fi
        pending+="$line"
        line=""
        [ "$status" -gt 128 ] || break  # end of input, not a time-out
        quiet=$((quiet + 10))
        echo "   ... $step still running (nothing new for $quiet s)"
    done
    [ -z "$pending" ] || printf '%s\n' "$pending"
}
