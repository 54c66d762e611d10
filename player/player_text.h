// Texts in the player's memory: it answers some requests with the address of a text,
// which is read from its process. Shared by the playing texts, the playlist and the
// now-playing line.
#pragma once

#include "player/quiet.h"

#include <cstddef>

constexpr std::size_t longestPlayerText = 2048;  // characters; a longer text is cut there

enum class TextOutcome { Written, NoText, NoAnswer };
enum class TextForm { Utf16, EightBit };

// Room for the longest text and its terminator in either form, and for an 8-bit text
// made UTF-16; from the heap, as a frame of its size would need probing of the stack.
struct PlayerText {
    WCHAR wide[longestPlayerText + 1];
    unsigned char bytes[longestPlayerText + 1];
};

// A text as read: UTF-16 units in wide, or, for an 8-bit text that is no UTF-8, the
// ANSI bytes in ansi (zero-ended); length counts the units or bytes.
struct ReadText {
    const WCHAR* wide;
    const char* ansi;
    std::size_t length;
};

// Where a call's requests for texts go: the window that the call's one lookup found, or,
// with freshLookup, the window found afresh before each request (kept here, so that a
// text is read from the process of the window that gave its address).
struct PlayerRoute {
    HWND window;
    bool freshLookup;
};

// The process of the player's window, opened for reading its texts; null when it cannot
// be opened or its addresses are not whole on this build. The caller closes it.
HANDLE OpenPlayerForReading(HWND player);

// The text of unitBytes-wide units at address, read from process into text (room for
// longestPlayerText units and one more): its units before the terminator, or -1.
long ReadPlayerText(HANDLE process, std::uint32_t address, unsigned char* text, std::uint32_t unitBytes);

// Whether an answer can be the address of a text of the form.
bool IsTextAddress(std::int32_t answer, TextForm form);

// A request along the route, in time.
bool AskQuietRequest(PlayerRoute& route, LPARAM requestCode, WPARAM argument, std::int32_t* answer);

// The text at the player's answer, read into text. Written means *read is set.
TextOutcome ReadAnsweredText(PlayerText& text, std::int32_t answer, TextForm form, PlayerRoute& route, ReadText* read);

// Asks for a text and reads it when the player gives one.
TextOutcome AskForText(PlayerText& text, LPARAM requestCode, WPARAM argument, TextForm form, PlayerRoute& route,
                       ReadText* read);

// Writes a read text into dataBuffer for the host.
void WriteReadText(char* dataBuffer, const ReadText& read);

// The title of the player's Unicode window, cut as GetTrackName cuts it, into text.
TextOutcome ReadWindowTitle(PlayerText& text, PlayerRoute& route, ReadText* read);

// The text of a playlist entry (from 0), as GetPlaylistTitle and GetPlaylistFile give it.
HostResult EntryTextValue(char* dataBuffer, std::int32_t entry, LPARAM entryWide, LPARAM entryEightBit);

// The UTF-16 title (213) of the entry that the player of version plays next, as
// GetNextTrack finds the entry, into text, from player, which the caller's lookup found.
// False also while shuffle is on: the shuffle table may name an entry unrelated to the
// current one.
bool ReadNextEntryTitle(HWND player, std::int32_t version, PlayerText& text, const WCHAR** units, std::size_t* length);
