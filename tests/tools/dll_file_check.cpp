// Checks a cross-built Tinderbolt.dll from its own bytes: a DLL for the machine it was
// built for, exactly the exports of the procedure table (tests/support/procedures.h, written
// apart from the library's own list) at their ordinals, as the build's Tinderbolt.def
// (made from the public header's list) gives them to the linker; imports from system DLLs alone, no C runtime start-up, no time
// stamps, the version resource, and no larger than its machine's limit. The host
// console's version resource too.
//
// dll_file_check <Tinderbolt.dll> <Tinderbolt.def> <tinderbolt-host.exe> [i386|x86-64] [gtest flags]
// The machine is i386 unless it is named.
#include "export_rules.h"
#include "host/frame.h"
#include "tests/support/procedures.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

const char* dllPath = "";
const char* definitionPath = "";
const char* hostConsolePath = "";

// What each build's file must be: the 32-bit DLL that hosts have always loaded, and
// the 64-bit one for 64-bit hosts, whose code is larger and which keeps its unwind
// tables (x86-64 Windows unwinds through every frame by them; i386 marks NO_SEH). The
// oldest Windows each runs on: the 32-bit DLL imports IsWow64Process, which came with
// Windows XP SP2 (5.1), and 64-bit Windows began with 5.2.
struct Machine {
    const char* name;
    bool isPe32Plus;
    std::uint64_t sizeLimit;
    const char* oldestWindows;
};
const Machine machines[] = {{"i386", false, 46592, "5.1"}, {"x86-64", true, 56 * 1024, "5.2"}};
const Machine* machine = &machines[0];
constexpr const char* libraryName = "Tinderbolt.dll";
constexpr const char* version = "0.4.8.61";

std::vector<NamedOrdinal> ExportsTable() {
    std::vector<NamedOrdinal> table;
    for (const procedures::Procedure& row : procedures::all)
        table.push_back({static_cast<std::uint32_t>(row.ordinal), row.name});
    return table;
}

// System DLLs that every Windows has; no C runtime, and nothing the toolchain would
// have to ship beside the DLL (libgcc_s, libstdc++, libwinpthread).
const std::vector<std::string> allowedImports = {"KERNEL32.dll", "USER32.dll", "SHELL32.dll", "WSOCK32.dll",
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

TEST_F(DllFile, IsAStrippedDllForItsMachine) {
    EXPECT_EQ(machine->name, MachineName(report.machine));
    EXPECT_EQ(machine->isPe32Plus, report.isPe32Plus) << (report.isPe32Plus ? "a PE32+ image" : "a PE32 image");
    EXPECT_TRUE(report.isDll) << "the DLL flag is not set";
    EXPECT_EQ(0u, report.symbolCount) << "the file still holds a symbol table";
}

// The loader refuses the DLL on a Windows older than its subsystem version says, so it
// gives the oldest that has everything the DLL imports.
TEST_F(DllFile, NamesTheOldestWindowsThatItRunsOn) {
    EXPECT_EQ(machine->oldestWindows, WindowsVersionText(report.subsystemVersion));
    EXPECT_EQ(machine->oldestWindows, WindowsVersionText(report.osVersion));
}

TEST_F(DllFile, ExportsExactlyTheTableAtItsOrdinals) {
    EXPECT_EQ(report.exportDllName, libraryName);
    EXPECT_EQ(1u, report.ordinalBase);
    std::vector<std::string> problems = ExportTableProblems(report, ExportsTable());
    EXPECT_TRUE(problems.empty()) << "export table of " << dllPath << ":" << JoinProblems(problems);
    EXPECT_EQ(procedures::count, report.exports.size());
}

TEST_F(DllFile, ImportsOnlyFromSystemDlls) {
    EXPECT_FALSE(report.imports.empty());
    std::vector<std::string> problems = ImportProblems(report, allowedImports);
    EXPECT_TRUE(problems.empty()) << dllPath << ":" << JoinProblems(problems);
}

TEST_F(DllFile, HasNoRuntimeStartUpAndRegistersNoExceptionHandlers) {
    EXPECT_NE(0u, report.entryPoint);
    EXPECT_FALSE(report.hasTlsDirectory) << "TLS callbacks run before the entry point";
    EXPECT_FALSE(report.hasLoadConfigDirectory);
    for (const PeSection& section : report.sections)
        EXPECT_TRUE(section.name != ".CRT" && section.name != ".tls") << "the C runtime's section " << section.name;
    if (machine->isPe32Plus) {
        EXPECT_TRUE(std::any_of(report.sections.begin(), report.sections.end(), [](const PeSection& section) {
            return section.name == ".pdata";
        })) << "no unwind tables";
    } else {
        // The disassembly check (dll_registers_no_exception_handler) shows that none are.
        EXPECT_NE(0, report.dllCharacteristics & dllNoSeh) << "the image is not marked NO_SEH";
    }
}

// Neither build's own code has DWARF unwind tables (i386 keeps none, x86-64 keeps its
// own in .pdata and .xdata), so an .eh_frame section (".eh_fram" in an image's 8-byte
// names) can only come from libgcc: on i686 its 64-bit division helpers, which bring
// their code along.
TEST_F(DllFile, HoldsNoEhFrameOfLibgcc) {
    for (const PeSection& section : report.sections)
        EXPECT_NE(0u, section.name.rfind(".eh_fram", 0)) << "an " << section.name << " section: a 64-bit division "
                                                         << "or another libgcc helper was linked in";
}

// Two builds of one commit give the same bytes.
TEST_F(DllFile, HoldsNoTimeStamp) {
    EXPECT_EQ(0u, report.timeStamp);
    EXPECT_EQ(0u, report.exportTimeStamp);
    EXPECT_EQ(0u, report.resourceTimeStamp);
    EXPECT_FALSE(report.hasDebugDirectory) << "a debug directory, which holds time stamps";
}

// What Windows shows in a file's Details, for the DLL or for the host console.
void ExpectVersionResource(const PeReport& report, const char* fileName) {
    ASSERT_TRUE(report.hasVersionResource);
    const PeVersionResource& resource = report.version;
    EXPECT_EQ(VersionText(resource.fileVersion), version);
    EXPECT_EQ(VersionText(resource.productVersion), version);
    EXPECT_EQ(VersionString(resource, "FileVersion"), version);
    EXPECT_EQ(VersionString(resource, "ProductVersion"), version);
    EXPECT_EQ("Tinderbolt", VersionString(resource, "ProductName"));
    EXPECT_EQ(VersionString(resource, "OriginalFilename"), fileName);
    EXPECT_EQ("The Tinderbolt developers", VersionString(resource, "CompanyName"));
    std::string description = VersionString(resource, "FileDescription");
    EXPECT_FALSE(description.empty());
    EXPECT_EQ(description.find('\n'), std::string::npos) << "a description of more than one line";
    std::string copyright = VersionString(resource, "LegalCopyright");
    EXPECT_NE(copyright.find("The Tinderbolt developers"), std::string::npos) << copyright;
    EXPECT_NE(copyright.find("MIT license"), std::string::npos) << copyright;
}

TEST_F(DllFile, VersionResourceGivesTheVersionThatGetTinderboltVersionGives) {
    ExpectVersionResource(report, "Tinderbolt.dll");
    // The library built for the simulated platform from the same sources.
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), '\xCD');
    EXPECT_EQ(ReturnValue, GetTinderboltVersion(nullptr, 0, buffer, 0, 0, 0));
    EXPECT_STREQ(buffer, version);
}

