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
;
; The host keeps one asynchronous result per DLL, so no other script may call into the
; DLL with $dllcall beside this one: load it without requests.mrc (which announces
; itself: /tb.announce on) and without announce_timer.mrc. now_playing.mrc may stay.
; Should a wait's end never come back all the same, the wait counts as over once its
; time and a margin have passed, and the next one starts.

alias -l announce.dll return $chr(34) $+ $scriptdir $+ Tinderbolt.dll $+ $chr(34)

alias announce {
  if ($1 == off) {
    .timerannounce* off
    unset %announce.channel %announce.pending %announce.started %announce.until
    noop $dll($announce.dll, StopWaiting, $null)
    echo -a Announcing stopped.
    return
  }
  if ($left($1, 1) != $chr(35)) { echo -a Usage: /announce #channel, or /announce off | return }
  if ($script(requests.mrc)) { echo -a requests.mrc is loaded and announces itself: /tb.announce on. Unload one of the two. | return }
  set %announce.channel $1
  echo -a Announcing each new track in $1 $+ .
  .timerannounce.watch 0 30 announce.wait
  announce.wait
}

; The host keeps variables across restarts, but no call: a wait marked pending then is
; none. One that this script started before it was loaded again may be: it is ended,
; and the next one starts once its end has come back, or after 5 s (started beside it,
; a new wait would end it, and its end start another).
alias -l announce.start {
  .timerannounce* off
  unset %announce.pending %announce.started %announce.until
  if (%announce.channel == $null) return
  if ($script(requests.mrc)) { echo -a announce.mrc: requests.mrc is loaded and announces itself; announcing stays off. | return }
  noop $dll($announce.dll, StopWaiting, $null)
  set %announce.pending 1
  set %announce.until $calc($ctime + 5)
  .timerannounce.watch 0 30 announce.wait
  .timerannounce 1 6 announce.wait
}

on *:LOAD: announce.start
on *:START: announce.start

; A wait left pending would keep the DLL loaded, and its file locked, until it ends.
on *:UNLOAD: {
  .timerannounce* off
  if (%announce.pending) noop $dll($announce.dll, StopWaiting, $null)
  unset %announce.pending %announce.started %announce.until
}

; Starts a wait unless one runs; at most one a second, so that a wait that ends at once
; (the DLL refuses one it can't run) never spins. A wait whose end is overdue counts as
; over.
alias announce.wait {
  if (%announce.channel == $null) return
  if (%announce.pending && $ctime <= %announce.until) return
  if (%announce.started == $ctime) { .timerannounce 1 1 announce.wait | return }
  set %announce.started $ctime
  set %announce.pending 1
  set %announce.until $calc($ctime + 600 + 30)
  noop $dllcall($announce.dll, announce.ended, WaitForChange, 600 announce.changed {?playing:{title}})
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
