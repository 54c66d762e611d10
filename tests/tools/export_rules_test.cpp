// The rules that dll_file_check applies, on made-up export tables and import lists:
// each fault that the real DLL could have is reported, by name.
#include "export_rules.h"

#include <gtest/gtest.h>

namespace {

const std::vector<NamedOrdinal> expectedExports = {{1, "About"}, {2, "OpenWinAmp"}, {3, "Play"}};

struct ListCase {
    const char* what;
    std::vector<NamedOrdinal> actual;
    std::vector<std::string> problems;
};

TEST(ExportRules, CompareExportListsNamesEachDifference) {
    const ListCase cases[] = {
        {"identical", expectedExports, {}},
        {"same entries in another order", {{3, "Play"}, {1, "About"}, {2, "OpenWinAmp"}}, {}},
        {"gap", {{1, "About"}, {3, "Play"}}, {"ordinal 2: missing, expected 'OpenWinAmp'"}},
        {"renamed",
         {{1, "About"}, {2, "OpenWinamp"}, {3, "Play"}},
         {"ordinal 2: exported as 'OpenWinamp', expected 'OpenWinAmp'"}},
        {"two swapped",
         {{1, "About"}, {2, "Play"}, {3, "OpenWinAmp"}},
         {"ordinal 2: exported as 'Play', expected 'OpenWinAmp'",
          "ordinal 3: exported as 'OpenWinAmp', expected 'Play'"}},
        {"alias on one ordinal",
         {{1, "About"}, {1, "Credits"}, {2, "OpenWinAmp"}, {3, "Play"}},
         {"ordinal 1: 2 exports ('About', 'Credits'), expected only 'About'"}},
        {"extra",
         {{1, "About"}, {2, "OpenWinAmp"}, {3, "Play"}, {43, "DllMain"}},
         {"ordinal 43: unexpected export 'DllMain'"}},
        {"shifted by one",
         {{2, "About"}, {3, "OpenWinAmp"}, {4, "Play"}},
         {"ordinal 1: missing, expected 'About'", "ordinal 2: exported as 'About', expected 'OpenWinAmp'",
          "ordinal 3: exported as 'OpenWinAmp', expected 'Play'", "ordinal 4: unexpected export 'Play'"}},
    };
    for (const ListCase& listCase : cases)
        EXPECT_EQ(CompareExportLists(listCase.actual, expectedExports), listCase.problems) << listCase.what;
}

PeReport ReportWith(std::vector<PeExport> exports) {
    PeReport report;
    report.hasExportDirectory = true;
    report.ordinalBase = 1;
    report.exports = std::move(exports);
    return report;
}

TEST(ExportRules, SoundTableHasNoProblems) {
    PeReport report = ReportWith({{1, "About", 0x1010, ""}, {2, "OpenWinAmp", 0x1020, ""}, {3, "Play", 0x1030, ""}});
    EXPECT_EQ(std::vector<std::string>{}, ExportTableProblems(report, expectedExports));
}

TEST(ExportRules, ForwardedDecoratedNamelessAndSharedExportsAreReported) {
    PeReport report = ReportWith({{1, "About", 0x1010, ""},
                                  {2, "OpenWinAmp", 0x5000, "OTHER.OpenWinAmp"},
                                  {3, "Play", 0x1010, ""},
                                  {4, "_Stop@24", 0x1040, ""},
                                  {5, "", 0x1050, ""}});
    EXPECT_EQ(
        ExportTableProblems(report, expectedExports),
        (std::vector<std::string>{
            "ordinal 4: unexpected export '_Stop@24'", "ordinal 5: unexpected export ''",
            "ordinal 2 'OpenWinAmp': forwarded to 'OTHER.OpenWinAmp'", "ordinal 3 'Play': same procedure as ordinal 1",
            "ordinal 4 '_Stop@24': decorated name", "ordinal 5 '': exported by ordinal only, without a name"}));
}

TEST(ExportRules, DecorationIsCaughtEvenWhereTheNameIsExpected) {
    const std::vector<NamedOrdinal> expected = {{1, "Play@24"}, {2, "_Play"}};
    PeReport report = ReportWith({{1, "Play@24", 0x1010, ""}, {2, "_Play", 0x1020, ""}});
    EXPECT_EQ(ExportTableProblems(report, expected),
              (std::vector<std::string>{"ordinal 1 'Play@24': decorated name", "ordinal 2 '_Play': decorated name"}));
}

TEST(ExportRules, NoExportDirectoryIsAProblem) {
    PeReport report;
    EXPECT_EQ(std::vector<std::string>{"the file has no export directory"},
              ExportTableProblems(report, expectedExports));
}

TEST(ExportRules, ImportsAreComparedWithoutCase) {
    const std::vector<std::string> allowed = {"KERNEL32.dll", "WSOCK32.dll", "msvcrt.dll"};
    PeReport report;
    report.imports = {"kernel32.DLL",       "WSOCK32.DLL",     "MSVCRT.dll",
                      "libgcc_s_dw2-1.dll", "libstdc++-6.dll", "libwinpthread-1.dll"};
    report.delayImports = {"USER32.dll"};
    EXPECT_EQ(ImportProblems(report, allowed),
              (std::vector<std::string>{"imports from 'libgcc_s_dw2-1.dll', which is not allowed",
                                        "imports from 'libstdc++-6.dll', which is not allowed",
                                        "imports from 'libwinpthread-1.dll', which is not allowed",
                                        "delay-loads 'USER32.dll', which is not allowed"}));
}

TEST(ModuleDefinitionParser, ReadsLibraryAndExportLines) {
    std::string library, error;
    std::vector<DefinitionExport> entries;
    ASSERT_TRUE(
        ParseModuleDefinition("; comment\nLIBRARY Sample.dll\n\nEXPORTS\n"
                              "    About = About@24 @1 ; the box\n\tPlay @2\r\n",
                              &library, &entries, &error))
        << error;
    EXPECT_EQ("Sample.dll", library);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(1u, entries[0].ordinal);
    EXPECT_EQ("About", entries[0].name);
    EXPECT_EQ("About@24", entries[0].internalName);
    EXPECT_EQ(2u, entries[1].ordinal);
    EXPECT_EQ("Play", entries[1].name);
    EXPECT_EQ("Play", entries[1].internalName);
}

TEST(ModuleDefinitionParser, UnreadableLinesAreErrorsThatNameTheLine) {
    const struct {
        const char* text;
        const char* errorStart;
    } cases[] = {
        {"LIBRARY A.dll\nEXPORTS\nAbout = About@24\n", "line 3 'About = About@24': expected <name>"},
        {"LIBRARY A.dll\nEXPORTS\nAbout @1x\n", "line 3 'About @1x'"},
        {"LIBRARY A.dll\nEXPORTS\nAbout @99999999999999\n", "line 3 'About @99999999999999'"},
        {"About @1\n", "line 1 'About @1': not a LIBRARY or EXPORTS line"},
        {"LIBRARY\n", "line 1 'LIBRARY': expected LIBRARY <name>"},
    };
    for (const auto& badCase : cases) {
        std::string library, error;
        std::vector<DefinitionExport> entries;
        EXPECT_FALSE(ParseModuleDefinition(badCase.text, &library, &entries, &error)) << badCase.text;
        EXPECT_EQ(0u, error.rfind(badCase.errorStart, 0)) << "error was '" << error << "'";
    }
}

}  // namespace
