// The chat scripts of examples/script, read as text: every call into the DLL names it
// by a quoted path, which a folder with blanks (C:\Users\Jo Smith\...) needs in each
// form ($dll, $dllcall, the dll command), and every alias that the host runs when an
// asynchronous call ends, or that a wait hands back, is one the script defines for it.
// And /np's template on the simulated player.
#include "tests/support/expect.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines of a script that are code: comments (";" first) left out.
std::vector<std::string> CodeLines(const std::string& script) {
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] != ';') lines.push_back(line.substr(first));
    }
    return lines;
}

// The arguments of the identifier call whose "(" is at open: split at the commas of its
// own level, each trimmed.
std::vector<std::string> Arguments(const std::string& line, std::size_t open) {
    std::vector<std::string> arguments(1);
    int depth = 0;
    for (std::size_t i = open + 1; i < line.size(); ++i) {
        char c = line[i];
        if (c == '(') ++depth;
        if (c == ')' && depth-- == 0) break;
        if (c == ',' && depth == 0) arguments.emplace_back();
        else arguments.back() += c;
    }
    for (std::string& argument : arguments) {
        argument.erase(0, argument.find_first_not_of(' '));
        argument.erase(argument.find_last_not_of(' ') + 1);
    }
    return arguments;
}

bool IsQuotedText(const std::string& text) {
    static const std::regex quoted(R"((\$qt\(.*\))|(("|\$chr\(34\)).*("|\$chr\(34\))))");
    return std::regex_match(text, quoted);
}

struct Script {
    std::map<std::string, std::string> values;  // $name of "alias [-l] name return ...", %name of "var %name = ..."
    std::map<std::string, bool> aliases;        // name: whether the host may run it (not -l)
};

Script Definitions(const std::vector<std::string>& lines) {
    Script script;
    static const std::regex alias(R"(^alias\s+(-l\s+)?([\w.]+)(\s+return\s+(.*))?)");
    static const std::regex variable(R"(\bvar\s+(%[\w.]+)\s*=\s*(.*))");
    std::smatch match;
    for (const std::string& line : lines) {
        if (std::regex_search(line, match, alias)) {
            script.aliases[match[2]] = !match[1].matched;
            if (match[3].matched) script.values["$" + match[2].str()] = match[4];
        }
        if (std::regex_search(line, match, variable)) script.values[match[1]] = match[2];
    }
    return script;
}

// What is wrong with the script's calls into the DLL, one line each; none for a sound one.
std::vector<std::string> Problems(const std::string& text) {
    std::vector<std::string> problems;
    const std::vector<std::string> lines = CodeLines(text);
    const Script script = Definitions(lines);
    auto quoted = [&script](const std::string& file) {
        auto value = script.values.find(file);
        return IsQuotedText(file) || (value != script.values.end() && IsQuotedText(value->second));
    };
    auto runnable = [&script](const std::string& alias) {
        auto found = script.aliases.find(alias);
        return found != script.aliases.end() && found->second;
    };
    static const std::regex identifier(R"(\$(dll|dllcall)\()");
    static const std::regex command(R"((^|[\s{|)])dll\s+(\S+))");
    for (const std::string& line : lines) {
        for (auto it = std::sregex_iterator(line.begin(), line.end(), identifier); it != std::sregex_iterator(); ++it) {
            std::vector<std::string> arguments =
                Arguments(line, static_cast<std::size_t>(it->position() + it->length() - 1));
            if (!quoted(arguments[0])) problems.push_back("unquoted DLL path " + arguments[0] + " in: " + line);
            if ((*it)[1] != "dllcall") continue;
            if (arguments.size() < 3 || !runnable(arguments[1]))
                problems.push_back("$dllcall's alias is no alias of the script's own: " + line);
            // A wait hands back "ALIAS $1-" with the new line: ALIAS is its data's second word.
            std::smatch wait;
            if (arguments.size() == 4 && arguments[2] == "WaitForChange" &&
                (!std::regex_search(arguments[3], wait, std::regex(R"(^\d+\s+([\w.]+))")) || !runnable(wait[1])))
                problems.push_back("the wait's alias is no alias of the script's own: " + line);
        }
        std::smatch match;
        if (std::regex_search(line, match, command) && !quoted(match[2]))
            problems.push_back("unquoted DLL path " + match[2].str() + " in: " + line);
    }
    return problems;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(ChatScripts, EveryCallQuotesTheDllsPathAndNamesAnAliasOfItsOwn) {
    const std::string folder = TINDERBOLT_SOURCE_DIR "/examples/script/";
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str())) {
        while (dirent* entry = readdir(directory)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mrc") == 0) names.push_back(name);
        }
        closedir(directory);
    }
    ASSERT_GE(names.size(), 4u) << "the chat scripts are not in " << folder;
    for (const std::string& name : names) {
        const std::string text = FileText(folder + name);
        EXPECT_NE(std::string::npos, text.find("Tinderbolt.dll")) << name;
        for (const std::string& problem : Problems(text)) ADD_FAILURE() << name << ": " << problem;
    }
}

