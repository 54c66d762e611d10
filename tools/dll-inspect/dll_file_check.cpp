// Checks the cross-built Tinderbolt.dll from its own bytes: a 32-bit DLL, exactly the
// exports of the procedure table (tests/procedures.h, written apart from the library's
// own list) at their ordinals, as host/Tinderbolt.def gives them to the linker; imports
// from system DLLs alone, and no larger than 20 KiB.
//
// dll_file_check <Tinderbolt.dll> <Tinderbolt.def> [gtest flags]
#include "export_rules.h"
#include "tests/procedures.h"

#include <gtest/gtest.h>

namespace {

const char* dllPath = "";
const char* definitionPath = "";

constexpr std::uint64_t sizeLimit = 20 * 1024;
constexpr const char* libraryName = "Tinderbolt.dll";

std::vector<NamedOrdinal> ExportsTable() {
    std::vector<NamedOrdinal> table;
    for (const procedures::Procedure& row : procedures::all)
        table.push_back({static_cast<std::uint32_t>(row.ordinal), row.name});
    return table;
}

// The host loads these, and the C runtime that every Windows has; nothing the
// toolchain would have to ship beside the DLL (libgcc_s, libstdc++, libwinpthread).
const std::vector<std::string> allowedImports = {"KERNEL32.dll", "USER32.dll", "SHELL32.dll", "WSOCK32.dll",
                                                  "ADVAPI32.dll", "msvcrt.dll"};

class DllFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ReadWholeFile(dllPath, &bytes)) << "can't read the DLL '" << dllPath << "'";
        std::string error;
        ASSERT_TRUE(ReadPeReport(bytes.data(), bytes.size(), &report, &error)) << dllPath << ": " << error;
    }

    std::vector<std::uint8_t> bytes;
    PeReport report;
};

TEST_F(DllFile, IsAStripped32BitDll) {
    EXPECT_EQ(MachineName(report.machine), "i386");
    EXPECT_FALSE(report.isPe32Plus) << "a PE32+ (64-bit) image";
    EXPECT_TRUE(report.isDll) << "the DLL flag is not set";
    EXPECT_EQ(report.symbolCount, 0u) << "the file still holds a symbol table";
}

TEST_F(DllFile, ExportsExactlyTheTableAtItsOrdinals) {
    EXPECT_EQ(report.exportDllName, libraryName);
    EXPECT_EQ(report.ordinalBase, 1u);
    std::vector<std::string> problems = ExportTableProblems(report, ExportsTable());
    EXPECT_TRUE(problems.empty()) << "export table of " << dllPath << ":" << JoinProblems(problems);
    EXPECT_EQ(procedures::count, report.exports.size());
}

TEST_F(DllFile, ImportsOnlyFromSystemDlls) {
    EXPECT_FALSE(report.imports.empty());
    std::vector<std::string> problems = ImportProblems(report, allowedImports);
    EXPECT_TRUE(problems.empty()) << dllPath << ":" << JoinProblems(problems);
}

TEST_F(DllFile, IsAtMost20KiB) {
    EXPECT_LE(report.fileSize, sizeLimit) << dllPath << " is " << report.fileSize << " bytes, "
                                           << report.fileSize - sizeLimit << " over the limit of " << sizeLimit;
}

// The linker takes its export table from the module-definition file, so the file must
// give the table's names at the table's ordinals, each bound to its own stdcall
// procedure by its decorated name (name@24 for the host's six 32-bit arguments).
TEST(ModuleDefinition, GivesTheTableToTheLinker) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(definitionPath, &bytes)) << "can't read '" << definitionPath << "'";
    std::string library, error;
    std::vector<DefinitionExport> entries;
    ASSERT_TRUE(ParseModuleDefinition(std::string(bytes.begin(), bytes.end()), &library, &entries, &error))
        << definitionPath << ": " << error;
    EXPECT_EQ(library, libraryName);
    std::vector<NamedOrdinal> listed;
    for (const DefinitionExport& entry : entries) {
        listed.push_back({entry.ordinal, entry.name});
        const procedures::Procedure* row = procedures::Named(entry.name.c_str());
        if (row == nullptr) continue;  // named as a difference below
        EXPECT_EQ(entry.name + "@" + std::to_string(row->argumentBytes), entry.internalName)
            << "ordinal " << entry.ordinal;
    }
    std::vector<std::string> problems = CompareExportLists(listed, ExportsTable());
    EXPECT_TRUE(problems.empty()) << definitionPath << ":" << JoinProblems(problems);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dll_file_check <Tinderbolt.dll> <Tinderbolt.def> [gtest flags]\n");
        return 2;
    }
    dllPath = argv[1];
    definitionPath = argv[2];
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(dllPath, &bytes)) {
        std::fprintf(stderr,
                     "dll_file_check: FAILED: cannot read the DLL '%s'; build it with scripts/build-windows "
                     "(scripts/test-native does so itself)\n",
                     dllPath);
        return 1;
    }
    return RUN_ALL_TESTS();
}
