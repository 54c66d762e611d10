// Reading the fake provider's script.
#include "tools/media-provider/fake_script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The whole text must be a number: "30 ms" fails at the space. Base 0 takes 0x as hexadecimal and
// a leading 0 as octal, so "010" is 8. *number is set only on success.
bool ReadNumber(const std::string& text, std::int64_t* number) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0') return false;
    *number = value;
    return true;
}

// Read as 64 bits first, because 0x80070424 is 2147943460, more than a signed 32-bit number holds,
// and then cut to 32.
bool ReadHresult(const std::string& text, HRESULT* result) {
    std::int64_t number;
    if (!ReadNumber(text, &number)) return false;
    *result = WinrtError(static_cast<std::uint32_t>(number));
    return true;
}

// "ms 30" splits into the kind and its argument. The script is reset before the kind is looked at,
// so a second line for the same operation leaves no delay or error of the first behind.
bool ReadCompletion(const std::string& text, FakeOperationScript* script) {
    std::istringstream words(text);
    std::string kind, argument;
    words >> kind >> argument;
    std::int64_t number = 0;
    const bool hasNumber = ReadNumber(argument, &number);
    *script = FakeOperationScript();
    if (kind == "at-once") script->completion = FakeCompletion::AtOnce;
    else if (kind == "never") script->completion = FakeCompletion::Never;
    else if (kind == "ms" && hasNumber) script->completion = FakeCompletion::AfterTime, script->delayMs = number;
    else if (kind == "error" && ReadHresult(argument, &script->error)) script->completion = FakeCompletion::WithError;
    else return false;
    return true;
}

void AppendUtf16(std::uint32_t codePoint, FakeText* text) {
    if (codePoint >= 0x10000) {
        // Leaves 20 bits, ten for each surrogate. U+1F600 becomes 0xF600: the upper ten bits,
        // 0x3D, give D83D and the lower ten, 0x200, give DE00.
        codePoint -= 0x10000;
        *text += static_cast<WCHAR>(0xD800 + (codePoint >> 10));
        *text += static_cast<WCHAR>(0xDC00 + (codePoint & 0x3FF));
    } else {
        *text += static_cast<WCHAR>(codePoint);
    }
}

// UTF-8 with the escapes \r \n \t \\ and \uHHHH (any unit, lone surrogates included).
bool ReadText(const std::string& utf8, FakeText* text) {
    text->clear();
    // No step in the loop's head: each branch moves i by what it has consumed, two or six bytes
    // for an escape, one to four for a character.
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // A backslash at the very end has nothing to escape and falls through to be kept as a
        // plain character.
        if (lead == '\\' && i + 1 < utf8.size()) {
            const char escape = utf8[i + 1];
            i += 2;
            if (escape == 'r') *text += static_cast<WCHAR>('\r');
            else if (escape == 'n') *text += static_cast<WCHAR>('\n');
            else if (escape == 't') *text += static_cast<WCHAR>('\t');
            else if (escape == '\\') *text += static_cast<WCHAR>('\\');
            else if (escape == 'u' && i + 4 <= utf8.size()) {
                std::int64_t unit;
                if (!ReadNumber("0x" + utf8.substr(i, 4), &unit)) return false;
                *text += static_cast<WCHAR>(unit);
                i += 4;
            } else return false;
            continue;
        }
        // The lead byte tells the length; 0 marks a continuation byte, which can't start a
        // character.
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) return false;
        // The mask drops the length bits of the lead byte, and each further byte adds six bits.
        // For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9.
        std::uint32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        AppendUtf16(codePoint, text);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// A name gives its place in the table, Playing 4. Anything else must be a number and is kept even
// outside 0 to 5, so a script can publish a status that has no name.
bool ReadStatus(const std::string& text, std::int32_t* status) {
    static const char* const names[] = {"Closed", "Opened", "Changing", "Stopped", "Playing", "Paused"};
    for (int i = 0; i < 6; ++i)
        if (text == names[i]) return *status = i, true;
    std::int64_t number;
    if (!ReadNumber(text, &number)) return false;
    *status = static_cast<std::int32_t>(number);
    return true;
}