// now_playing.mrc's /np, with its template as the script passes it: "Now playing" only
// while the source plays.
class NowPlayingScript : public expect::Fixture {};

TEST_F(NowPlayingScript, SaysPausedForAPausedSource) {
    std::smatch call;
    const std::string script = FileText(TINDERBOLT_SOURCE_DIR "/examples/script/now_playing.mrc");
    ASSERT_TRUE(std::regex_search(script, call, std::regex(R"(\$dll\(%dll, NowPlaying, (.*)\)\n)")));
    const std::string format = call[1];
    sim::StartUnicodePlayer(u"3. Window Title - Winamp");
    sim::Answer(0, 0, 0x5092);
    sim::Answer(105, 0, 61000);
    sim::Answer(105, 2, 245000);
    const std::u16string title = u"Marla Quinn - Harbour Lights";
    sim::Answer(3034, 0, 0x00421000);
    sim::PutPlayerMemory(0x00421000, (title + u'\0').data(), (title.size() + 1) * 2);
    expect::HostHandshake(7, 85, 10240);
    sim::Answer(104, 0, 1);
    EXPECT_EQ("Now playing: Marla Quinn - Harbour Lights [1:01/4:05] via Winamp", ReturnedText(NowPlaying, format));
    sim::Answer(104, 0, 3);
    EXPECT_EQ("Paused: Marla Quinn - Harbour Lights [1:01/4:05] via Winamp", ReturnedText(NowPlaying, format));
}

// The check itself, on scripts of one fault each.
TEST(ChatScripts, TheCheckFindsAnUnquotedPathAndAnAliasThatNoneDefines) {
    const struct {
        const char* script;
        std::size_t problems;
    } cases[] = {
        {"alias -l d return $chr(34) $+ $scriptdir $+ Tinderbolt.dll $+ $chr(34)\n"
         "alias x.done { }\nalias x.seen { }\n"
         "alias x { noop $dllcall($d, x.done, WaitForChange, 60 x.seen {title}) | dll $d Play }\n"
         "; dll $scriptdir $+ Tinderbolt.dll Play: a comment\n",
         0},
        {"alias x { var %line = $dll($qt($scriptdir $+ Tinderbolt.dll), NowPlaying, {title}) }\n", 0},
        {"alias x { var %line = $dll($scriptdir $+ Tinderbolt.dll, NowPlaying, {title}) }\n", 1},
        {"alias -l d return $scriptdir $+ Tinderbolt.dll\nalias x { if (1) dll $d Play }\n", 1},
        {"alias x { var %d = $scriptdir $+ Tinderbolt.dll | noop $dll(%d, Play, $null) }\n", 1},
        {"alias -l d return \"C:\\Jo Smith\\Tinderbolt.dll\"\nalias x noop $dllcall($d, x.done, FindTrack, a)\n", 1},
        {"alias -l d return $qt(Tinderbolt.dll)\nalias -l x.done { }\nalias x noop $dllcall($d, x.done, FindTrack, "
         "a)\n",
         1},
        {"alias -l d return $qt(Tinderbolt.dll)\nalias x.done { }\n"
         "alias x noop $dllcall($d, x.done, WaitForChange, 60 x.gone {title})\n",
         1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems = Problems(c.script);
        EXPECT_EQ(c.problems, problems.size()) << c.script;
    }
}

}  // namespace
