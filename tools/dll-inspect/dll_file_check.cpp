// Checks the cross-built Tinderbolt.dll from its own bytes: a 32-bit DLL, exactly the
// 42 exports of host/exports.h and the load handshake at their ordinals (as
// host/Tinderbolt.def gives them to the linker), imports from system DLLs alone, no C
// runtime start-up, no time stamps, the version resource, and no larger than 16 KiB.
// The host console's version resource too.
//
// dll_file_check <Tinderbolt.dll> <Tinderbolt.def> <tinderbolt-host.exe> [gtest flags]
#include "export_rules.h"
#include "host/exports.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const char* dllPath = "";
const char* definitionPath = "";
const char* hostConsolePath = "";

constexpr std::uint64_t kSizeLimit = 16 * 1024;
constexpr const char* kVersion = "0.4.8.61";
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

// System DLLs that the host has loaded anyway; no C runtime, and nothing the toolchain
// would have to ship beside the DLL (libgcc_s, libstdc++, libwinpthread).
const std::vector<std::string> kAllowedImports = {"KERNEL32.dll", "USER32.dll", "SHELL32.dll", "WSOCK32.dll",
                                                  "ADVAPI32.dll"};

bool ReadReport(const char* path, PeReport* report) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) {
        ADD_FAILURE() << "can't read '" << path << "'";
        return false;
    }
    std::string error;
    if (!ReadPeReport(bytes.data(), bytes.size(), report, &error)) {
        ADD_FAILURE() << path << ": " << error;
        return false;
    }
    return true;
}

class DllFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ReadReport(dllPath, &report)); }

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

TEST_F(DllFile, HasNoRuntimeStartUpAndRegistersNoExceptionHandlers) {
    EXPECT_NE(report.entryPoint, 0u);
    EXPECT_FALSE(report.hasTlsDirectory) << "TLS callbacks run before the entry point";
    EXPECT_FALSE(report.hasLoadConfigDirectory);
    for (const PeSection& section : report.sections)
        EXPECT_TRUE(section.name != ".CRT" && section.name != ".tls") << "the C runtime's section " << section.name;
    // The disassembly check (dll_registers_no_exception_handler) shows that none are.
    EXPECT_NE(report.dllCharacteristics & kDllNoSeh, 0) << "the image is not marked NO_SEH";
}

// Two builds of one commit give the same bytes.
TEST_F(DllFile, HoldsNoTimeStamp) {
    EXPECT_EQ(report.timeStamp, 0u);
    EXPECT_EQ(report.exportTimeStamp, 0u);
    EXPECT_EQ(report.resourceTimeStamp, 0u);
    EXPECT_FALSE(report.hasDebugDirectory) << "a debug directory, which holds time stamps";
}

// What Windows shows in a file's Details, for the DLL or for the host console.
void ExpectVersionResource(const PeReport& report, const char* fileName) {
    ASSERT_TRUE(report.hasVersionResource);
    EXPECT_EQ(VersionText(report.version.fileVersion), kVersion);
    EXPECT_EQ(VersionText(report.version.productVersion), kVersion);
    const PeVersionResource& version = report.version;
    EXPECT_EQ(VersionString(version, "FileVersion"), kVersion);
    EXPECT_EQ(VersionString(version, "ProductVersion"), kVersion);
    EXPECT_EQ(VersionString(version, "ProductName"), "Tinderbolt");
    EXPECT_EQ(VersionString(version, "OriginalFilename"), fileName);
    std::string description = VersionString(version, "FileDescription");
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(description.find('\n'), std::string::npos) << "a description of more than one line";
    std::string copyright = VersionString(version, "LegalCopyright");
    EXPECT_NE(copyright.find("The Tinderbolt developers"), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("MIT license"), std::string::npos) << copyright;
    EXPECT_EQ(VersionString(version, "CompanyName"), "The Tinderbolt developers");
}

TEST_F(DllFile, VersionResourceGivesTheVersionThatGetTinderboltVersionGives) {
    ExpectVersionResource(report, "Tinderbolt.dll");
    // The library built for the simulated platform from the same sources.
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), '\xCD');
    EXPECT_EQ(GetTinderboltVersion(nullptr, 0, buffer, 0, 0, 0), ReturnValue);
    EXPECT_STREQ(buffer, kVersion);
}

TEST(HostConsoleFile, HasTheVersionResource) {
    PeReport report;
    ASSERT_TRUE(ReadReport(hostConsolePath, &report));
    EXPECT_FALSE(report.isDll);
    ExpectVersionResource(report, "tinderbolt-host.exe");
    EXPECT_EQ(report.timeStamp, 0u);
}

TEST_F(DllFile, IsAtMost16KiB) {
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
    if (argc != 4) {
        std::fprintf(stderr, "usage: dll_file_check <Tinderbolt.dll> <Tinderbolt.def> <tinderbolt-host.exe> [gtest flags]\n");
        return 2;
    }
    dllPath = argv[1];
    definitionPath = argv[2];
    hostConsolePath = argv[3];
    return RUN_ALL_TESTS();
}