// Sets the flag of every control named (or all) to `value`.
bool ReadControls(const std::string& text, bool (&flags)[fakeControlCount], bool value) {
    std::istringstream words(text);
    std::string name;
    bool any = false;
    while (words >> name) {
        // The loop doesn't stop at a match, since "all" has to reach every control. A name that
        // matches none fails the line.
        bool known = false;
        for (int i = 0; i < fakeControlCount; ++i)
            if (name == "all" || name == FakeControlName(static_cast<FakeControl>(i))) flags[i] = value, known = true;
        if (!known) return false;
        any = true;
    }
    // A line that names no control is refused.
    return any;
}

// What the lines read so far have set; the initial values hold for keywords the script doesn't
// use. ReadFakeScript copies it to the world only after the last line.
struct Script {
    std::int64_t activationStallMs = 0;
    HRESULT requestResult = winrtOk;
    FakeOperationScript requestOperation;
    int currentSession = -1;
    bool managersFrozen = false;
    int serviceRestarts = 0;
    std::vector<FakeSession> sessions;
    std::string logPath;
};

// Changes the session by one line. The number is read up front, and the branches that need one
// test hasNumber before they store it; the comma and true after the assignment keep a stored 0
// from counting as a failure.
bool ReadSessionLine(const std::string& word, const std::string& rest, std::int64_t nowFileTime, FakeSession* session) {
    std::int64_t number = 0;
    const bool hasNumber = ReadNumber(rest, &number);
    // Pairs a keyword with the member it sets, so one loop serves all the text fields; TicksField
    // does the same for the times.
    struct TextField {
        const char* word;
        FakeText FakeSession::*field;
    };
    static const TextField texts[] = {{"title", &FakeSession::title},
                                      {"subtitle", &FakeSession::subtitle},
                                      {"artist", &FakeSession::artist},
                                      {"album", &FakeSession::albumTitle},
                                      {"album-artist", &FakeSession::albumArtist}};
    for (const TextField& text : texts)
        if (word == text.word) return ReadText(rest, &(session->*text.field));
    struct TicksField {
        const char* word;
        std::int64_t FakeSession::*field;
    };
    static const TicksField times[] = {{"start-ms", &FakeSession::startTicks},
                                       {"end-ms", &FakeSession::endTicks},
                                       {"position-ms", &FakeSession::positionTicks},
                                       {"min-seek-ms", &FakeSession::minSeekTicks},
                                       {"max-seek-ms", &FakeSession::maxSeekTicks}};
    // A millisecond is 10,000 ticks of 100 ns: end-ms 245000 is stored as 2450000000.
    for (const TicksField& time : times)
        if (word == time.word) return hasNumber && (session->*time.field = number * 10000, true);
    if (word == "track-number") return hasNumber && (session->trackNumber = static_cast<std::int32_t>(number), true);
    if (word == "no-properties") return session->hasProperties = false, rest.empty();
    if (word == "playback-info-stall-ms") return hasNumber && (session->playbackInfoStallMs = number, true);
    if (word == "properties") return ReadCompletion(rest, &session->propertiesOperation);
    if (word == "controls") return ReadCompletion(rest, &session->controlOperation);
    if (word == "status") return ReadStatus(rest, &session->status);
    // Counted back from the time the caller passed: 3000 is 30,000,000 ticks earlier.
    // updated-filetime below stores its number unchanged, so 0 stays 0.
    if (word == "updated-ms-ago")
        return hasNumber && (session->lastUpdatedFileTime = nowFileTime - number * 10000, true);
    if (word == "updated-filetime") return hasNumber && (session->lastUpdatedFileTime = number, true);
    if (word == "rate") {
        char* end = nullptr;
        session->rate = std::strtod(rest.c_str(), &end);
        // The test for empty is needed: strtod reads nothing from an empty text and leaves end at
        // the terminator, just as after a whole number.
        return session->hasRate = true, !rest.empty() && *end == '\0';
    }
    // The has flags tell a value of 0 from one that was not given: "shuffle 0" is present and off.
    if (word == "shuffle") return hasNumber && (session->hasShuffle = true, session->shuffleActive = number != 0, true);
    if (word == "repeat")
        return hasNumber &&
               (session->hasRepeatMode = true, session->repeatMode = static_cast<std::int32_t>(number), true);
    if (word == "type")
        return hasNumber &&
               (session->hasPlaybackType = true, session->playbackType = static_cast<std::int32_t>(number), true);
    // Lines take effect in order: "refuse all" and then "accept Play" leaves only Play accepted.
    // disable works on flags of its own.
    if (word == "refuse") return ReadControls(rest, session->accepts, false);
    if (word == "accept") return ReadControls(rest, session->accepts, true);
    if (word == "disable") return ReadControls(rest, session->enabled, false);
    if (word == "app-id-result") return ReadHresult(rest, &session->appIdResult);
    return false;
}

