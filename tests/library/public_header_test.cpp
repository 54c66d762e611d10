// include/tinderbolt.h, read as text, against the procedure table and the host's
// contract: every export listed once at its ordinal with its arguments, the result
// codes, and the handshake's structure in the order and types that hosts pass it. And
// the library's sources as an indexer reads them: every export a function by its name.
#include "tests/support/procedures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string HeaderText() {
    std::ifstream file(TINDERBOLT_PUBLIC_HEADER);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The export list's entries: P(ordinal, name) for the host's six-argument procedures,
// H(ordinal, name) for the handshake.
struct ListEntry {
    std::string kind;
    int ordinal = 0;
    int count = 0;
};

std::map<std::string, ListEntry> ExportList(const std::string& header) {
    std::map<std::string, ListEntry> listed;
    std::smatch list;
    if (!std::regex_search(header, list, std::regex(R"(#define TINDERBOLT_EXPORTS\(P, H\)((?:[^\n]*\\\n)*[^\n]*)\n)")))
        return listed;
    const std::string body = list[1];
    const std::regex entry(R"(\b([PH])\((\d+), (\w+)\))");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), entry); it != std::sregex_iterator(); ++it) {
        ListEntry& e = listed[(*it)[3]];
        e.kind = (*it)[1];
        e.ordinal = std::stoi((*it)[2]);
        ++e.count;
    }
    return listed;
}

TEST(PublicHeader, ListsEveryProcedureOnceAtItsOrdinalWithItsArguments) {
    std::string header = HeaderText();
    ASSERT_FALSE(header.empty()) << "can't read " << TINDERBOLT_PUBLIC_HEADER;
    std::map<std::string, ListEntry> listed = ExportList(header);
    ASSERT_FALSE(listed.empty()) << "no TINDERBOLT_EXPORTS(P, H) list";
    // Each P entry is declared by one expansion, with the host's six arguments.
    EXPECT_TRUE(std::regex_search(header, std::regex(R"(#define TINDERBOLT_DECLARE_PROCEDURE\(ordinal, name\) )"
                                                     R"(TINDERBOLT_API int WINAPI name\(TINDERBOLT_ARGUMENTS\);)")));
    EXPECT_TRUE(std::regex_search(header, std::regex(R"(TINDERBOLT_EXPORTS\(TINDERBOLT_DECLARE_PROCEDURE, \w+\))")));
    for (const procedures::Procedure& row : procedures::all) {
        SCOPED_TRACE(row.name);
        auto found = listed.find(row.name);
        ASSERT_NE(found, listed.end()) << "not listed";
        EXPECT_EQ(1, found->second.count);
        EXPECT_EQ(row.ordinal, found->second.ordinal);
        if (row.argumentBytes == procedures::hostFrameBytes) {
            EXPECT_EQ("P", found->second.kind);
        } else {
            // The handshake and the unload question: one argument of 4 bytes, declared on their own.
            EXPECT_EQ(4, row.argumentBytes);
            EXPECT_EQ("H", found->second.kind);
            const std::string declarations[][2] = {{"LoadDll", R"(void WINAPI LoadDll\(LOADINFO \*loadInfo\);)"},
                                                   {"UnloadDll", R"(int WINAPI UnloadDll\(int mTimeout\);)"}};
            bool declared = false;
            for (const auto& d : declarations)
                if (d[0] == row.name) declared = std::regex_search(header, std::regex("TINDERBOLT_API " + d[1]));
            EXPECT_TRUE(declared);
        }
        listed.erase(found);
    }
    for (const auto& [name, entry] : listed) ADD_FAILURE() << name << " is listed but not in the procedure table";
}

TEST(PublicHeader, GivesTheHostsSixArgumentsAndItsResultCodes) {
    std::string header = HeaderText();
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(header, match, std::regex(R"(#define TINDERBOLT_ARGUMENTS\s*\\\s*([^\n]*)\\\s*([^\n]*)\n)")));
    std::string arguments = std::regex_replace(match[1].str() + match[2].str(), std::regex(R"(\s+)"), " ");
    EXPECT_EQ("HWND ownerWindow, HWND activeWindow, char *dataBuffer, char *parameters, BOOL show, BOOL nopause",
              arguments);
    const struct {
        const char* name;
        procedures::Result value;
    } codes[] = {{"TINDERBOLT_CONTINUE", procedures::Result::Continue},
                 {"TINDERBOLT_RUN_COMMAND", procedures::Result::RunCommand},
                 {"TINDERBOLT_RETURN_VALUE", procedures::Result::ReturnValue}};
    for (const auto& code : codes) {
        std::regex definition("#define " + std::string(code.name) + R"( (\d+))");
        ASSERT_TRUE(std::regex_search(header, match, definition)) << code.name;
        EXPECT_EQ(std::stoi(match[1]), static_cast<int>(code.value)) << code.name;
    }
    ASSERT_TRUE(std::regex_search(header, match, std::regex(R"(#define TINDERBOLT_DATA_CAPACITY (\d+))")));
    EXPECT_EQ("900", match[1]) << "the smallest buffer any known host gives";
}

