// NowPlayingIfChanged, WaitForChange and StopWaiting on the simulated platform: waits run
// on simulated threads, as a host's asynchronous call runs on a thread of its own, and
// the virtual clock makes their seconds cost no real time.
#include "tests/support/expect.h"
#include "platform/winrt_abi.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace expect;

constexpr std::uint32_t titleAddress = 0x00421000;
constexpr std::int64_t ticksPerSecond = 10000000;

// One asynchronous call of WaitForChange: its data text, its parameters buffer, and what came back when.
struct Waiter {
    HWND owner;
    DataBuffer data;
    DataBuffer parameters;
    BOOL nopause = FALSE;
    int result = 0;
    bool done = false;
    std::int64_t endedAtMs = -1;
    HANDLE thread = nullptr;
};

DWORD WINAPI RunWait(void* parameter) {
    Waiter& waiter = *static_cast<Waiter*>(parameter);
    waiter.result =
        WaitForChange(waiter.owner, nullptr, waiter.data.data(), waiter.parameters.data(), FALSE, waiter.nopause);
    waiter.endedAtMs = sim::TheWorld().clockMs;
    waiter.done = true;
    return 0;
}

class Changes : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        host = sim::OpenWindow("HostMainWindow", "Host", true);
        StartPlayer(u"Marla Quinn - Harbour Lights");
    }

    void TearDown() override {
        for (auto& waiter : waiters) EXPECT_TRUE(waiter->done) << "a wait was still pending";
        sim::FinishThreads();
        for (auto& waiter : waiters) CloseHandle(waiter->thread);
        EXPECT_EQ(0, world.liveAllocations);
    }

    // A player that plays title, 1:01 into a track of 4:05.
    void StartPlayer(const std::u16string& title) {
        player = sim::StartUnicodePlayer(u"");
        sim::Answer(0, 0, 0x5092);
        sim::Answer(104, 0, 1);
        sim::Answer(105, 0, 61000);
        sim::Answer(105, 2, 245000);
        Plays(title);
    }

    // As the player does, its window title shows the track too.
    void Plays(const std::u16string& title) {
        sim::Answer(3034, 0, titleAddress);
        sim::PutPlayerMemory(titleAddress, (title + u'\0').data(), (title.size() + 1) * 2);
        if (sim::Window* window = sim::FindOpenWindow(player)) window->wideTitle = u"1. " + title + u" - Winamp";
    }

    FakeSession& AddSession(const char16_t* title, std::int32_t status) {
        FakeMediaWorld& media = sim::TheMedia();
        media.sessions.emplace_back();
        FakeSession& session = media.sessions.back();
        session.appId = u"Spotify.exe";
        session.title = title;
        session.artist = u"Marla Quinn";
        session.albumTitle = u"Tidewater";  // Spotify without an album and a track number is an ad
        session.status = status;
        session.endTicks = 245 * ticksPerSecond;
        return session;
    }

    // Starts WaitForChange with data on a thread of its own, as a host's asynchronous call;
    // it begins before this returns.
    Waiter& Start(const std::string& data, BOOL nopause = FALSE) {
        waiters.push_back(std::make_unique<Waiter>());
        Waiter& waiter = *waiters.back();
        waiter.owner = host;
        waiter.nopause = nopause;
        Fill(waiter.data, data);
        Fill(waiter.parameters, "");
        DWORD ignored;
        waiter.thread = CreateThread(nullptr, 0, RunWait, &waiter, 0, &ignored);
        EXPECT_NE(nullptr, waiter.thread);
        ::Sleep(1);
        return waiter;
    }

    void Finish(Waiter& waiter) { ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(waiter.thread, 200000000)); }

    // A change reported: RunCommand, "ALIAS $1-" and the line, between 1 and 2 s after it happened.
    void ExpectReport(Waiter& waiter, const std::string& command, const std::string& line, std::int64_t changedAtMs) {
        ASSERT_NO_FATAL_FAILURE(Finish(waiter));
        EXPECT_EQ(RunCommand, waiter.result);
        EXPECT_TRUE(Holds(waiter.data, command));
        EXPECT_TRUE(Holds(waiter.parameters, line));
        EXPECT_GE(waiter.endedAtMs - changedAtMs, 1000);
        EXPECT_LE(waiter.endedAtMs - changedAtMs, 2000);
    }

    // An end without news: Continue, and neither buffer written.
    void ExpectNoReport(Waiter& waiter) {
        ASSERT_NO_FATAL_FAILURE(Finish(waiter));
        EXPECT_EQ(Continue, waiter.result);
        EXPECT_TRUE(Unchanged(waiter.data));
        EXPECT_TRUE(Unchanged(waiter.parameters));
    }

    std::string IfChanged(const std::string& format) { return ReturnedText(NowPlayingIfChanged, format); }

    HWND host = nullptr;
    HWND player = nullptr;
    std::vector<std::unique_ptr<Waiter>> waiters;
};

