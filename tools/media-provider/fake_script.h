// The fake provider's script: media sessions as lines of UTF-8 text, which the Wine
// suites and the demonstration write and change between steps.
//
//   # a comment
//   request ms 30               RequestAsync: at-once | ms N (on another thread) | error 0xHHHHHHHH | never
//   request-result 0x80070424   RequestAsync itself fails so
//   activation-stall-ms 20000   the activation factory is handed out only after so long
//   current 1                   GetCurrentSession: the session at that position (from 0), or none
//   log C:\path\requests.log    every Try* request is appended there, a line each
//   frozen-managers             each manager lists the sessions as they were when it was made
//                               (C++/WinRT issue 1310: only a new RequestAsync gets the latest)
//   service-restarts 1          the media service has restarted so often: objects made before
//                               the latest answer 0x800706BA (RPC_S_SERVER_UNAVAILABLE)
//   session Spotify.exe         a new session with that app id; the lines below describe it
//   profile spotify-ad          a new session as a real app publishes it (FakeAppProfile); lines below change it
//   title Harbour Lights        also subtitle, artist, album, album-artist; \r \n \t \\ \uHHHH escapes
//   track-number 3              the track's number (0 unless given)
//   no-properties               TryGetMediaPropertiesAsync completes with null
//   playback-info-stall-ms 9000 GetPlaybackInfo, a synchronous call, answers only after so long
//   properties never            how TryGetMediaPropertiesAsync completes (as request)
//   status Playing              Closed, Opened, Changing, Stopped, Playing, Paused or a number
//   start-ms 0 / end-ms 245000 / position-ms 60000
//   updated-ms-ago 3000         LastUpdatedTime that long before the script was read
//   updated-filetime 0          LastUpdatedTime as it stands
//   rate 1.5 / shuffle 1 / repeat 2 / type 1    the references that are null unless given
//   controls ms 50              how the Try* operations complete (as request)
//   refuse Play Next            the app answers false to these (all: every request)
//   disable Next                the controls' Is*Enabled answers false
//
// A request's log line: "<Name> <session position> <value> <rate>", e.g. "Position 0 1234567 0".
#pragma once

#include "platform/simulated/fake_sessions.h"

#include <string>

// Replaces the world's sessions and answers by the script's; the hooks, the string maker,
// the clock and the log of requests stay. False, with the world as it was, at the first
// line it can't read (*badLine, from 1).
bool ReadFakeScript(const std::string& script, std::int64_t nowFileTime, FakeMediaWorld* world, std::string* logPath,
                    int* badLine);

// A request as its log line, without the line end.
std::string FakeRequestLine(const FakeControlRequest& request);
