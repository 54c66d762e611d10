; announce.mrc: says each new track in a channel you choose, from Winamp or any player
; that publishes a media session, without a timer. For chat clients with the
; asynchronous call $dllcall (6.1 and later); older ones: see announce_timer.mrc.
; Put Tinderbolt.dll in the same folder as this script (for a 64-bit client the one
; from x64\) and load the script with /load -rs.
;
;   /announce #channel   announce each new track there
;   /announce off        stop; the pending wait ends at once
;
; One wait runs at a time. When the line changes the DLL hands back
; "announce.changed $1-" with the new line as $1- (a title's $ and % stay text); when
; the call ends, changed or not, the host runs announce.ended, which starts the next
; wait while announcing is on. The template's {?playing:...} is empty while paused, so
; a pause is never announced, nor nothing playing (the DLL reports it with an empty text).

alias announce {
  if ($1 == off) {
    unset %announce.channel
    noop $dll($scriptdir $+ Tinderbolt.dll, StopWaiting, $null)
    echo -a Announcing stopped.
    return
  }
  if ($left($1, 1) != $chr(35)) { echo -a Usage: /announce #channel, or /announce off | return }
  set %announce.channel $1
  echo -a Announcing each new track in $1 $+ .
  announce.wait
}

; Starts a wait unless one runs; at most one a second, so that a wait that ends at once
; (the DLL refuses one it can't run) never spins.
alias -l announce.wait {
  if (%announce.channel == $null || %announce.pending) return
  if (%announce.started == $ctime) { .timerannounce 1 1 announce.wait | return }
  set %announce.started $ctime
  set %announce.pending 1
  noop $dllcall($scriptdir $+ Tinderbolt.dll, announce.ended, WaitForChange, 3600 announce.changed {?playing:{title}})
}

; The host runs it with the new line as $1- (empty: paused or nothing playing).
alias announce.changed {
  if (%announce.channel == $null) return
  if ($1- != $null && $1- != %announce.last && $me ison %announce.channel) {
    set %announce.last $1-
    msg %announce.channel Now playing: $1-
  }
}

; The host runs it once the call has ended, whatever it answered ($1- is the DLL's path).
alias announce.ended {
  unset %announce.pending
  announce.wait
}
