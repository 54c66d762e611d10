// What the playlist procedures keep from one call to the next.
#pragma once

// Drops the titles that searches keep (FindTrack, FindTracks, FindBestTracks) and frees their memory,
// unless a search holds them right now: for tests, and before the library is unloaded.
void ForgetPlaylistCache();
// Whether searches keep titles now, in one block of the heap.
bool PlaylistTitlesAreKept();
