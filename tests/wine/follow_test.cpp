// The host console's --follow against the real DLL, as a program of its own: each new
// line on its standard output or in its file, the file replaced whole under a reader,
// the history, and the end of its input. A change reaches the line within 2 s on the
// virtual clock (the native suite shows it wherever between two looks it falls); here,
// on a shared machine, within the wait's own figures (its longest look apart, 0.5 s,
// the hold of 1.25 s and a look of 0.2 s to confirm it) and a second for the load,
// each time printed. Waits for a process or a window allow a minute.
#include "tests/wine/harness/media_world.h"
#include "tests/wine/harness/suite.h"
#include "tools/host-console/line_file.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

constexpr DWORD changeReachesLineMs = 500 + 1250 + 200 + 1000;

std::string HostConsole() {
    std::string program = wine_host::standinProgram;
    program.erase(program.find_last_of('\\') + 1);
    return "\"" + program + "tinderbolt-host.exe\"";
}

std::string ScratchFile(const char* name) {
    return wine_host::scratchDirectory + "\\" + name;
}

// The whole file as it is now; false when it can't be opened. Opened as a reader that
// shares everything, so that it never stands in the writer's way.
bool ReadWhole(const std::string& path, std::string* text,
               DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    text->clear();
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text->append(chunk, got);
    CloseHandle(file);
    return true;
}

std::string FileText(const std::string& path) {
    std::string text;
    return ReadWhole(path, &text) ? text : "(no file)";
}

// A console started with --follow, its input a pipe of this test's, its output and its
// errors read line by line, each with the tick it came in at.
class Follower {
public:
    explicit Follower(const std::string& arguments) {
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        HANDLE inputRead = nullptr, outputWrite = nullptr, errorWrite = nullptr;
        CreatePipe(&inputRead, &input, &inheritable, 0);
        CreatePipe(&output, &outputWrite, &inheritable, 0);
        CreatePipe(&errors, &errorWrite, &inheritable, 0);
        for (HANDLE ours : {input, output, errors}) SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = inputRead;
        startup.hStdOutput = outputWrite;
        startup.hStdError = errorWrite;
        std::string line = HostConsole() + " " + arguments;
        PROCESS_INFORMATION started = {};
        if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
            process = started.hProcess;
            CloseHandle(started.hThread);
        }
        for (HANDLE theirs : {inputRead, outputWrite, errorWrite}) CloseHandle(theirs);
        outputReader = std::thread([this] { ReadLines(output, &lines, &outputText); });
        errorReader = std::thread([this] { ReadLines(errors, nullptr, &errorText); });
    }

    ~Follower() {
        CloseInput();
        if (process != nullptr && WaitForSingleObject(process, wine_host::patienceMs) != WAIT_OBJECT_0)
            TerminateProcess(process, WAIT_TIMEOUT);
        outputReader.join();
        errorReader.join();
        for (HANDLE handle : {process, output, errors})
            if (handle != nullptr) CloseHandle(handle);
    }

    bool Started() const { return process != nullptr; }

    void CloseInput() {
        if (input != nullptr) CloseHandle(input);
        input = nullptr;
    }

    struct Line {
        std::string text;
        DWORD at;
    };
    // The output's lines so far.
    std::vector<Line> Lines() {
        std::lock_guard<std::mutex> held(lock);
        return lines;
    }
    std::string Errors() {
        std::lock_guard<std::mutex> held(lock);
        return errorText;
    }
    // Waits for the output's line number index; false when the console ended first.
    bool WaitForLine(std::size_t index, DWORD timeoutMs = wine_host::patienceMs) {
        return wine_host::WaitUntil([&] { return Lines().size() > index; }, timeoutMs);
    }
    // Waits for the console to end; its exit code, WAIT_TIMEOUT when it did not.
    DWORD Exit(DWORD timeoutMs = wine_host::patienceMs) {
        if (!wine_host::WaitUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, timeoutMs))
            return WAIT_TIMEOUT;
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        return code;
    }

private:
    void ReadLines(HANDLE from, std::vector<Line>* into, std::string* text) {
        std::string partial;
        char chunk[1024];
        DWORD got = 0;
        while (ReadFile(from, chunk, sizeof chunk, &got, nullptr) && got > 0) {
            DWORD at = GetTickCount();
            std::lock_guard<std::mutex> held(lock);
            text->append(chunk, got);
            partial.append(chunk, got);
            for (std::size_t end; into != nullptr && (end = partial.find('\n')) != std::string::npos;) {
                // A console's standard output in text mode ends its lines with CR LF.
                std::size_t length = end > 0 && partial[end - 1] == '\r' ? end - 1 : end;
                into->push_back({partial.substr(0, length), at});
                partial.erase(0, end + 1);
            }
        }
    }

    HANDLE process = nullptr, input = nullptr, output = nullptr, errors = nullptr;
    std::mutex lock;
    std::vector<Line> lines;
    std::string outputText, errorText;
    std::thread outputReader, errorReader;
};

