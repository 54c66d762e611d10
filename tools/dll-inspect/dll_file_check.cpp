// Checks the cross-built Tinderbolt.dll from its own bytes: a 32-bit DLL, exactly the
// 42 exports of host/exports.h and the load handshake at their ordinals (as host/Tinderbolt.def gives them to
// the linker), imports from system DLLs alone, and no larger than 20 KiB.
//
// dll_file_check <Tinderbolt.dll> <Tinderbolt.def> [gtest flags]
#include "export_rules.h"
#include "host/exports.h"

#include <gtest/gtest.h>

namespace {

const char* dllPath = "";
const char* definitionPath = "";

constexpr std::uint64_t kSizeLimit = 20 * 1024;
constexpr const char* kLibraryName = "Tinderbolt.dll";

// Exports besides the host's six-argument procedures, with their bytes of arguments.
struct OtherExport {
    std::uint32_t ordinal;
    const char* name;
    int argumentBytes;
};
const OtherExport otherExports[] = {{43, "LoadDll", 4}};

std::vector<NamedOrdinal> ExportsTable() {
#define TINDERBOLT_TABLE_ROW(ordinal, name) {ordinal, #name},
    std::vector<NamedOrdinal> table = {TINDERBOLT_EXPORTS(TINDERBOLT_TABLE_ROW)};
#undef TINDERBOLT_TABLE_ROW
    for (const OtherExport& other : otherExports) table.push_back({other.ordinal, other.name});
    return table;
}

int ArgumentBytes(const std::string& name) {
    for (const OtherExport& other : otherExports)
        if (name == other.name) return other.argumentBytes;
    return 24;
}

// The host loads these, and the C runtime that every Windows has; nothing the
// toolchain would have to ship beside the DLL (libgcc_s, libstdc++, libwinpthread).
const std::vector<std::string> kAllowedImports = {"KERNEL32.dll", "USER32.dll", "SHELL32.dll", "WSOCK32.dll",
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
    EXPECT_EQ(report.exportDllName, kLibraryName);
    EXPECT_EQ(report.ordinalBase, 1u);
    std::vector<std::string> problems = ExportTableProblems(report, ExportsTable());
    EXPECT_TRUE(problems.empty()) << "export table of " << dllPath << ":" << JoinProblems(problems);
    EXPECT_EQ(report.exports.size(), ExportsTable().size());
}

TEST_F(DllFile, ImportsOnlyFromSystemDlls) {
    EXPECT_FALSE(report.imports.empty());
    std::vector<std::string> problems = ImportProblems(report, kAllowedImports);
    EXPECT_TRUE(problems.empty()) << dllPath << ":" << JoinProblems(problems);
}

TEST_F(DllFile, IsAtMost20KiB) {
    EXPECT_LE(report.fileSize, kSizeLimit) << dllPath << " is " << report.fileSize << " bytes, "
                                           << report.fileSize - kSizeLimit << " over the limit of " << kSizeLimit;
}

// The linker takes its export table from the module-definition file, so the file must
// give the table's names at the table's ordinals, each bound to its own stdcall
// procedure of six 32-bit arguments (name@24), LoadDll to its one (LoadDll@4).
TEST(ModuleDefinition, GivesTheTableToTheLinker) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(definitionPath, &bytes)) << "can't read '" << definitionPath << "'";
    std::string library, error;
    std::vector<DefinitionExport> entries;
    ASSERT_TRUE(ParseModuleDefinition(std::string(bytes.begin(), bytes.end()), &library, &entries, &error))
        << definitionPath << ": " << error;
    EXPECT_EQ(library, kLibraryName);
    std::vector<NamedOrdinal> listed;
    for (const DefinitionExport& entry : entries) {
        listed.push_back({entry.ordinal, entry.name});
        EXPECT_EQ(entry.internalName, entry.name + "@" + std::to_string(ArgumentBytes(entry.name)))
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
    return RUN_ALL_TESTS();
}
