// The now-playing line: where its facts come from.
#pragma once

// Which source a line's facts come from.
enum class NowPlayingSource { None, Player, MediaSession };

// In this order: the player while it plays or is paused; else a media session that
// plays or is paused; else the player, if it runs; else a media session; else none.
NowPlayingSource ChooseNowPlayingSource(bool playerRuns, bool playerPlaying, bool sessionFound, bool sessionPlaying);
