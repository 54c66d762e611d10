; requests.mrc: !np and !request for one channel, safe to leave running there.
;
; Put Tinderbolt.dll beside this script (for a 64-bit client the one from x64\), load
; it with /load -rs requests.mrc, then choose the channel and, if you like, who may
; control the player:
;   /tb.channel #channel   the one channel the script answers in; none until you set it
;   /tb.allow MASK         lets a user, by address (*!*@their.host), use !skip, !pause
;                          and !play; /tb.deny MASK takes it back, /tb.allow alone lists
; In that channel anyone may say
;   !np               what plays now, from Winamp or a media session; nothing while
;                     nothing plays (paused, stopped or closed)
;   !request WORDS    queues the first playlist entry whose title holds the words; it
;                     plays when the current track ends, never cutting it
; Each !np and !request counts toward a cool-down of 60 s per user and 5 s for the
; channel, whether it found anything or not; what comes during a cool-down gets no
; answer at all, so flooding the script floods nobody.

alias -l tb.dll return $scriptdir $+ Tinderbolt.dll

alias tb.channel {
  if ($1 == $null) { echo -a Requests are answered in: $iif(%tb.channel, %tb.channel, no channel yet) | return }
  set %tb.channel $1
  echo -a Requests are answered in %tb.channel only.
}

alias tb.allow {
  if ($1 == $null) { echo -a May control the player: $iif(%tb.controllers, %tb.controllers, nobody) | return }
  set %tb.controllers $addtok(%tb.controllers, $1, 32)
  echo -a May control the player: %tb.controllers
}

alias tb.deny {
  set %tb.controllers $remtok(%tb.controllers, $1, 1, 32)
  echo -a May control the player: $iif(%tb.controllers, %tb.controllers, nobody)
}

; $true when the user (by address) may ask now, and the request is counted: every
; request in a quiet moment starts both cool-downs, answered or not.
alias -l tb.may {
  if ($hget(tb.cool, the.channel)) return $false
  if ($hget(tb.cool, $1)) return $false
  hadd -mu5 tb.cool the.channel 1
  hadd -mu60 tb.cool $1 1
  return $true
}

; $true when the address $1 matches a mask that the script's owner listed.
alias -l tb.controls {
  var %i = 1
  while ($gettok(%tb.controllers, %i, 32) != $null) {
    if ($v1 iswm $1) return $true
    inc %i
  }
  return $false
}

on *:TEXT:!np:#:{
  if ($chan != %tb.channel) return
  if (!$tb.may($wildsite)) return
  ; {?playing:...} is empty while the source is paused, and the whole line is empty
  ; when nothing plays; {?artist:...} leaves out the " - " when there is no artist.
  var %line = $dll($tb.dll, NowPlaying, {?playing:{?artist:{artist} - }{song}{?len: [{pos}/{len}]} via {app}})
  if (%line == $null) msg $chan Nothing is playing.
  else msg $chan Now playing: %line
}

on *:TEXT:!request *:#:{
  if ($chan != %tb.channel) return
  if (!$tb.may($wildsite)) return
  if ($istok(%tb.queue.who, $nick, 32)) { notice $nick Your request is still waiting its turn. | return }
  if ($numtok(%tb.queue, 32) >= 10) { notice $nick The queue is full; ask again later. | return }
  ; One search at a time: the host keeps one asynchronous result per DLL, and a second
  ; call finishing first would take the first one's place.
  if (%tb.search.nick != $null) { notice $nick Another search is running; ask again in a minute. | return }
  set -u90 %tb.search.nick $nick
  set -u90 %tb.search.words $left($2-, 100)
  ; From 6.1 the search runs on a thread of the host's own, for up to 60 s, while the
  ; client goes on; then tb.searched runs. Older clients search at once, up to 2 s.
  if ($version >= 6.1) var %started = $dllcall($tb.dll, tb.searched, FindTrack, %tb.search.words)
  else tb.searched
}

