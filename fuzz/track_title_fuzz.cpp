// The track-title rule on arbitrary window titles of up to 3000 bytes: the title rule
// alone on an exactly sized copy, then GetTrackName end to end with the title on a
// simulated player window, for a host with room for any title and for one without a
// handshake (900 bytes). Both must give the reference text, which is always a suffix of
// the title as cut at its first " - Winamp", the latter its first 899 bytes; GetTrackName
// with each control character blanked, as every player text reaches the host.
#include "fuzz/fuzz_input.h"
#include "host/frame.h"
#include "host/host_buffer.h"
#include "player/title.h"
#include "platform/simulated/world.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::size_t longestTitleTried = 3000;

// The title as the window read leaves it: at most 2047 bytes, ending at any zero byte.
std::string CutLikeTheWindowRead(const std::string& title) {
    std::string cut = title.substr(0, windowTitleCapacity - 1);
    return cut.substr(0, cut.find('\0'));
}

std::string ReferenceTrackTitle(const std::string& cutTitle) {
    std::string kept = cutTitle.substr(0, cutTitle.find(" - Winamp"));
    std::size_t dot = kept.find('.');
    if (dot == std::string::npos) return kept;
    return dot + 2 <= kept.size() ? kept.substr(dot + 2) : std::string();
}

// What a host reads of a player's text: each control character made a blank.
std::string AsTheHostReadsIt(std::string text) {
    for (char& c : text)
        if ((c >= 0x01 && c <= 0x1F) || c == 0x7F) c = ' ';
    return text;
}

bool IsSuffixOf(const std::string& tail, const std::string& text) {
    return tail.size() <= text.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void CheckTitleRule(const std::string& cutTitle, const std::string& expected) {
    // Exactly sized: a read past the terminator is a heap overflow.
    std::unique_ptr<char[]> title(new char[cutTitle.size() + 1]);
    std::memcpy(title.get(), cutTitle.c_str(), cutTitle.size() + 1);
    const char* result = TrackTitleFromWindowTitle(title.get());
    Require(result >= title.get() && result <= title.get() + cutTitle.size(), "the result lies within the title");
    Require(result == expected, "the title rule gives the reference text");
}

void CheckGetTrackName(const std::string& title, const std::string& expected, bool roomForAll) {
    sim::Reset();
    ForgetHostHandshake();
    // A host that reads the code page, with 4,151 bytes.
    LOADINFO host{6 | (32 << 16), nullptr, TRUE, FALSE, 0, 0};
    if (roomForAll) LoadDll(&host);
    sim::StartPlayer(title);
    const char entryText[] = "entry text";
    std::unique_ptr<char[]> dataBuffer(new char[windowTitleCapacity]);
    std::memset(dataBuffer.get(), 0x5A, windowTitleCapacity);
    std::memcpy(dataBuffer.get(), entryText, sizeof entryText);
    int result = GetTrackName(nullptr, 0, dataBuffer.get(), 0, 0, 0);
    Require(result == ReturnValue, "GetTrackName gives ReturnValue with the player present");
    Require(dataBuffer.get() == AsTheHostReadsIt(expected), "GetTrackName writes the reference text");
    Require(sim::TheWorld().liveAllocations == 0, "GetTrackName releases its title buffer");
    Require(sim::TheWorld().boxes.empty(), "GetTrackName shows no box once the player is found");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string title(reinterpret_cast<const char*>(data), std::min(size, longestTitleTried));
    std::string cutTitle = CutLikeTheWindowRead(title);
    std::string expected = ReferenceTrackTitle(cutTitle);
    Require(IsSuffixOf(expected, cutTitle.substr(0, cutTitle.find(" - Winamp"))),
            "the reference is a suffix of the cut title");
    CheckTitleRule(cutTitle, expected);
    CheckGetTrackName(title, expected, true);
    // The simulated code page is 1252, whose every character is one byte: cut anywhere.
    CheckGetTrackName(title, expected.substr(0, 899), false);
    return 0;
}