TEST(PublicHeader, LoadInfoHasTheHandshakesFieldsInOrder) {
    std::string header = HeaderText();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(header, match, std::regex(R"(typedef struct LOADINFO \{([^}]*)\} LOADINFO;)")));
    std::string body = std::regex_replace(match[1].str(), std::regex(R"(/\*[^*]*\*/)"), "");
    std::string fields;
    const std::regex field(R"((\w+)\s+(\w+);)");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), field); it != std::sregex_iterator(); ++it)
        fields += (*it)[1].str() + " " + (*it)[2].str() + "; ";
    EXPECT_EQ("DWORD mVersion; HWND mHwnd; BOOL mKeep; BOOL mUnicode; DWORD mBeta; DWORD mBytes; ", fields);
}

std::string FileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A caller compares the header's version with what the DLL it loaded says; both come
// from the numbers in host/version.h, which the resources state too.
TEST(PublicHeader, StatesTheLibrarysOwnVersion) {
    const std::string header = HeaderText();
    const std::string library = FileText(std::string(TINDERBOLT_SOURCE_DIR) + "/host/version.h");
    std::string dotted;
    for (const char* part : {"MAJOR", "MINOR", "PATCH", "BUILD"}) {
        SCOPED_TRACE(part);
        const std::regex number("\n#define TINDERBOLT_VERSION_" + std::string(part) + " (\\d+)\n");
        std::smatch inLibrary, inHeader;
        ASSERT_TRUE(std::regex_search(library, inLibrary, number));
        ASSERT_TRUE(std::regex_search(header, inHeader, number));
        EXPECT_EQ(inLibrary[1], inHeader[1]);
        dotted += (dotted.empty() ? "" : ".") + inLibrary[1].str();
    }
    std::smatch text;
    ASSERT_TRUE(std::regex_search(header, text, std::regex(R"re(\n#define TINDERBOLT_VERSION "([^"]*)"\n)re")));
    EXPECT_EQ(dotted, text[1]);
}

// A C program may have a Play or a Test of its own: with TINDERBOLT_NO_PROTOTYPES the
// header declares no function, and gives a pointer type for each kind of export.
TEST(PublicHeader, LeavesOutEveryDeclarationWithNoPrototypes) {
    const std::string header = HeaderText();
    std::string outside;  // the header without its #ifndef TINDERBOLT_NO_PROTOTYPES parts
    std::istringstream lines(header);
    int depth = 0, guarded = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("#if", 0) == 0) {
            ++depth;
            if (line == "#ifndef TINDERBOLT_NO_PROTOTYPES") guarded = depth;
        }
        if (guarded == 0) outside += line + "\n";
        if (line.rfind("#endif", 0) == 0) {
            if (guarded == depth) guarded = 0;
            --depth;
        }
    }
    EXPECT_NE(std::string::npos, header.find("TINDERBOLT_EXPORTS(TINDERBOLT_DECLARE_PROCEDURE"));
    EXPECT_EQ(std::string::npos, outside.find("TINDERBOLT_EXPORTS(TINDERBOLT_DECLARE_PROCEDURE")) << outside;
    EXPECT_FALSE(std::regex_search(outside, std::regex(R"(TINDERBOLT_API\s+\w+\s+WINAPI\s+\w+\s*\()"))) << outside;
    for (const char* type : {R"(typedef int\(WINAPI \*TinderboltProcedure\)\(TINDERBOLT_ARGUMENTS\);)",
                             R"(typedef void\(WINAPI \*TinderboltLoadDll\)\(LOADINFO \*loadInfo\);)",
                             R"(typedef int\(WINAPI \*TinderboltUnloadDll\)\(int mTimeout\);)"})
        EXPECT_TRUE(std::regex_search(outside, std::regex(type))) << type;
}

// What the command prints on its standard output, run in the source folder; *status is
// its exit status (-1 when it could not be started).
std::string OutputInSources(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen((std::string("cd '") + TINDERBOLT_SOURCE_DIR + "' && " + command).c_str(), "r");
    if (pipe == nullptr) {
        *status = -1;
        return output;
    }
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    *status = pclose(pipe);
    return output;
}

// ctags stands for every indexer: a definition whose name is made up by a macro would
// show as a function named after the macro, and the export would not show at all.
TEST(LibrarySources, DefineEveryExportAsAFunctionByItsName) {
    std::string command =
        std::string("'") + TINDERBOLT_CTAGS +
        "' -x --_xformat='%N %K %F' --languages=C++ --kinds-C++=f -R host player system media now_playing library";
    int status = 0;
    std::string output = OutputInSources(command, &status);
    ASSERT_EQ(0, status) << command << "\n" << output;
    std::map<std::string, std::vector<std::string>> definedIn;
    std::istringstream lines(output);
    for (std::string name, kind, file; lines >> name >> kind >> file;)
        if (kind == "function") definedIn[name].push_back(file);
    for (const procedures::Procedure& row : procedures::all) {
        auto found = definedIn.find(row.name);
        if (found == definedIn.end()) {
            ADD_FAILURE() << row.name << " is not a function to ctags";
            continue;
        }
        EXPECT_EQ(1u, found->second.size()) << row.name << " is defined more than once";
    }
}

// The rooms of the library, lowest first: each includes only itself and the rooms below
// it, as the README's layout says. The top room, which stops the library's work and
// answers About, may know them all.
TEST(LibrarySources, IncludeOnlyTheirOwnRoomAndTheRoomsBelow) {
    struct Room {
        const char* name;
        std::vector<std::string> mayInclude;
    };
    const std::vector<Room> rooms = {
        {"platform", {"platform"}},
        {"host", {"platform", "include", "host"}},
        {"player", {"platform", "include", "host", "player"}},
        {"media", {"platform", "include", "host", "media"}},
        {"system", {"platform", "include", "host", "system"}},
        {"now_playing", {"platform", "include", "host", "player", "media", "now_playing"}},
        {"library", {"platform", "include", "host", "player", "media", "system", "now_playing", "library"}},
    };
    int status = 0;
    std::string output = OutputInSources(
        "grep -rHo '^#include \"[^/\"]*/' platform host player media system now_playing library", &status);
    ASSERT_EQ(0, status) << output;
    std::istringstream lines(output);
    int includes = 0;
    for (std::string line; std::getline(lines, line);) {
        // platform/simulated/world.h:#include "platform/
        std::string file = line.substr(0, line.find(':'));
        std::string room = file.substr(0, file.find('/'));
        std::size_t quote = line.find('"');
        std::string included = line.substr(quote + 1, line.size() - quote - 2);
        ++includes;
        for (const Room& r : rooms) {
            if (room != r.name) continue;
            bool allowed = false;
            for (const std::string& below : r.mayInclude) allowed = allowed || included == below;
            EXPECT_TRUE(allowed) << file << " includes from " << included << "/, not a room below " << room;
        }
    }
    EXPECT_LT(50, includes) << "the search found the library's includes:\n" << output;
}

// What the library gives back to the system (a heap block, a handle, a COM reference, a
// WinRT string) it gives back in the one holder only: host/held.h's, through the GiveBack
// of a Kind (with the release that the COM reference's calls). A line of code that makes
// one of those calls elsewhere gives it back by hand.
TEST(LibrarySources, GiveBackBlocksHandlesAndReferencesOnlyInTheirHolders) {
    struct Allowed {
        std::string file;
        std::string definition;  // empty: anywhere in the file
    };
    const std::vector<Allowed> allowed = {
        {"host/held.h", ""},
        {"media/session_reader.h", "GiveBack"},
        {"media/session_reader.cpp", "ReleaseWinrtObject"},
        // A COM object of the library's own gives itself back when its count reaches 0.
        {"media/session_reader.cpp", "HandlerRelease"},
    };
    const std::string rooms = " host player media system now_playing library";
    int status = 0;
    std::string tags = OutputInSources(std::string("'") + TINDERBOLT_CTAGS +
                                           "' -x --_xformat='%F %n %{end} %N' --fields=+e --languages=C++ "
                                           "--kinds-C++=fcs -R" +
                                           rooms,
                                       &status);
    ASSERT_EQ(0, status) << tags;
    struct Definition {
        int first, last;
        std::string name;
    };
    std::map<std::string, std::vector<Definition>> definitions;
    std::istringstream tagLines(tags);
    for (std::string tag; std::getline(tagLines, tag);) {
        // media/session_reader.h 41 41 operator bool
        std::istringstream fields(tag);
        std::string file;
        Definition d;
        fields >> file >> d.first >> d.last >> std::ws;
        std::getline(fields, d.name);
        definitions[file].push_back(d);
    }
    std::string hits = OutputInSources(
        "grep -rnE '(HeapFree|CloseHandle|ReleaseWinrtObject|WindowsDeleteString|HandlerRelease)\\(|->Release\\(' "
        "--include='*.cpp' "
        "--include='*.h'" +
            rooms,
        &status);
    ASSERT_EQ(0, status) << hits;
    std::istringstream lines(hits);
    int inTheHolders = 0;
    for (std::string line; std::getline(lines, line);) {
        // media/winrt_sessions.cpp:58:    ReleaseKeptSessions(&kept);
        std::size_t colon = line.find(':'), second = line.find(':', colon + 1);
        std::string file = line.substr(0, colon);
        int number = std::stoi(line.substr(colon + 1, second - colon - 1));
        std::string code = line.substr(second + 1);
        std::size_t start = code.find_first_not_of(' ');
        // Declarations and definitions begin in the first column; comments are no calls.
        if (start == 0 || code.compare(start, 2, "//") == 0) continue;
        bool permitted = false;
        for (const Allowed& a : allowed) {
            if (a.file != file) continue;
            if (a.definition.empty()) permitted = true;
            for (const Definition& d : definitions[file])
                permitted = permitted || (d.name == a.definition && d.first <= number && number <= d.last);
        }
        inTheHolders += file == "host/held.h" ? 1 : 0;
        EXPECT_TRUE(permitted) << line << "\n(given back by hand, outside a holder)";
    }
    EXPECT_LE(2, inTheHolders) << "the search found the holders' own calls:\n" << hits;
}

}  // namespace
