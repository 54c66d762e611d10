// The realistic player: what the real player (version 5.9.2) does with each message
// that the library sends, as plain data and free functions, with no window of its own.
//
// The stand-in's realistic mode keeps one RealisticPlayer, hands it every WM_COMMAND
// and WM_USER message, carries out the reply's effect (fades, shows a dialog or a
// window, answers a pointer to a text, closes or restarts) and sets its window title
// from RealisticWindowTitle after every message. Time is whatever millisecond clock
// the caller passes in (the stand-in passes GetTickCount, tests pass fixed values);
// it may wrap. Every text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RealisticTrack {
    const char* title;           // as the playlist holds it, "Artist - Song"
    const char* path;            // the file, or the stream's address
    std::int32_t lengthSeconds;  // -1 for a stream, which cannot be sought either
    std::int32_t sampleRateHz;
    std::int32_t bitRateKbps;
    std::int32_t channels;
};

extern const RealisticTrack realisticPlaylist[];
extern const std::int32_t realisticPlaylistLength;
// What PlayCD puts in place of the playlist once a CD drive is known.
extern const RealisticTrack realisticCdPlaylist[];
extern const std::int32_t realisticCdPlaylistLength;

// The title before the first play or track change: the program and its version.
extern const char realisticStartupTitle[];
constexpr std::int32_t realisticVersion = 0x5092;
// The fade of command 40147, on the player's own thread while the sender waits:
// this many Sleep(realisticFadeStepMs), then one Sleep(realisticFadeEndMs).
constexpr std::uint32_t realisticFadeSteps = 256;
constexpr std::uint32_t realisticFadeStepMs = 8;
constexpr std::uint32_t realisticFadeEndMs = 100;
constexpr std::uint32_t realisticSeekStepMs = 5000;
constexpr std::int32_t realisticVolumeStep = 4;
constexpr std::uint32_t realisticTitleScrollMs = 200;
// The argument of requests 122 and 123 that reads the value instead of setting it.
constexpr std::int32_t realisticQueryArgument = -666;

// The answers of request 104.
enum RealisticPlayStatus : std::int32_t {
    RealisticStopped = 0,
    RealisticPlaying = 1,
    RealisticPaused = 3,
};

// What the caller has to do on the player's behalf before the send may return.
enum RealisticEffect : std::int32_t {
    EffectNone,
    EffectFade,                // hold the sender through the fade's sleeps
    EffectOpenFileDialog,      // a modal dialog: the sender waits until it is closed
    EffectOpenLocationDialog,  // the same, for an address; RealisticDialogClosed when it goes
    EffectOpenWindow,          // a window titled text that does not hold the sender
    EffectAnswerText,          // the answer is a pointer to text, held in the player's memory
    EffectClose,               // the player ends; its window goes away
    EffectRestart,             // the window goes during the send, a new one comes up later
};

enum RealisticEncoding : std::int32_t {
    EncodingUtf16,
    EncodingAnsi,  // the player's ANSI code page
};

struct RealisticReply {
    std::int32_t answer;  // the message's result; commands always answer 0
    RealisticEffect effect;
    const char* text;            // EffectAnswerText, EffectOpenWindow; null otherwise
    RealisticEncoding encoding;  // EffectAnswerText
    // EffectAnswerText of an entry (211 to 214): the text goes into the player's one
    // buffer for its encoding, which the next such request overwrites, cut to this many
    // units with the terminator; 0: a text of its own, held for the life of the process.
    std::uint32_t entryBufferUnits = 0;
};

// The player's buffers for entry texts: files 1040 units, titles cut to 399 and a terminator.
constexpr std::uint32_t realisticFileBufferUnits = 1040;
constexpr std::uint32_t realisticTitleUnits = 400;

struct RealisticPlayer {
    std::vector<RealisticTrack> playlist{realisticPlaylist, realisticPlaylist + realisticPlaylistLength};
    // The media library's rating of each entry, 0-5, by entry; missing ones are 0.
    std::vector<std::int32_t> ratings;
    std::int32_t cursor = 0;   // the playlist position of request 125, set by 121 alone or by a track change
    std::int32_t loaded = -1;  // the entry in the title, in 3031 and 3034; -1 until the first play or change
                               // (3031 and 3034 then answer the cursor's)
    std::int32_t status = RealisticStopped;
    std::int32_t positionMs = 0;  // within the loaded entry, as of clockMs
    std::uint32_t clockMs = 0;
    std::int32_t volume = 200;  // 0..255
    std::int32_t panning = 0;   // -127..127
    bool shuffle = false;
    bool repeat = false;
    // Request 126 keeps the last played track's values after a stop; 0 before any play.
    std::int32_t sampleRateHz = 0;
    std::int32_t bitRateKbps = 0;
    std::int32_t channels = 0;
    bool locationDialogOpen = false;
    // The scrolling title starts again from its first step whenever the caption changes.
    std::string scrolledCaption;
    std::uint32_t scrollStartMs = 0;
    // Options of the real player, as a user would have set them.
    bool numberedTitle = true;  // "N. " in front of the title (the taskbar numbering option)
    bool scrollTitle = false;   // rotate the title every 200 ms
    bool cdDriveKnown = false;  // 40323 does nothing without one
};

// A player as it starts: the built-in playlist, nothing loaded, stopped, at nowMs.
RealisticPlayer NewRealisticPlayer(std::uint32_t nowMs);

// Moves the position on by the time that has passed while playing; at a track's end
// the next entry in the play order plays, and after the last one the player stops
// (with repeat on, it goes on from the first).
void AdvanceRealisticClock(RealisticPlayer& player, std::uint32_t nowMs);

// WM_COMMAND with wParam commandId, compared on its low 16 bits. Unknown ids do nothing.
RealisticReply HandleRealisticCommand(RealisticPlayer& player, std::uint32_t commandId, std::uint32_t nowMs);

// WM_USER with wParam argument and lParam code. Unknown codes answer 1.
RealisticReply AnswerRealisticRequest(RealisticPlayer& player, std::uint32_t argument, std::uint32_t code,
                                      std::uint32_t nowMs);

// WM_COPYDATA 100 and 1100: path (UTF-8) goes to the end of the playlist as it is,
// titled by its file name without folder or extension (a URL by itself).
void EnqueueRealistically(RealisticPlayer& player, const std::string& path);

// The playlist becomes count entries "Entry N - Filler" (N from 1, five digits), the
// last one titled lastTitle when that is not empty; for the test of a long playlist.
void FillRealisticPlaylist(RealisticPlayer& player, std::int32_t count, const std::string& lastTitle);

// The open-location dialog of EffectOpenLocationDialog has been closed.
void RealisticDialogClosed(RealisticPlayer& player);

// The playlist entry that comes step entries (+1 or -1) after entry in the play
// order, the shuffled one while shuffle is on; -1 past either end without repeat.
std::int32_t RealisticEntryAfter(const RealisticPlayer& player, std::int32_t entry, std::int32_t step);

// The main window's title at nowMs, in UTF-8.
std::string RealisticWindowTitle(RealisticPlayer& player, std::uint32_t nowMs);

// The stand-in's realistic mode also makes a hidden window of this class, which no
// real player has, so that a test can read what a script cannot: WM_USER with one
// of these wParam values answers that value of the player's state.
constexpr char realisticInspectionClass[] = "Tinderbolt realistic player state";
enum RealisticInspection : std::uint32_t {
    InspectVolume,
    InspectPanning,
    InspectShuffle,
    InspectRepeat,
};