// Tries the keywords for the provider as a whole, then those that start a session; any other word
// goes to the session started last.
bool ReadLine(const std::string& word, const std::string& rest, std::int64_t nowFileTime, Script* script) {
    if (word == "request") return ReadCompletion(rest, &script->requestOperation);
    if (word == "request-result") return ReadHresult(rest, &script->requestResult);
    if (word == "activation-stall-ms") {
        std::int64_t number;
        return ReadNumber(rest, &number) && (script->activationStallMs = number, true);
    }
    // Takes the rest of the line as it stands, so the path may contain spaces.
    if (word == "log") return script->logPath = rest, true;
    if (word == "frozen-managers") return script->managersFrozen = true, rest.empty();
    if (word == "service-restarts") {
        std::int64_t number;
        return ReadNumber(rest, &number) && (script->serviceRestarts = static_cast<int>(number), true);
    }
    // The position counts session and profile lines together, from 0, and may be given before
    // them; -1 stands for none.
    if (word == "current") {
        std::int64_t number;
        if (rest == "none") return script->currentSession = -1, true;
        return ReadNumber(rest, &number) && (script->currentSession = static_cast<int>(number), true);
    }
    if (word == "session") {
        // Added first and then filled in place, which also makes it the one the following lines
        // change.
        script->sessions.emplace_back();
        return ReadText(rest, &script->sessions.back().appId);
    }
    if (word == "profile") {
        script->sessions.emplace_back();
        return FakeAppProfile(rest, nowFileTime, &script->sessions.back());
    }
    // Tested before back() is used, so a line that describes a session fails if none has been
    // started.
    return !script->sessions.empty() && ReadSessionLine(word, rest, nowFileTime, &script->sessions.back());
}

}  // namespace

bool ReadFakeScript(const std::string& text, std::int64_t nowFileTime, FakeMediaWorld* world, std::string* logPath,
                    int* badLine) {
    // All lines go into this local copy, which is why a bad line can return without having touched
    // the world.
    Script script;
    std::istringstream lines(text);
    std::string line;
    // Blank lines and comments count too, so *badLine is the line's number as an editor shows it.
    for (int number = 1; std::getline(lines, line); ++number) {
        // getline leaves the carriage return of a CRLF line end, which would otherwise end up in
        // the value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        // A # starts a comment only as the first character after the indentation; later in a line
        // it belongs to the value.
        if (start == std::string::npos || line[start] == '#') continue;
        // Only the one space after the word is dropped; further spaces, at the end too, stay part
        // of a title.
        const std::size_t end = line.find(' ', start);
        const std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string rest = end == std::string::npos ? std::string() : line.substr(end + 1);
        if (!ReadLine(word, rest, nowFileTime, &script)) {
            *badLine = number;
            return false;
        }
    }
    world->activationStallMs = script.activationStallMs;
    world->requestResult = script.requestResult;
    world->requestOperation = script.requestOperation;
    // No keyword sets these two results, so each script puts them back to success.
    world->currentSessionResult = winrtOk;
    world->sessionsResult = winrtOk;
    world->currentSession = script.currentSession;
    world->managersFrozen = script.managersFrozen;
    world->serviceRestarts = script.serviceRestarts;
    world->sessions = script.sessions;
    *logPath = script.logPath;
    return true;
}

std::string FakeRequestLine(const FakeControlRequest& request) {
    // The numbers take at most 11, 20 and 13 characters; with three spaces and the terminator that
    // leaves 48 for the name.
    char line[96];
    std::snprintf(line, sizeof line, "%s %d %lld %g", FakeControlName(request.control), request.session,
                  static_cast<long long>(request.value), request.rate);
    return line;
}
