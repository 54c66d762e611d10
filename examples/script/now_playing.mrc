; now_playing.mrc: /np says in the active window what is playing, from Winamp or, when
; it does not play, from any player that publishes a media session (Windows 10 and 11).
; Put Tinderbolt.dll in the same folder as this script (for a 64-bit client the one
; from x64\) and load the script with /load -rs.
; NowPlaying asks without a message box and gives the empty text when nothing plays, so
; /np on a timer never opens one. The template leaves out what a source doesn't have:
; the artist and its " - ", and the times of a stream; a paused source is said to be
; paused. It makes no asynchronous call and may run beside any of the other scripts.
; For a channel, where anyone may ask, take requests.mrc beside this script instead.

alias np {
  var %dll = $chr(34) $+ $scriptdir $+ Tinderbolt.dll $+ $chr(34)
  var %line = $dll(%dll, NowPlaying, {?playing:Now playing}{!playing:Paused}: {?artist:{artist} - }{song}{?len: [{pos}/{len}]} via {app})
  if (%line == $null) {
    echo -a Nothing is playing.
    return
  }
  say %line
}