// ---- NowPlayingIfChanged ---------------------------------------------------------------

TEST_F(Changes, NowPlayingIfChangedSaysEachTrackOnce) {
    const std::string line = "Marla Quinn - Harbour Lights [1:01/4:05]";
    EXPECT_EQ(line, IfChanged(""));  // the first call: NowPlaying's default line
    EXPECT_EQ("", IfChanged(""));
    sim::Answer(105, 0, 62000);
    EXPECT_EQ("", IfChanged(""));  // the position is no change
    sim::Answer(104, 0, 3);
    EXPECT_EQ("", IfChanged(""));  // nor a pause, without {status}
    EXPECT_EQ("Paused", IfChanged("{status}"));
    sim::Answer(104, 0, 1);
    EXPECT_EQ("Playing", IfChanged("{status}"));
    Plays(u"Next Song");
    EXPECT_EQ("Next Song [1:02/4:05]", IfChanged(""));
    sim::ClosePlayer();
    EXPECT_EQ("", IfChanged(""));  // nothing plays: empty, but it counts
    StartPlayer(u"Next Song");
    EXPECT_EQ("Next Song [1:01/4:05]", IfChanged(""));  // so the same track is new again

    Fill(buffer, "");
    EXPECT_EQ(Continue, NowPlayingIfChanged(owner, nullptr, nullptr, nullptr, FALSE, FALSE));
}

TEST_F(Changes, NowPlayingIfChangedRemembersTheSixteenTemplatesUsedLast) {
    auto templateNumber = [](int n) { return "{title} " + std::to_string(n); };
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ("Marla Quinn - Harbour Lights " + std::to_string(n), IfChanged(templateNumber(n)));
    EXPECT_EQ("", IfChanged(templateNumber(1)));  // 1 is now the most recent, 2 the oldest
    EXPECT_EQ("Marla Quinn - Harbour Lights 17", IfChanged(templateNumber(17)));  // takes 2's place
    EXPECT_EQ("", IfChanged(templateNumber(1)));
    EXPECT_EQ("", IfChanged(templateNumber(3)));
    EXPECT_EQ("Marla Quinn - Harbour Lights 2", IfChanged(templateNumber(2)));  // forgotten: a first call again
}

// ---- WaitForChange: what it reports -------------------------------------------------------

TEST_F(Changes, ATrackChangeIsReportedWithTheAliasAndTheLineAsItsText) {
    Waiter& waiter = Start("600 np.changed {title} [{pos}/{len}] 100%$me|");
    ::Sleep(3000);
    sim::Answer(105, 0, 64000);  // the position runs on: no change
    ::Sleep(3000);
    Plays(u"Tom $nick & 50% | Co - Tides");
    std::int64_t changedAt = world.clockMs;
    ExpectReport(waiter, "np.changed $1-", "Tom $nick & 50% | Co - Tides [1:04/4:05] 100%$me|", changedAt);
}