class Follow : public StandinForUtf8Host {
protected:
    void SetUp() override {
        StandinForUtf8Host::SetUp();
        media_world::WriteScript("");
        ASSERT_NO_FATAL_FAILURE(StandinForUtf8Host::Start("realistic"));
        Control("PlayTrack", "1");
        ASSERT_EQ("Playing", Value("GetPlayStatus"));
        for (const char* name : {"line.txt", "history.txt"}) DeleteFileA(ScratchFile(name).c_str());
    }

    // Waits until the file holds text; the tick it was first seen so, or 0.
    DWORD WhenFileHolds(const std::string& path, const std::string& text) {
        DWORD seenAt = 0;
        wine_host::WaitUntil([&] {
            std::string now;
            if (ReadWhole(path, &now) && now == text) seenAt = GetTickCount();
            return seenAt != 0;
        });
        return seenAt;
    }
};

// The line at once, then the new track's line on the standard output and in the file
// within 2 s of the change, and the history with both, each after its local time.
TEST_F(Follow, TheStandinsNewTrackReachesTheOutputTheFileAndTheHistory) {
    const std::string line = ScratchFile("line.txt"), history = ScratchFile("history.txt");
    Follower printing("--follow \"{title} ({status})\"");
    Follower writing("--write \"" + line + "\" --history \"" + history + "\" --follow \"{title} ({status})\"");
    ASSERT_TRUE(printing.Started() && writing.Started());
    ASSERT_TRUE(printing.WaitForLine(0)) << printing.Errors();
    EXPECT_EQ("Marla Quinn - Harbour Lights (Playing)", printing.Lines()[0].text);
    ASSERT_NE(0u, WhenFileHolds(line, "Marla Quinn - Harbour Lights (Playing)")) << writing.Errors();
    Sleep(1500);  // both waits have begun, from the line they printed

    Control("PlayTrack", "3");
    const DWORD changedAt = GetTickCount();
    const DWORD inFileAt = WhenFileHolds(line, "Dr. Octavia - Slow Tide (Playing)");
    ASSERT_TRUE(printing.WaitForLine(1)) << printing.Errors();
    const Follower::Line printed = printing.Lines()[1];
    EXPECT_EQ("Dr. Octavia - Slow Tide (Playing)", printed.text);
    EXPECT_LE(printed.at - changedAt, changeReachesLineMs);
    ASSERT_NE(0u, inFileAt) << FileText(line);
    EXPECT_LE(inFileAt - changedAt, changeReachesLineMs);
    std::printf("    the new line came %lu ms (output) and %lu ms (file) after the change\n",
                static_cast<unsigned long>(printed.at - changedAt), static_cast<unsigned long>(inFileAt - changedAt));

    // A pause is a change for this template; nothing playing prints an empty line.
    Control("Stop");
    ASSERT_TRUE(printing.WaitForLine(2)) << printing.Errors();
    EXPECT_EQ("", printing.Lines()[2].text);
    EXPECT_NE(0u, WhenFileHolds(line, ""));
    Control("PlayTrack", "3");  // the same line again
    ASSERT_TRUE(printing.WaitForLine(3)) << printing.Errors();
    ASSERT_NE(0u, WhenFileHolds(line, "Dr. Octavia - Slow Tide (Playing)"));

    printing.CloseInput();
    writing.CloseInput();
    EXPECT_EQ(0u, printing.Exit()) << printing.Errors();
    EXPECT_EQ(0u, writing.Exit()) << writing.Errors();
    EXPECT_EQ("", writing.Errors());
    EXPECT_EQ(4u, printing.Lines().size());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(LineFileTemporary(line).c_str())) << "left beside the file";
    // No empty line, and the third track's line once, though it came twice in a row.
    std::string entries = FileText(history);
    const char* const expected[] = {"Marla Quinn - Harbour Lights (Playing)", "Dr. Octavia - Slow Tide (Playing)"};
    std::size_t at = 0;
    for (const char* entry : expected) {
        std::size_t end = entries.find("\r\n", at);
        ASSERT_NE(std::string::npos, end) << entries;
        std::string row = entries.substr(at, end - at);
        // 2027-01-04T07:12:03+01:00, the offset being the local time's.
        ASSERT_GE(row.size(), 26u) << row;
        EXPECT_EQ('T', row[10]) << row;
        EXPECT_TRUE(row[19] == '+' || row[19] == '-') << row;
        EXPECT_EQ(':', row[22]) << row;
        EXPECT_EQ(std::string(" ") + entry, row.substr(25)) << row;
        at = end + 2;
    }
    EXPECT_EQ(entries.size(), at) << entries;
}