; After the asynchronous search, whose answer the host drops (only a command comes back
; from $dllcall): FindTrack asked again here answers at once from the titles that the
; search has just read, reading only the entry it gives.
alias tb.searched {
  var %nick = %tb.search.nick
  var %words = %tb.search.words
  unset %tb.search.nick %tb.search.words
  if (%nick == $null) return
  var %entry = $dll($tb.dll, FindTrack, %words)
  if (%entry == $null) { notice %nick Nothing in the playlist matches: %words | return }
  if (%entry == 0) { notice %nick The playlist is long and the search ran out of time; ask again in a minute, and it goes on where it stopped. | return }
  if ($istok(%tb.queue, %entry, 32)) { notice %nick That one is in the queue already. | return }
  var %title = $dll($tb.dll, GetPlaylistTitle, %entry)
  set %tb.queue %tb.queue %entry
  set %tb.queue.who %tb.queue.who %nick
  hadd -m tb.titles %entry %title
  msg %tb.channel %nick asked for %title (number $numtok(%tb.queue, 32) in the queue)
  if (!$timer(tb.queue)) .timertb.queue 0 1 tb.tick
}

; Once a second while requests wait. Stopped: the next request starts at once. Playing:
; when less than 1.3 s is left, a timer is set for 0.3 s before the end, and the request
; starts then. A paused track and a stream (no length) keep their place.
alias tb.tick {
  if (%tb.queue == $null) { .timertb.queue off | return }
  if ($timer(tb.switch)) return
  if ($dll($tb.dll, IsPlayerRunning, $null) != 1) return
  var %position = $dll($tb.dll, GetTrackPosMs, $null)
  if (%position == $null) { tb.switch | return }
  var %length = $dll($tb.dll, GetTrackLengthMs, $null)
  if (%length == $null) return
  var %left = $calc(%length - %position)
  if (%left > 1300) return
  var %wait = $calc(%left - 300)
  if (%wait < 1) var %wait = 1
  .timertb.switch -m 1 %wait tb.switch
}

; Plays the first request, if its entry still holds the title that was asked for (the
; playlist may have changed meanwhile). With Winamp closed the queue waits.
alias tb.switch {
  .timertb.switch off
  if ($dll($tb.dll, IsPlayerRunning, $null) != 1) return
  var %entry = $gettok(%tb.queue, 1, 32)
  var %nick = $gettok(%tb.queue.who, 1, 32)
  set %tb.queue $deltok(%tb.queue, 1, 32)
  set %tb.queue.who $deltok(%tb.queue.who, 1, 32)
  if (%entry == $null) return
  var %title = $hget(tb.titles, %entry)
  hdel tb.titles %entry
  if ($dll($tb.dll, GetPlaylistTitle, %entry) != %title) { notice %nick Your request is no longer in the playlist. | return }
  dll $tb.dll PlayTrack %entry
  msg %tb.channel Now playing for %nick $+ : %title
}

; Remote control, for the users the owner listed, in the chosen channel only. !skip
; starts the next request when one waits.
on *:TEXT:!skip:#:{
  if ($chan != %tb.channel) || (!$tb.controls($fulladdress)) return
  if (%tb.queue != $null) tb.switch
  elseif ($dll($tb.dll, IsPlayerRunning, $null) == 1) dll $tb.dll Next
}
on *:TEXT:!pause:#:{
  if ($chan != %tb.channel) || (!$tb.controls($fulladdress)) return
  if ($dll($tb.dll, IsPlayerRunning, $null) == 1) dll $tb.dll Pause
}
on *:TEXT:!play:#:{
  if ($chan != %tb.channel) || (!$tb.controls($fulladdress)) return
  if ($dll($tb.dll, IsPlayerRunning, $null) == 1) dll $tb.dll Play
}

on *:UNLOAD:{
  .timertb.* off
  if ($hget(tb.cool)) hfree tb.cool
  if ($hget(tb.titles)) hfree tb.titles
  unset %tb.queue %tb.queue.who %tb.search.*
}