TEST_F(Changes, AStateThatLastsLessThanASecondIsNeverReported) {
    Waiter& flicker = Start("10 np {title}");
    ::Sleep(2000);
    Plays(u"Between Tracks");
    ::Sleep(900);
    Plays(u"Marla Quinn - Harbour Lights");
    ExpectNoReport(flicker);

    // A gap to nothing and a title that lasts 0.9 s on the way to the next track: only that one.
    Waiter& next = Start("600 np {title}");
    ::Sleep(2000);
    sim::ClosePlayer();
    ::Sleep(500);
    StartPlayer(u"Between Tracks");
    ::Sleep(900);
    Plays(u"Next Track");
    ExpectReport(next, "np $1-", "Next Track", world.clockMs);

    // A media session's state comes from a snapshot that may be a quarter second old:
    // a flicker seen late and its end seen early is still no report, wherever it falls.
    sim::ClosePlayer();
    AddSession(u"Harbour Lights", mediaStatusPlaying);
    for (int offsetMs = 0; offsetMs < 250; offsetMs += 50) {
        SCOPED_TRACE(offsetMs);
        Waiter& media = Start("5 np {title} ({source})");
        ::Sleep(static_cast<DWORD>(1500 + offsetMs));
        sim::TheMedia().sessions[0].title = u"Between Tracks";
        ::Sleep(950);
        sim::TheMedia().sessions[0].title = u"Harbour Lights";
        ExpectNoReport(media);
    }
}