TEST_F(Follow, AMediaSessionsNewTitleReachesTheOutputAndTheFile) {
    Control("Stop");
    const std::string line = ScratchFile("line.txt");
    media_world::WriteScript(
        "session Spotify.exe\ntitle Harbour Lights\nartist Marla Quinn\nalbum Tidewater\nstatus Playing\n");
    Sleep(400);  // past the snapshot of an earlier script
    Follower printing("--select Spotify --follow \"{title} via {source}\"");
    Follower writing("--write \"" + line + "\" --follow \"{title} via {source}\"");
    ASSERT_TRUE(printing.WaitForLine(0)) << printing.Errors();
    EXPECT_EQ("Marla Quinn - Harbour Lights via Spotify.exe", printing.Lines()[0].text);
    ASSERT_NE(0u, WhenFileHolds(line, "Marla Quinn - Harbour Lights via Spotify.exe")) << writing.Errors();
    Sleep(1500);

    media_world::WriteScript("session Spotify.exe\ntitle Tides\nartist Marla Quinn\nalbum Tidewater\nstatus Playing\n");
    const DWORD changedAt = GetTickCount();
    const DWORD inFileAt = WhenFileHolds(line, "Marla Quinn - Tides via Spotify.exe");
    ASSERT_TRUE(printing.WaitForLine(1)) << printing.Errors();
    EXPECT_EQ("Marla Quinn - Tides via Spotify.exe", printing.Lines()[1].text);
    EXPECT_LE(printing.Lines()[1].at - changedAt, changeReachesLineMs);
    ASSERT_NE(0u, inFileAt) << FileText(line);
    EXPECT_LE(inFileAt - changedAt, changeReachesLineMs);
    std::printf("    the new line came %lu ms (output) and %lu ms (file) after the change\n",
                static_cast<unsigned long>(printing.Lines()[1].at - changedAt),
                static_cast<unsigned long>(inFileAt - changedAt));
}

