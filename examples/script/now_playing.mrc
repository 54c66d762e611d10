; now_playing.mrc: /np says in the active window what Winamp is playing.
; Put Tinderbolt.dll in the same folder as this script (for a 64-bit client the one
; from x64\) and load the script with /load -rs.
; IsPlayerRunning asks without a message box, so /np on a timer never opens one when
; the player is closed; the quiet procedures give empty texts when it closes meanwhile.

alias np {
  var %dll = $scriptdir $+ Tinderbolt.dll
  if ($dll(%dll, IsPlayerRunning, $null) != 1) {
    echo -a Winamp is not running.
    return
  }
  var %title = $dll(%dll, GetPlayingTitle, $null)
  var %position = $np.minutes($dll(%dll, GetTrackPosMs, $null))
  var %length = $dll(%dll, GetTrackLengthMs, $null)
  if (%length == $null) say Now playing: %title ( $+ %position $+ )
  else say Now playing: %title ( $+ %position of $np.minutes(%length) $+ )
}

; Milliseconds as minutes and seconds: 245000 gives 4:05.
alias -l np.minutes {
  var %seconds = $int($calc($1 / 1000))
  return $int($calc(%seconds / 60)) $+ : $+ $base($calc(%seconds % 60), 10, 10, 2)
}
