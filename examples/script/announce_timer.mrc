; announce_timer.mrc: says each new track in a channel you choose, for chat clients
; without the asynchronous call (before 6.1). A timer asks every 5 seconds; the DLL
; answers the line only when it differs from the last one for the same template, and
; the empty text otherwise. Put Tinderbolt.dll in the same folder as this script (for
; a 64-bit client the one from x64\) and load the script with /load -rs.
;
;   /announce #channel   announce each new track there
;   /announce off        stop
;
; {?playing:...} is empty while paused, so neither a pause nor nothing playing is said.
; Hosts 5.6 to 5.71 unload the DLL after every call, so it forgets the last line and
; every call answers: the script also compares with the line it said last.
; It makes no asynchronous call and may run beside any script but announce.mrc, which
; has the same /announce, and requests.mrc, which announces itself.

alias -l announce.dll return $chr(34) $+ $scriptdir $+ Tinderbolt.dll $+ $chr(34)

alias announce {
  if ($1 == off) { .timerannounce off | unset %announce.* | echo -a Announcing stopped. | return }
  if ($left($1, 1) != $chr(35)) { echo -a Usage: /announce #channel, or /announce off | return }
  set %announce.channel $1
  .timerannounce 0 5 announce.check
  echo -a Announcing each new track in $1 $+ .
}

; Timers end with the client: announcing goes on where it was on.
on *:START: if (%announce.channel != $null) .timerannounce 0 5 announce.check

alias announce.check {
  var %line = $dll($announce.dll, NowPlayingIfChanged, {?playing:{title}})
  if (%line != $null && %line != %announce.last && $me ison %announce.channel) {
    set %announce.last %line
    msg %announce.channel Now playing: %line
  }
}
