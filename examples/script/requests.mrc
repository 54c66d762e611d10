; requests.mrc: !np, !request, !wrongsong and !last for one channel, and each new
; track announced there if you like; safe to leave running there.
;
; Put Tinderbolt.dll beside this script (for a 64-bit client the one from x64\), load
; it with /load -rs requests.mrc, then choose the channel and, if you like, who may
; control the player:
;   /tb.channel #channel   the one channel the script answers in; none until you set it
;   /tb.announce on|off    says each new track in that channel (off at first)
;   /tb.allow MASK         lets a user, by address (*!*@their.host), use !skip, !pause
;                          and !play; /tb.deny MASK takes it back, /tb.allow alone lists
; In that channel anyone may say
;   !np               what plays now, from Winamp or a media session; nothing while
;                     nothing plays (paused, stopped or closed)
;   !request WORDS    queues the best match in Winamp's playlist; when several match
;                     as well, it offers up to three, and !request 2 picks the second.
;                     A request plays when the current track ends, never cutting it;
;                     what plays now, or played or was asked for in the last hour,
;                     is refused
;   !wrongsong        takes back your own request while it waits
;   !last             the last five tracks played, as the script saw them
; Each !np, !request and !last counts toward a cool-down of 60 s per user and 5 s for
; the channel, whether it found anything or not; what comes during a cool-down gets no
; answer at all, so flooding the script floods nobody.
;
; The host keeps one asynchronous result per DLL: a second $dllcall into it that
; finished first would take the first one's place, and the first one's alias would
; never run. So this script makes one asynchronous call at a time, the wait for the
; next track or a search. Load it beside now_playing.mrc if you like, but without
; announce.mrc (which waits too; each refuses to wait while the other is loaded) and
; announce_timer.mrc: it announces itself.

alias -l tb.dll return $chr(34) $+ $scriptdir $+ Tinderbolt.dll $+ $chr(34)

; What the wait reports: INDEX|TITLE of what plays (INDEX empty for a media session),
; empty while paused or while nothing plays. The bar as $chr(124), which a script line
; would take for the end of a command.
alias -l tb.template return $+({?playing:{index},$chr(124),{title}})

alias tb.channel {
  if ($1 == $null) { echo -a Requests are answered in: $iif(%tb.channel, %tb.channel, no channel yet) | return }
  set %tb.channel $1
  echo -a Requests are answered in %tb.channel only.
  tb.next
}

