// include/tinderbolt.h, read as text, against the procedure table and the host's
// contract: every export declared once with its arguments, the result codes, and the
// handshake's structure in the order and types that hosts pass it.
#include "procedures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

std::string HeaderText() {
    std::ifstream file(TINDERBOLT_PUBLIC_HEADER);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Declaration {
    std::string result;
    std::string arguments;
    int count = 0;
};

TEST(PublicHeader, DeclaresEveryProcedureOnceWithItsArguments) {
    std::string header = HeaderText();
    ASSERT_FALSE(header.empty()) << "can't read " << TINDERBOLT_PUBLIC_HEADER;
    std::map<std::string, Declaration> declared;
    const std::regex declaration(R"(TINDERBOLT_API\s+(\w+)\s+WINAPI\s+(\w+)\(([^)]*)\);)");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration); it != std::sregex_iterator(); ++it) {
        Declaration& entry = declared[(*it)[2]];
        entry.result = (*it)[1];
        entry.arguments = (*it)[3];
        ++entry.count;
    }
    for (const procedures::Procedure& row : procedures::all) {
        SCOPED_TRACE(row.name);
        auto found = declared.find(row.name);
        ASSERT_NE(found, declared.end()) << "not declared";
        EXPECT_EQ(found->second.count, 1);
        if (row.argumentBytes == procedures::hostFrameBytes) {
            EXPECT_EQ(found->second.result, "int");
            EXPECT_EQ(found->second.arguments, "TINDERBOLT_ARGUMENTS");
        } else {
            // The handshake: one pointer of 4 bytes.
            EXPECT_EQ(row.argumentBytes, 4);
            EXPECT_EQ(found->second.result, "void");
            EXPECT_EQ(found->second.arguments, "LOADINFO *loadInfo");
        }
        declared.erase(found);
    }
    for (const auto& [name, entry] : declared) ADD_FAILURE() << name << " is declared but not exported";
}

TEST(PublicHeader, GivesTheHostsSixArgumentsAndItsResultCodes) {
    std::string header = HeaderText();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(header, match, std::regex(R"(#define TINDERBOLT_ARGUMENTS\s*\\\s*([^\n]*)\\\s*([^\n]*)\n)")));
    std::string arguments = std::regex_replace(match[1].str() + match[2].str(), std::regex(R"(\s+)"), " ");
    EXPECT_EQ(arguments, "HWND ownerWindow, UINT_PTR unused2, char *dataBuffer, UINT_PTR unused4, UINT_PTR unused5, UINT_PTR unused6");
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
    EXPECT_EQ(match[1], "900") << "the smallest buffer any known host gives";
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
    EXPECT_EQ(fields, "DWORD mVersion; HWND mHwnd; BOOL mKeep; BOOL mUnicode; DWORD mBeta; DWORD mBytes; ");
}

}  // namespace