TEST(HostConsoleFile, HasTheVersionResource) {
    PeReport report;
    ASSERT_TRUE(ReadReport(hostConsolePath, &report));
    EXPECT_FALSE(report.isDll);
    ExpectVersionResource(report, "tinderbolt-host.exe");
    EXPECT_EQ(0u, report.timeStamp);
}

TEST_F(DllFile, IsWithinItsMachinesSizeLimit) {
    const std::uint64_t sizeLimit = machine->sizeLimit;
    EXPECT_LE(report.fileSize, sizeLimit) << dllPath << " is " << report.fileSize << " bytes, "
                                          << report.fileSize - sizeLimit << " over the limit of " << sizeLimit;
}

// The linker takes its export table from the module-definition file, so the file must
// give the table's names at the table's ordinals, each bound to its own procedure: on
// i386 by its stdcall name (name@24 for the host's six 4-byte arguments), on x86-64,
// which decorates nothing, by its plain name.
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
        std::string procedure =
            machine->isPe32Plus ? entry.name : entry.name + "@" + std::to_string(row->argumentBytes);
        EXPECT_EQ(procedure, entry.internalName) << "ordinal " << entry.ordinal;
    }
    std::vector<std::string> problems = CompareExportLists(listed, ExportsTable());
    EXPECT_TRUE(problems.empty()) << definitionPath << ":" << JoinProblems(problems);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    machine = argc == 4 ? &machines[0] : nullptr;
    for (const Machine& known : machines)
        if (argc == 5 && std::string(argv[4]) == known.name) machine = &known;
    if (machine == nullptr) {
        std::fprintf(stderr,
                     "usage: dll_file_check <Tinderbolt.dll> <Tinderbolt.def> <tinderbolt-host.exe> "
                     "[i386|x86-64] [gtest flags]\n");
        return 2;
    }
    dllPath = argv[1];
    definitionPath = argv[2];
    hostConsolePath = argv[3];
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(dllPath, &bytes)) {
        std::fprintf(stderr,
                     "dll_file_check: FAILED: cannot read the DLL '%s'; build it with %s "
                     "(scripts/test-native does so itself)\n",
                     dllPath, machine->isPe32Plus ? "scripts/build-windows 64" : "scripts/build-windows 32");
        return 1;
    }
    return RUN_ALL_TESTS();
}