// A reader that holds the file without delete sharing: the line waits, said once, and
// the newest line is in the file once the reader lets go; none after is lost.
TEST_F(Follow, AReaderHoldingTheFileDelaysTheLineButLosesNone) {
    const std::string line = ScratchFile("line.txt");
    Follower writing("--write \"" + line + "\" --follow \"{title}\"");
    ASSERT_NE(0u, WhenFileHolds(line, "Marla Quinn - Harbour Lights")) << writing.Errors();
    Sleep(1500);
    HANDLE reader =
        CreateFileA(line.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    Control("PlayTrack", "2");
    ASSERT_TRUE(wine_host::WaitUntil([&] { return !writing.Errors().empty(); })) << "the failed write was not told";
    Control("PlayTrack", "3");
    Sleep(3000);  // past the second change's report and two tries more
    std::string held;
    ASSERT_TRUE(ReadWhole(line, &held));
    EXPECT_EQ("Marla Quinn - Harbour Lights", held);
    CloseHandle(reader);
    EXPECT_NE(0u, WhenFileHolds(line, "Dr. Octavia - Slow Tide")) << FileText(line);
    Control("PlayTrack", "1");
    EXPECT_NE(0u, WhenFileHolds(line, "Marla Quinn - Harbour Lights")) << FileText(line);
    const std::string told = writing.Errors();
    EXPECT_NE(std::string::npos, told.find(line + " is held open by another program, so it can't be replaced")) << told;
    EXPECT_EQ(told.find("tinderbolt-host:"), told.rfind("tinderbolt-host:")) << "said more than once:\n" << told;
}

// Ended by the end of its input, a pipe: it stops the wait and unloads the DLL first,
// and is gone well within the minute allowed here (it takes under half a second).
TEST_F(Follow, TheEndOfAPipedInputEndsIt) {
    Follower printing("--follow \"{title}\"");
    ASSERT_TRUE(printing.WaitForLine(0)) << printing.Errors();
    Sleep(1000);  // into its wait
    DWORD closedAt = GetTickCount();
    printing.CloseInput();
    EXPECT_EQ(0u, printing.Exit()) << printing.Errors();
    std::printf("    ended %lu ms after its input did\n", static_cast<unsigned long>(GetTickCount() - closedAt));
    EXPECT_EQ("", printing.Errors());
}

TEST_F(PlayerAbsent, FollowSaysWhyItCannotWriteTheFile) {
    const std::string folder = wine_host::scratchDirectory;
    const std::string readOnly = ScratchFile("read-only.txt");
    HANDLE file =
        CreateFileA(readOnly.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    const std::string missing = folder + "\\no-such-folder\\";
    const struct {
        std::string arguments;
        std::string firstLine;
    } cases[] = {
        {"--write \"" + missing + "line.txt\" --follow {title}",
         "tinderbolt-host: --write " + missing + "line.txt: the folder " + missing + " does not exist"},
        {"--history \"" + missing + "history.txt\" --follow {title}",
         "tinderbolt-host: --history " + missing + "history.txt: the folder " + missing + " does not exist"},
        {"--write \"" + folder + "\" --follow {title}",
         "tinderbolt-host: --write " + folder + " is a folder; give a file in it"},
        {"--write NUL --follow {title}", "tinderbolt-host: --write NUL is a device, not a file"},
        {"--write \"" + folder + "\\com1.txt\" --follow {title}",
         "tinderbolt-host: --write " + folder + "\\com1.txt is a device, not a file"},
        {"--write \"" + readOnly + "\" --follow {title}", "tinderbolt-host: --write " + readOnly + " is read-only"},
        {"--write line.txt GetTrackName", "tinderbolt-host: --write, --history and --select go with --follow"},
        {"--follow {title} --async",
         "tinderbolt-host: --follow makes its own calls: --calls, --async and --nopause don't go with it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        wine_host::ProgramRun run = wine_host::RunProgram(HostConsole() + " " + c.arguments, wine_host::patienceMs);
        EXPECT_EQ(2u, run.exitCode) << run.output;
        EXPECT_EQ(c.firstLine, run.output.substr(0, run.output.find('\n')));
    }
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(readOnly.c_str());
}

// 200 lines written while another thread reads the file 20,000 times, sharing
// everything: each read finds the file, and in it exactly one of the lines written.
TEST(LineFile, AReaderNeverSeesAPartOrNoFile) {
    const std::string path = ScratchFile("replaced.txt");
    // Lines of many lengths, so that a part of one is never another.
    auto lineNumber = [](int n) {
        return "line " + std::to_string(n) + std::string(static_cast<std::size_t>(n % 37) * 5, '~');
    };
    constexpr int writes = 200, reads = 20000;
    ASSERT_EQ(0u, ReplaceLineFile(path, lineNumber(0)));
    std::atomic<int> readsDone{0};
    int retried = 0;
    std::vector<DWORD> failures;
    std::thread writer([&] {
        for (int n = 1; n <= writes; ++n) {
            while (readsDone.load() < n * (reads / writes)) Sleep(0);  // spread over the reads
            // A reader this busy can outlast the move's own tries: then again, as the
            // console tries again a second later, until the line is in.
            DWORD error, firstTry = GetTickCount();
            while ((error = ReplaceLineFile(path, lineNumber(n))) != 0 && GetTickCount() - firstTry < 10000) ++retried;
            if (error != 0) failures.push_back(error);
        }
    });
    int missing = 0, wrong = 0;
    std::string sample;
    for (int read = 0; read < reads; ++read) {
        std::string text;
        if (!ReadWhole(path, &text)) {
            ++missing;
        } else {
            bool aLine = false;
            for (int n = 0; n <= writes && !aLine; ++n) aLine = text == lineNumber(n);
            if (!aLine && wrong++ == 0) sample = text;
        }
        readsDone.store(read + 1);
    }
    writer.join();
    std::printf("    %d writes were tried again while a read had the file open\n", retried);
    EXPECT_TRUE(failures.empty()) << failures.size() << " writes failed, the first with error " << failures[0];
    EXPECT_EQ(0, missing) << "reads that found no file, of " << reads;
    EXPECT_EQ(0, wrong) << "reads of something else than a whole line, of " << reads << ", such as \"" << sample
                        << "\"";
    EXPECT_EQ(lineNumber(writes), FileText(path));
    DeleteFileA(path.c_str());
}

}  // namespace