TEST_F(Changes, APauseIsAChangeOnlyForATemplateWithTheStatus) {
    const struct {
        const char* data;
        bool reported;
        const char* line;
    } cases[] = {
        {"5 np {title} [{pos}]", false, ""},
        {"5 np {title} ({status})", true, "Marla Quinn - Harbour Lights (Paused)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        Waiter& waiter = Start(c.data);
        ::Sleep(1000);
        sim::Answer(104, 0, 3);
        std::int64_t pausedAt = world.clockMs;
        if (c.reported) ExpectReport(waiter, "np $1-", c.line, pausedAt);
        else ExpectNoReport(waiter);
        sim::Answer(104, 0, 1);
    }
}

TEST_F(Changes, AChangeBetweenTwoWaitsIsReportedByTheNextOne) {
    Waiter& first = Start("600 np {title}");
    ::Sleep(1000);
    Plays(u"Second");
    ExpectReport(first, "np $1-", "Second", world.clockMs);
    // While the script starts the next wait, the track changes again.
    Plays(u"Third");
    std::int64_t changedAt = world.clockMs;
    ::Sleep(500);
    Waiter& next = Start("600 np {title}");
    ASSERT_NO_FATAL_FAILURE(Finish(next));
    EXPECT_EQ(RunCommand, next.result);
    EXPECT_TRUE(Holds(next.parameters, "Third"));
    EXPECT_LE(next.endedAtMs - changedAt, 2000);
}

TEST_F(Changes, EachSourceAndAMoveBetweenThem) {
    // A media session while the player is gone.
    sim::ClosePlayer();
    AddSession(u"Harbour Lights", mediaStatusPlaying);
    Waiter& media = Start("600 np {title} via {source}");
    ::Sleep(2000);
    sim::TheMedia().sessions[0].title = u"Tides";
    ExpectReport(media, "np $1-", "Marla Quinn - Tides via Spotify.exe", world.clockMs);

    // The player starts playing: the line moves to it.
    Waiter& toPlayer = Start("600 np {title} via {source}");
    ::Sleep(2000);
    StartPlayer(u"Harbour Lights");
    ExpectReport(toPlayer, "np $1-", "Harbour Lights via Winamp", world.clockMs);

    // Both go: a move to nothing is reported too, with no text.
    Waiter& toNothing = Start("600 np {title} via {source}");
    ::Sleep(2000);
    sim::ClosePlayer();
    sim::TheMedia().sessions.clear();
    ExpectReport(toNothing, "np $1-", "", world.clockMs);
}

// While the player plays the line needs no media session, but the wait keeps the media
// worker (which ends after a minute without a media call) for the moment it does.
TEST_F(Changes, TheMediaWorkerStaysWhileAWaitMayNeedIt) {
    AddSession(u"Tides", mediaStatusPlaying);
    Waiter& waiter = Start("900 np {title}");
    ::Sleep(300000);
    EXPECT_EQ(2, world.threadsRunning);  // the wait and the media worker
    EXPECT_EQ(0, world.libraryEndedThreads);
    sim::Answer(104, 0, 0);  // the player stops: the session's line
    ExpectReport(waiter, "np $1-", "Marla Quinn - Tides", world.clockMs);
}

int MessagesToThePlayer() {
    int messages = 0;
    for (const sim::LogRow& row : sim::TheWorld().log)
        messages += row.call == sim::Call::SendMessage || row.call == sim::Call::SendMessageTimeout ||
                    row.call == sim::Call::PostMessage;
    return messages;
}

// A wait that runs all evening costs the player no more messages than the timer that it
// replaces, NowPlayingIfChanged once a second, and looks the window up no more often;
// its report still comes within 2 s of a change.
TEST_F(Changes, AWaitWithoutAChangeCostsThePlayerNoMoreThanATimer) {
    // The player playing; then stopped, beside a media session that plays.
    for (const char* format : {"{title}", "{title} ({status}) [{pos}/{len}] {bitrate} kbps", "", "{title} via {app}"}) {
        SCOPED_TRACE(format);
        if (format[0] == '\0' || std::string(format).find("{app}") != std::string::npos) {
            if (sim::TheMedia().sessions.empty()) AddSession(u"Harbour Lights", mediaStatusPlaying);
            sim::Answer(104, 0, 0);
        }
        ClearLog();
        for (int second = 0; second < 60; ++second) {
            IfChanged(format);
            ::Sleep(1000);
        }
        const int timerMessages = MessagesToThePlayer();
        int timerLookups = 0;
        for (const sim::LogRow& row : world.log) timerLookups += row.call == sim::Call::FindWindow;
        Waiter& waiter = Start(std::string("62 np ") + format);
        ::Sleep(1000);  // past its start, which compares with the line of its own
        ClearLog();
        ::Sleep(60000);
        const int waitMessages = MessagesToThePlayer();
        int lookups = 0;
        for (const sim::LogRow& row : world.log) lookups += row.call == sim::Call::FindWindow;
        EXPECT_LE(waitMessages, timerMessages);
        EXPECT_LE(lookups, timerLookups);
        ExpectNoReport(waiter);
        std::printf("    over 60 s: %d messages to the player from the wait, %d from a timer\n", waitMessages,
                    timerMessages);
    }
    sim::TheMedia().sessions.clear();
    sim::Answer(104, 0, 1);
    // Still within 2 s, wherever between two looks it falls: a new track, a pause, a play
    // again, a media session's new title.
    auto reported = [this](DWORD offsetMs, const std::function<void()>& change, const std::string& line) {
        SCOPED_TRACE(line + ", " + std::to_string(offsetMs) + " ms after a whole second");
        Waiter& waiter = Start("600 np {title} ({status})");
        ::Sleep(30000 + offsetMs);
        change();
        ExpectReport(waiter, "np $1-", line, world.clockMs);
    };
    for (DWORD offsetMs = 0; offsetMs < 500; offsetMs += 50) {
        const std::string track = "Track " + std::to_string(offsetMs);
        reported(
            offsetMs, [&] { Plays(std::u16string(track.begin(), track.end())); }, track + " (Playing)");
        reported(
            offsetMs, [] { sim::Answer(104, 0, 3); }, track + " (Paused)");
        reported(
            offsetMs, [] { sim::Answer(104, 0, 1); }, track + " (Playing)");
    }
    FakeSession& session = AddSession(u"Harbour Lights", mediaStatusPlaying);
    reported(
        0, [] { sim::Answer(104, 0, 0); }, "Marla Quinn - Harbour Lights (Playing)");
    for (DWORD offsetMs = 0; offsetMs < 500; offsetMs += 50) {
        const std::u16string title = offsetMs % 100 == 0 ? u"Tides" : u"Harbour Lights";
        reported(
            offsetMs, [&] { session.title = title; }, "Marla Quinn - " + sim::ToUtf8(title) + " (Playing)");
    }
    reported(
        0,
        [this] {
            sim::TheMedia().sessions.clear();
            sim::Answer(104, 0, 3);
            Plays(u"Next Track");
        },
        "Next Track (Paused)");
    // A play of 0.9 s, seen only in the status, is a flicker.
    Waiter& flicker = Start("10 np {title} ({status})");
    ::Sleep(3000);
    sim::Answer(104, 0, 1);
    ::Sleep(900);
    sim::Answer(104, 0, 3);
    ExpectNoReport(flicker);
    // What neither the title nor the status shows comes with the whole line now and then,
    // at least every 10 s.
    Waiter& bitrate = Start("600 np {title} {bitrate} kbps");
    ::Sleep(3000);
    sim::Answer(126, 1, 320);
    std::int64_t changedAt = world.clockMs;
    ASSERT_NO_FATAL_FAILURE(Finish(bitrate));
    EXPECT_EQ(RunCommand, bitrate.result);
    EXPECT_TRUE(Holds(bitrate.parameters, "Next Track 320 kbps"));
    EXPECT_LE(bitrate.endedAtMs - changedAt, 10000 + 2000);
}

// The host's own thread calls while a wait polls on the host's asynchronous one, and the
// player restarts in between: each call works on the window that its own lookup found,
// the wait's poll on the old one to its end, the host's call on the new one.
TEST_F(Changes, EachThreadsCallWorksOnTheWindowItsOwnLookupFound) {
    HWND first = reinterpret_cast<HWND>(world.windows.back().id);  // the player of SetUp
    HWND restarted = nullptr;
    bool paused = false;
    world.whilePlayerHandles = [&] {
        if (paused || sim::CurrentThreadIndex() == 0) return;
        paused = true;
        ::Sleep(1);  // the poll's first answer: the host's thread runs meanwhile
    };
    Waiter& waiter = Start("3 np");
    while (!paused) ::Sleep(1);
    sim::ClosePlayer();
    restarted = sim::StartUnicodePlayer(u"1. Window Title - Winamp");
    Fill(buffer, "");
    EXPECT_EQ(ReturnValue, CallProcedure(GetPlayStatus, owner, buffer));  // while the wait's poll is half done
    EXPECT_TRUE(Holds(buffer, "Playing"));
    ASSERT_NO_FATAL_FAILURE(Finish(waiter));
    bool waitUsedTheFirst = false, hostUsedTheRestarted = false;
    for (const sim::World::PlayerWindowUse& use : world.playerWindowUses) {
        EXPECT_EQ(use.foundByThread, use.used) << "on thread " << use.thread;
        waitUsedTheFirst |= use.thread != 0 && use.used == first;
        hostUsedTheRestarted |= use.thread == 0 && use.used == restarted;
    }
    EXPECT_TRUE(waitUsedTheFirst);
    EXPECT_TRUE(hostUsedTheRestarted);
}

// What a change of the line is, as the waits see it: a key that differs in any bit of a
// UTF-16 unit, and a line that comes or goes even where its key (without the times) is empty.
TEST_F(Changes, AChangeInTheHighByteOfACharacterOrOfWhetherThereIsALine) {
    HostHandshake(7, 85, DataBuffer::capacity);
    const struct {
        const char* name;
        const char* data;
        std::function<void()> change;
        const char* line;
    } cases[] = {
        {"U+4E00 to U+5E00", "5 np {title}", [this] { Plays(u"\u5E00"); }, "\xE5\xB8\x80"},
        {"{pos} across a stop", "5 np {pos}", [] { sim::Answer(104, 0, 0); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Answer(104, 0, 1);
        Plays(u"\u4E00");
        Waiter& waiter = Start(c.data);
        ::Sleep(1000);
        c.change();
        ExpectReport(waiter, "np $1-", c.line, world.clockMs);
    }
}

// A StopWaiting that comes while the wait's poll confirms a change: the wait ends without
// news, as the host would otherwise run the alias after the script stopped waiting. The
// confirming poll is the last one before a first run's report; the second run, alike but
// for its template, stops the wait there, and that poll is slow.
TEST_F(Changes, AStopDuringThePollThatConfirmsAChangeEndsTheWaitWithoutNews) {
    std::vector<std::int64_t> pollsAt;  // of the wait's thread, since its start
    std::int64_t startedAt = 0, stopAtMs = -1;
    world.whilePlayerHandles = [&] {
        const sim::LogRow& row = world.log.back();
        if (sim::CurrentThreadIndex() == 0 || row.message != WM_USER || row.lParam != 104) return;
        pollsAt.push_back(world.clockMs - startedAt);
        if (pollsAt.back() != stopAtMs) return;
        world.msPerTimedSend = 300;
        StopWaiting(nullptr, nullptr, nullptr, nullptr, FALSE, FALSE);
    };
    auto run = [&](const std::string& data, const std::u16string& next) -> Waiter& {
        pollsAt.clear();
        startedAt = world.clockMs;
        Waiter& waiter = Start(data);
        ::Sleep(2000);
        Plays(next);
        EXPECT_NO_FATAL_FAILURE(Finish(waiter));
        world.msPerTimedSend = 1;
        return waiter;
    };
    Waiter& first = run("600 np {title}", u"Second");
    ASSERT_EQ(RunCommand, first.result);
    for (std::int64_t pollAt : pollsAt)
        if (startedAt + pollAt < first.endedAtMs) stopAtMs = pollAt;
    ASSERT_GE(stopAtMs, 2000);
    Plays(u"Marla Quinn - Harbour Lights");
    Waiter& stopped = run("600 np {title}.", u"Second");
    ExpectNoReport(stopped);
    EXPECT_NE(pollsAt.end(), std::find(pollsAt.begin(), pollsAt.end(), stopAtMs)) << "the run went otherwise";
}

// A first wait for a template, superseded by a newer one while it reads the state it
// begins from, records nothing: the newer wait's state stands, and a wait after it
// reports no change that was never there.
TEST_F(Changes, ASupersededFirstWaitRecordsNothing) {
    constexpr std::uint32_t nextTitleAddress = titleAddress + 0x1000;
    const std::u16string next = u"Next Song";
    bool superseded = false;
    Waiter* newer = nullptr;
    world.whilePlayerHandles = [&] {
        const sim::LogRow& row = world.log.back();
        if (superseded || sim::CurrentThreadIndex() == 0 || row.message != WM_USER || row.lParam != 3034) return;
        // The first wait has the old title's address; the track changes, and a newer wait begins.
        superseded = true;
        sim::PutPlayerMemory(nextTitleAddress, (next + u'\0').data(), (next.size() + 1) * 2);
        sim::Answer(3034, 0, nextTitleAddress);
        newer = &Start("600 np {title}");
    };
    Waiter& first = Start("600 np {title}");
    ASSERT_NO_FATAL_FAILURE(Finish(first));
    ASSERT_TRUE(superseded);
    ExpectNoReport(first);
    ::Sleep(3000);
    EXPECT_FALSE(newer->done);  // nothing changed since it began
    StopWaiting(nullptr, nullptr, nullptr, nullptr, FALSE, FALSE);
    ExpectNoReport(*newer);
    Waiter& after = Start("3 np {title}");
    ExpectNoReport(after);
}

// ---- WaitForChange: how a wait ends without news --------------------------------------------

TEST_F(Changes, AWaitEndsWithoutNewsOnItsTimeOutAStopOrANewerWait) {
    std::int64_t startedAt = world.clockMs;
    Waiter& timed = Start("2 np {title}");
    ExpectNoReport(timed);
    EXPECT_GE(timed.endedAtMs - startedAt, 2000);
    EXPECT_LE(timed.endedAtMs - startedAt, 2300);

    Waiter& stopped = Start("600 np {title}");
    ::Sleep(5100);  // between two polls, which come 5 times a second
    std::int64_t stoppedAt = world.clockMs;
    Fill(buffer, "anything");
    EXPECT_EQ(Continue, StopWaiting(host, nullptr, buffer.data(), nullptr, FALSE, FALSE));
    EXPECT_TRUE(Unchanged(buffer));
    ExpectNoReport(stopped);
    EXPECT_LE(stopped.endedAtMs - stoppedAt, 20);  // at once, not at the next poll

    Waiter& older = Start("600 np {title}");
    ::Sleep(3000);
    Waiter& newer = Start("600 other {title} ({status})");
    std::int64_t newerAt = world.clockMs;
    ExpectNoReport(older);
    EXPECT_LE(older.endedAtMs - newerAt, 300);
    Plays(u"Next");
    ExpectReport(newer, "other $1-", "Next (Playing)", world.clockMs);
}

TEST_F(Changes, UnloadDllKeepsTheLibraryForAWaitOrEndsItFirst) {
    Waiter* pending = &Start("600 np {title}");
    ::Sleep(1000);
    EXPECT_EQ(0, UnloadDll(1));
    EXPECT_FALSE(pending->done);
    for (int timeout : {0, 2}) {
        SCOPED_TRACE(timeout);
        EXPECT_EQ(1, UnloadDll(timeout));
        EXPECT_TRUE(pending->done);  // before UnloadDll answered
        ExpectNoReport(*pending);
        EXPECT_EQ(1, UnloadDll(1));  // nothing waits now
        pending = &Start("600 np {title}");
        ::Sleep(1000);
    }
    StopWaiting(host, nullptr, nullptr, nullptr, FALSE, FALSE);
    ExpectNoReport(*pending);
}

TEST_F(Changes, TheSecondsAreHeldWithinOneAndADay) {
    // Nothing changes: each waits out its time.
    const struct {
        const char* data;
        std::int64_t seconds;
    } cases[] = {{"0 np", 1}, {"1 np", 1}, {"000000000000000000000003 np {title}", 3}, {"86400 np", 86400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        std::int64_t startedAt = world.clockMs;
        Waiter& waiter = Start(c.data);
        ExpectNoReport(waiter);
        EXPECT_GE(waiter.endedAtMs - startedAt, c.seconds * 1000);
        EXPECT_LE(waiter.endedAtMs - startedAt, c.seconds * 1000 + 300);
    }
    // Beyond a day, or beyond 32 bits, is a day: it has not wrapped to a short wait.
    for (const char* data : {"86401 np", "4294967297 np", "99999999999999999999 np"}) {
        SCOPED_TRACE(data);
        Waiter& waiter = Start(data);
        ::Sleep(600000);
        EXPECT_FALSE(waiter.done);
        StopWaiting(host, nullptr, nullptr, nullptr, FALSE, FALSE);
        ExpectNoReport(waiter);
    }
}

// Each answers Continue at once, asking nothing and writing nothing.
TEST_F(Changes, AWaitThatMustNotWaitAnswersAtOnce) {
    const std::string longestAlias(64, 'a');
    const char* const badData[] = {
        "",      "np",    "x np",       "-5 np",         "+5 np",        " 5 np",
        "5",     "5 ",    "5x np",      "5.5 np",        "0x10 np",      "5 np$1",
        "5 n|p", "5 n%p", "5 \xC3\xA4", "5 np\t{title}", "5 np,{title}",
    };
    auto expectAtOnce = [&](const std::string& data, BOOL nopause) {
        SCOPED_TRACE(data);
        ClearLog();
        std::int64_t startedAt = world.clockMs;
        Waiter& waiter = Start(data, nopause);
        ASSERT_NO_FATAL_FAILURE(Finish(waiter));
        EXPECT_EQ(Continue, waiter.result);
        EXPECT_TRUE(Unchanged(waiter.data));
        EXPECT_TRUE(Unchanged(waiter.parameters));
        EXPECT_EQ(startedAt, waiter.endedAtMs);
        EXPECT_TRUE(LogIs(std::vector<sim::LogRow>{}));  // the player was not asked
    };
    for (const char* data : badData) expectAtOnce(data, FALSE);
    expectAtOnce("5 " + longestAlias + "a {title}", FALSE);
    expectAtOnce("5 np {title}", TRUE);  // nopause

    // On the host's own thread; a window that is not there counts as the host's.
    for (HWND callOwner : {host, reinterpret_cast<HWND>(std::uintptr_t{0x7770})}) {
        Waiter waiter;
        waiter.owner = callOwner;
        Fill(waiter.data, "5 np {title}");
        Fill(waiter.parameters, "");
        ClearLog();
        std::int64_t startedAt = world.clockMs;
        RunWait(&waiter);
        EXPECT_EQ(Continue, waiter.result);
        EXPECT_TRUE(Unchanged(waiter.data));
        EXPECT_EQ(startedAt, waiter.endedAtMs);
        EXPECT_TRUE(LogIs(std::vector<sim::LogRow>{}));
    }
    // Without a parameters buffer there is nowhere for the line.
    DataBuffer data;
    Fill(data, "5 np {title}");
    EXPECT_EQ(Continue, WaitForChange(host, nullptr, data.data(), nullptr, FALSE, FALSE));
    EXPECT_EQ(Continue, WaitForChange(host, nullptr, nullptr, nullptr, FALSE, FALSE));

    // The longest alias waits: it parses.
    Waiter& longest = Start("1 " + longestAlias + " {title}");
    ExpectNoReport(longest);
    EXPECT_GE(longest.endedAtMs, 1000);
}

// ---- Faults ------------------------------------------------------------------------------

// Every platform call of a wait that reports a change fails in turn, once and from then
// on: the wait ends with a report or without news, within its time, leaving nothing.
TEST_F(Changes, EveryFailedPlatformCallOfAWaitKeepsTheContract) {
    auto run = [this](long failAt, bool fromThenOn) {
        sim::Reset();
        ForgetHostHandshake();
        ForgetMediaState();
        ForgetChangeState();
        host = sim::OpenWindow("HostMainWindow", "Host", true);
        StartPlayer(u"First");
        Waiter waiter;
        waiter.owner = host;
        Fill(waiter.data, "4 np {title}");
        Fill(waiter.parameters, "");
        DWORD ignored;
        HANDLE thread = CreateThread(nullptr, 0, RunWait, &waiter, 0, &ignored);
        EXPECT_NE(nullptr, thread);
        // Counted from here: the calls of the wait (and the media worker it keeps), not the test's.
        if (failAt > 0) world.failAtCall = world.failableCalls + failAt;
        world.failFromThenOn = fromThenOn;
        ::Sleep(1000);
        Plays(u"Second");
        while (!waiter.done) ::Sleep(100);
        sim::FinishThreads();
        CloseHandle(thread);
        if (waiter.result == RunCommand) {
            EXPECT_TRUE(Holds(waiter.data, "np $1-"));
            std::string line = TextOf(waiter.parameters);
            // A first state that could not be read is nothing playing: then First is news.
            // A template that could not be read is NowPlaying's default.
            const std::set<std::string> lines = {"Second", "First", "", "Second [1:01/4:05]", "First [1:01/4:05]"};
            EXPECT_EQ(1u, lines.count(line)) << line;
            EXPECT_TRUE(Holds(waiter.parameters, line));
        } else {
            EXPECT_EQ(Continue, waiter.result);
            EXPECT_TRUE(Unchanged(waiter.data));
            EXPECT_TRUE(Unchanged(waiter.parameters));
        }
        EXPECT_LE(waiter.endedAtMs, 4300);
        EXPECT_EQ(0, world.liveAllocations);
        EXPECT_TRUE(world.openProcessHandles.empty());
        return world.faultsInjected;
    };
    run(0, false);
    const long cleanCalls = world.failableCalls;
    ASSERT_GT(cleanCalls, 20);
    for (bool fromThenOn : {false, true}) {
        for (long failAt = 1;; ++failAt) {
            SCOPED_TRACE("platform call " + std::to_string(failAt) +
                         (fromThenOn ? " and every one after it fail" : " fails"));
            ASSERT_LT(failAt, cleanCalls + 100);
            if (run(failAt, fromThenOn) == 0) break;
        }
    }
}

}  // namespace