alias tb.announce {
  if ($1 == off) { unset %tb.announce | echo -a New tracks are not announced. | return }
  if ($1 != on) { echo -a Usage: /tb.announce on, or /tb.announce off | return }
  set %tb.announce 1
  echo -a Each new track is announced in $iif(%tb.channel, %tb.channel, the channel that /tb.channel sets) $+ .
  tb.next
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

; ---- What must not outlive the client ----------------------------------------------
; The host keeps variables across restarts, but no call, no timer and no hash table: a
; pending call, the queue and what the script saw start afresh.
alias -l tb.reset {
  .timertb.* off
  if ($hget(tb.cool)) hfree tb.cool
  if ($hget(tb.titles)) hfree tb.titles
  if ($hget(tb.choices)) hfree tb.choices
  if ($hget(tb.recent)) hfree tb.recent
  if ($hget(tb.last)) hfree tb.last
  unset %tb.queue %tb.queue.who %tb.search.* %tb.async %tb.async.* %tb.now
}

alias -l tb.start {
  tb.reset
  if ($script(announce.mrc)) {
    echo -a requests.mrc announces itself (/tb.announce on): unload announce.mrc (/unload -rs announce.mrc), whose wait and this script's would end each other.
    return
  }
  ; Hosts before 6.1 have no asynchronous call: a timer asks instead.
  if ($version < 6.1) { .timertb.poll 0 5 tb.poll | return }
  ; A wait that this script started before it was loaded again may still be pending:
  ; it is ended, and the next one starts once its end has come back, or after 5 s.
  ; Started beside it, a new wait would end it, and its end start another.
  noop $dll($tb.dll, StopWaiting, $null)
  set %tb.async stopping
  set %tb.async.until $calc($ctime + 5)
  .timertb.watch 0 30 tb.next
  .timertb.next 1 6 tb.next
}

on *:LOAD: tb.start
on *:START: tb.start

; A wait left pending would keep the DLL loaded, and its file locked, until it ends.
on *:UNLOAD: {
  if (%tb.async == wait) noop $dll($tb.dll, StopWaiting, $null)
  tb.reset
}

; ---- The one asynchronous call -----------------------------------------------------
; %tb.async names the call that runs (wait, search, or stopping: a wait being ended);
; the host runs tb.ended when it is over. A search that waits for its turn goes first,
; else the wait for the next track. A call whose end never came back (a call of
; another script into the DLL took its place) counts as over once its own time and a
; margin have passed: the timer tb.watch calls this every 30 s.
alias tb.next {
  if ($version < 6.1 || $script(announce.mrc)) return
  if (%tb.async != $null) {
    if ($ctime <= %tb.async.until) return
    unset %tb.async
  }
  if (%tb.search.words != $null) {
    set %tb.async search
    set %tb.async.until $calc($ctime + 60 + 30)
    noop $dllcall($tb.dll, tb.ended, FindBestTracks, %tb.search.words)
    return
  }
  if (%tb.channel == $null) return
  ; At most one wait a second, so that a wait that ends at once never spins.
  if (%tb.async.started == $ctime) { .timertb.next 1 1 tb.next | return }
  set %tb.async.started $ctime
  set %tb.async wait
  set %tb.async.until $calc($ctime + 600 + 30)
  noop $dllcall($tb.dll, tb.ended, WaitForChange, 600 tb.seen $tb.template)
}

; The host runs it once the asynchronous call has ended, whatever it answered ($1- is
; the DLL's path); after a search, FindBestTracks asked again answers at once from the
; titles that the search has just read.
alias tb.ended {
  var %call = %tb.async
  unset %tb.async
  if (%call == search) tb.searched
  tb.next
}

; Before 6.1: the same news, asked every 5 s.
alias tb.poll {
  var %line = $dll($tb.dll, NowPlayingIfChanged, $tb.template)
  if (%line != $null) tb.seen %line
}

; A new line from the wait (or the poll): the track that plays now. A pause, and the
; same track again after it, change nothing.
alias tb.seen {
  if ($1- == $null) return
  var %bar = $pos($1-, $chr(124), 1)
  if (%bar == 0) return
  var %entry = $left($1-, $calc(%bar - 1))
  var %title = $mid($1-, $calc(%bar + 1))
  if (%title == $null || %title == %tb.now) return
  set %tb.now %title
  var %i = 5
  while (%i > 1) {
    var %older = $hget(tb.last, $calc(%i - 1))
    if (%older != $null) hadd -m tb.last %i %older
    dec %i
  }
  hadd -m tb.last 1 %title
  if (%entry != $null) hadd -mu3600 tb.recent %entry played
  if (%tb.announce && $me ison %tb.channel) msg %tb.channel Now playing: %title
}

; ---- The channel's commands --------------------------------------------------------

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

on *:TEXT:!last:#:{
  if ($chan != %tb.channel) return
  if (!$tb.may($wildsite)) return
  if ($hget(tb.last, 1) == $null) { msg $chan Nothing has played since the script began to watch. | return }
  var %line = $hget(tb.last, 1)
  var %i = 2
  while ($hget(tb.last, %i) != $null) {
    var %line = %line / $v1
    inc %i
  }
  msg $chan Last played: %line
}

on *:TEXT:!request *:#:{
  if ($chan != %tb.channel) return
  ; !request 2: a choice the script offered this user, which counts as the same request.
  var %choices = $hget(tb.choices, $nick)
  if (%choices != $null && $2 isnum 1-3 && $3 == $null && $gettok(%choices, $2, 32) != $null) {
    hdel tb.choices $nick
    tb.queue $nick $gettok(%choices, $2, 32)
    return
  }
  if (!$tb.may($wildsite)) return
  if ($dll($tb.dll, IsPlayerRunning, $null) != 1) { notice $nick Requests come from Winamp's playlist, and Winamp is closed now. | return }
  if ($istok(%tb.queue.who, $nick, 32)) { notice $nick Your request is still waiting its turn (!wrongsong takes it back). | return }
  if ($numtok(%tb.queue, 32) >= 10) { notice $nick The queue is full; ask again later. | return }
  if (%tb.search.nick != $null) { notice $nick Another search is running; ask again in a minute. | return }
  ; Forgotten after 90 s if its answer never comes.
  set -u90 %tb.search.nick $nick
  set -u90 %tb.search.words $left($2-, 100)
  ; From 6.1 the search runs on a thread of the host's own, for up to 60 s, while the
  ; client goes on, once the wait has made way for it (StopWaiting ends it at once;
  ; the next wait still reports a track that changed meanwhile). Older clients search
  ; at once, up to 2 s.
  if ($version < 6.1 || $script(announce.mrc)) tb.searched
  elseif (%tb.async == wait) noop $dll($tb.dll, StopWaiting, $null)
  else tb.next
}

; The search's answer: the entries of the best rank, best first.
alias -l tb.searched {
  var %nick = %tb.search.nick
  var %words = %tb.search.words
  unset %tb.search.*
  if (%nick == $null) return
  var %found = $dll($tb.dll, FindBestTracks, %words)
  if (%found == $null) { notice %nick Nothing in Winamp's playlist matches: %words | return }
  if (%found == 0) { notice %nick The playlist is long and the search ran out of time; ask again in a minute, and it goes on where it stopped. | return }
  if ($numtok(%found, 32) == 1) { tb.queue %nick %found | return }
  var %offer
  var %i = 1
  while (%i <= 3 && $gettok(%found, %i, 32) != $null) {
    var %offer = %offer %i $+ . $dll($tb.dll, GetPlaylistTitle, $v1)
    inc %i
  }
  hadd -mu120 tb.choices %nick $gettok(%found, 1-3, 32)
  notice %nick Several match: %offer -- pick one with !request and its number, such as !request 2.
}

; Queues the entry $2 for the user $1, unless it plays now, waits already, or played or
; was asked for in the last hour.
alias -l tb.queue {
  var %nick = $1
  var %entry = $2
  if ($istok(%tb.queue.who, %nick, 32)) { notice %nick Your request is still waiting its turn (!wrongsong takes it back). | return }
  if ($numtok(%tb.queue, 32) >= 10) { notice %nick The queue is full; ask again later. | return }
  if (%entry == $dll($tb.dll, NowPlaying, {index})) { notice %nick That one is playing now. | return }
  if ($istok(%tb.queue, %entry, 32)) { notice %nick That one is in the queue already. | return }
  if ($hget(tb.recent, %entry) != $null) { notice %nick That one played or was asked for in the last hour; pick another. | return }
  var %title = $dll($tb.dll, GetPlaylistTitle, %entry)
  if (%title == $null) { notice %nick That one is no longer in the playlist. | return }
  set %tb.queue %tb.queue %entry
  set %tb.queue.who %tb.queue.who %nick
  hadd -m tb.titles %entry %title
  hadd -mu3600 tb.recent %entry asked
  msg %tb.channel %nick asked for %title (number $numtok(%tb.queue, 32) in the queue)
  if (!$timer(tb.queue)) .timertb.queue 0 1 tb.tick
}

; Takes back the user's last request that still waits; it may be asked for again.
on *:TEXT:!wrongsong:#:{
  if ($chan != %tb.channel) return
  var %at = $findtok(%tb.queue.who, $nick, $findtok(%tb.queue.who, $nick, 0, 32), 32)
  if (%at == 0) { notice $nick You have no request waiting. | return }
  var %entry = $gettok(%tb.queue, %at, 32)
  set %tb.queue $deltok(%tb.queue, %at, 32)
  set %tb.queue.who $deltok(%tb.queue.who, %at, 32)
  if ($hget(tb.recent, %entry) == asked) hdel tb.recent %entry
  msg %tb.channel $nick took back $hget(tb.titles, %entry)
  hdel tb.titles %entry
}

; ---- The queue -----------------------------------------------------------------------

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
