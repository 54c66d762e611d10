// The PE reader on small images built here byte by byte: what it reports from a sound
// image, and that every truncation and every corrupted field gives an error text.
#include "pe_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// One export as BuildImage lays it out. A gap between slot numbers becomes a zero entry in the
// address table; if two entries share a slot, the later one's address wins.
struct PlannedExport {
    std::uint32_t slot;  // index in the address table: ordinal = base + slot
    std::string name;    // empty: by ordinal only
    // When set, the slot's address is the RVA of this text instead of a made-up code address.
    std::string forwarder;
};

struct ImagePlan {
    std::uint32_t ordinalBase = 1;
    // Names go into the name table in the order given here, without sorting; the PE format expects
    // them in ascending order, so list them that way.
    std::vector<PlannedExport> exports;
    std::vector<std::string> imports;
};

// Where the fields that the corruption table changes sit in a built image.
constexpr std::size_t newHeaderField = 0x3c;
constexpr std::size_t peHeader = 0x40;
// 6 is the 4-byte signature plus the 2-byte machine field. The optional header starts at 24: the
// signature plus the 20-byte COFF header.
constexpr std::size_t sectionCountField = peHeader + 6;
constexpr std::size_t optionalHeaderSizeField = peHeader + 20;
constexpr std::size_t optionalHeader = peHeader + 24;
constexpr std::size_t directoryCountField = optionalHeader + 92;
constexpr std::size_t exportDirectoryField = optionalHeader + 96;
// 224 is the 96 bytes of fixed PE32 fields plus 16 directory entries of 8 bytes. BuildImage writes
// the same 224 into the header's size field, and the two must agree or the section table is looked
// for in the wrong place.
constexpr std::size_t sectionHeader = optionalHeader + 224;
// File offset of the section, while sectionAddress is its RVA. An RVA turns into an offset as
// sectionData + (rva - sectionAddress): 0x1048 is at 0x200 + 0x48 = 0x248.
constexpr std::size_t sectionData = 0x200;
constexpr std::uint32_t sectionAddress = 0x1000;
constexpr std::size_t exportNamesCountField = sectionData + 24;
constexpr std::size_t exportFunctionsCountField = sectionData + 20;

// Little-endian, growing the buffer with zeros when the field lies past its end. Bits above the
// low 16 are dropped.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    if (bytes.size() < at + 2) bytes.resize(at + 2);
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, value & 0xffff);
    Put16(bytes, at + 2, value >> 16);
}

// Takes text.size() + 1 bytes because of the closing zero, which overwrites whatever stood there.
// With at equal to bytes.size() it appends, which is how BuildImage adds its strings.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text) {
    if (bytes.size() < at + text.size() + 1) bytes.resize(at + text.size() + 1);
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes[at + text.size()] = 0;
}

// Has no bounds check: all four bytes must exist. The top byte is widened to unsigned before the
// shift, since 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t Read32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// A 32-bit DLL with one section that holds the export directory, then the import
// descriptors and their DLL names; the last import name's zero byte ends the file.
std::vector<std::uint8_t> BuildImage(const ImagePlan& plan) {
    // The headers end at 0x160, so no header write grows this buffer past 0x200 and the section
    // appended at the end lands exactly at sectionData.
    std::vector<std::uint8_t> bytes(sectionData, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, newHeaderField, peHeader);
    // Writes 'P', 'E' and one zero; the signature's fourth byte is already zero from the initial
    // fill.
    PutText(bytes, peHeader, "PE");
    Put16(bytes, peHeader + 4, 0x014c);
    Put16(bytes, sectionCountField, 1);
    Put16(bytes, optionalHeaderSizeField, 224);
    Put16(bytes, peHeader + 22, 0x2102);  // DLL, 32-bit machine, executable
    Put16(bytes, optionalHeader, 0x10b);
    Put32(bytes, optionalHeader + 60, sectionData);  // SizeOfHeaders
    Put32(bytes, directoryCountField, 16);

    // Section contents, laid out as RVAs from sectionAddress.
    std::vector<std::uint8_t> data;
    auto rva = [](std::size_t at) { return static_cast<std::uint32_t>(sectionAddress + at); };
    std::uint32_t slots = 0;
    std::vector<const PlannedExport*> named;
    for (const PlannedExport& entry : plan.exports) {
        // The table must reach the highest slot, not just hold as many entries as there are
        // exports: the sample has 4 exports but needs 5 slots.
        slots = std::max(slots, entry.slot + 1);
        if (!entry.name.empty()) named.push_back(&entry);
    }
    // The tables follow the 40-byte export directory. For the sample, with 5 slots and 3 names:
    // functions at 40, names at 60, ordinals at 72, texts from 78.
    std::size_t functions = 40, names = functions + 4 * slots, ordinals = names + 4 * named.size();
    std::size_t texts = ordinals + 2 * named.size();
    // Reserves the tables before any text is added, because each text goes at the current end of
    // data. Slots that no export fills keep the zero address from here.
    data.resize(texts);
    Put32(data, 16, plan.ordinalBase);
    Put32(data, 20, slots);
    Put32(data, 24, static_cast<std::uint32_t>(named.size()));
    Put32(data, 28, rva(functions));
    Put32(data, 32, rva(names));
    Put32(data, 36, rva(ordinals));
    Put32(data, 12, rva(data.size()));
    PutText(data, data.size(), "Sample.dll");
    for (std::size_t i = 0; i < named.size(); ++i) {
        // The pointer is taken from data.size() before PutText appends the name there; the other
        // order would point past the text.
        Put32(data, names + 4 * i, rva(data.size()));
        // The ordinal table holds the slot, without the ordinal base: Echo is stored as 4 and
        // reported as 9.
        Put16(data, ordinals + 2 * i, named[i]->slot);
        PutText(data, data.size(), named[i]->name);
    }
    for (const PlannedExport& entry : plan.exports) {
        std::uint32_t address = 0x2000 + 0x10 * entry.slot;
        if (!entry.forwarder.empty()) {
            // An address inside the export directory's own range is what marks a forwarder in the
            // PE format. The sample's text is at 0x1000 + 106 = 0x106a.
            address = rva(data.size());
            PutText(data, data.size(), entry.forwarder);
        }
        Put32(data, functions + 4 * entry.slot, address);
    }
    Put32(bytes, exportDirectoryField, sectionAddress);
    // The size is taken after the forwarder texts and before the imports, so the range covers
    // every forwarder: 118 bytes in the sample, from 0x1000 up to 0x1076. The code addresses from
    // 0x2000 on stay outside it for small slot numbers.
    Put32(bytes, exportDirectoryField + 4, static_cast<std::uint32_t>(data.size()));

    if (!plan.imports.empty()) {
        std::size_t descriptors = data.size();
        // One descriptor more than there are imports: the last stays all zero and ends the list.
        data.resize(descriptors + 20 * (plan.imports.size() + 1));
        // The import directory is the second 8-byte entry, right after the export directory's.
        Put32(bytes, exportDirectoryField + 8, rva(descriptors));
        Put32(bytes, exportDirectoryField + 12, static_cast<std::uint32_t>(20 * (plan.imports.size() + 1)));
        for (std::size_t i = 0; i < plan.imports.size(); ++i) {
            Put32(data, descriptors + 20 * i + 12, rva(data.size()));
            Put32(data, descriptors + 20 * i + 16, 0x3000);  // FirstThunk: any non-zero RVA
            PutText(data, data.size(), plan.imports[i]);
        }
    }

    PutText(bytes, sectionHeader, ".edata");
    Put32(bytes, sectionHeader + 8, static_cast<std::uint32_t>(data.size()));
    Put32(bytes, sectionHeader + 12, sectionAddress);
    Put32(bytes, sectionHeader + 16, static_cast<std::uint32_t>(data.size()));
    Put32(bytes, sectionHeader + 20, sectionData);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// One export of each kind: plain, without a name, forwarded, and a gap at slot 2. With base 5 the
// ordinals are 5, 6, 8 and 9.
const ImagePlan sample = {5,
                           {{0, "Alpha", ""}, {1, "", ""}, {3, "Delta", "OTHER.Thing"}, {4, "Echo", ""}},
                           {"KERNEL32.dll", "libgcc_s_dw2-1.dll"}};

bool Read(const std::vector<std::uint8_t>& bytes, PeReport* report, std::string* error) {
    return ReadPeReport(bytes.data(), bytes.size(), report, error);
}

TEST(PeImage, ReportsMachineExportsForwardersAndImports) {
    std::vector<std::uint8_t> bytes = BuildImage(sample);
    PeReport report;
    std::string error;
    ASSERT_TRUE(Read(bytes, &report, &error)) << error;
    // Slot 2 is empty and exports nothing; slot 1 has no name.
    EXPECT_EQ(FormatPeReport(report), "file-size " + std::to_string(bytes.size()) +
                                          "\n"
                                          "machine i386\n"
                                          "format PE32\n"
                                          "dll yes\n"
                                          "symbols 0\n"
                                          "export-dll-name Sample.dll\n"
                                          "ordinal-base 5\n"
                                          "exports 4\n"
                                          "export 5 Alpha\n"
                                          "export 6 (no name)\n"
                                          "export 8 Delta forwarded-to OTHER.Thing\n"
                                          "export 9 Echo\n"
                                          "import KERNEL32.dll\n"
                                          "import libgcc_s_dw2-1.dll\n");
    // Index 3 in the report is Echo, since the empty slot is not counted; its address still comes
    // from slot 4: 0x2000 + 0x10 * 4.
    EXPECT_EQ(report.exports[3].address, 0x2040u);
}

TEST(PeImage, DirectoriesBeyondTheDeclaredCountAreAbsent) {
    std::vector<std::uint8_t> bytes = BuildImage(sample);
    // The import directory's entry keeps its RVA and size, so only the count can make the imports
    // disappear.
    Put32(bytes, directoryCountField, 1);  // the export directory only
    PeReport report;
    std::string error;
    ASSERT_TRUE(Read(bytes, &report, &error)) << error;
    EXPECT_EQ(report.exports.size(), 4u);
    EXPECT_TRUE(report.imports.empty());

    // The report still holds the four exports of the previous read, so this also checks that a new
    // read clears old results.
    Put32(bytes, directoryCountField, 0);
    ASSERT_TRUE(Read(bytes, &report, &error)) << error;
    EXPECT_FALSE(report.hasExportDirectory);
    EXPECT_TRUE(report.exports.empty());
}

TEST(PeImage, EveryTruncationIsAnError) {
    std::vector<std::uint8_t> whole = BuildImage(sample);
    // Stops one byte short of the whole image, where only the last import name's closing zero is
    // missing. At length 0 the vector's data pointer may be null.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        // Exactly sized, so that a sanitizer sees any read past the end.
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        PeReport report;
        std::string error;
        EXPECT_FALSE(Read(cut, &report, &error)) << "accepted the first " << length << " bytes";
        EXPECT_FALSE(error.empty()) << "no reason given at " << length << " bytes";
    }
}

// One row changes one field of an otherwise sound image, and the expected fragment shows which
// check refused it, not merely that something did.
struct Corruption {
    const char* what;
    std::size_t offset;  // npos: the offset is found by locate
    // Only the low width bytes are written, so 'X' with width 2 replaces both letters of a
    // signature with 'X' and zero.
    std::uint32_t value;
    int width;
    const char* errorFragment;
};

// Marks the row whose offset depends on the sample's layout and is worked out in the test from the
// built image.
constexpr std::size_t importTerminator = static_cast<std::size_t>(-1);

// Several values are chosen to wrap in 32-bit arithmetic: 0x40000000 entries of 4 bytes make 2^32,
// which becomes 0, and 0xfffffff0 + 24 becomes 8. A bounds check on such a wrapped result would
// pass.
const Corruption corruptions[] = {
    {"no MZ", 0, 'X', 2, "\"MZ\""},
    {"e_lfanew past the end", newHeaderField, 0x10000, 4, "e_lfanew"},
    {"e_lfanew near 4 GiB", newHeaderField, 0xfffffff0u, 4, "e_lfanew"},
    {"no PE signature", peHeader, 'X', 2, "\"PE\" signature"},
    {"optional header larger than the file", optionalHeaderSizeField, 0xffff, 2, "optional header of 65535"},
    {"optional header too short", optionalHeaderSizeField, 64, 2, "too short"},
    {"unknown optional header magic", optionalHeader, 0x999, 2, "magic 0x999"},
    {"section count past the end", sectionCountField, 0xffff, 2, "section table of 65535"},
    {"section data past the end", sectionHeader + 20, 0x7fffffff, 4, "export directory at RVA 0x1000"},
    {"export directory in no section", exportDirectoryField, 0x9000, 4, "export directory at RVA 0x9000"},
    {"address table larger than the file", exportFunctionsCountField, 0x40000000, 4, "export address table"},
    {"name count near 4 Gi", exportNamesCountField, 0xffffffffu, 4, "export name tables"},
    {"export DLL name outside", sectionData + 12, 0x7fffffff, 4, "export DLL name at RVA 0x7fffffff"},
    {"import list without its zero entry", importTerminator, 0x1, 4, "has no DLL name"},
};

TEST(PeImage, CorruptedFieldsAreErrors) {
    for (const Corruption& corruption : corruptions) {
        std::vector<std::uint8_t> bytes = BuildImage(sample);
        std::size_t offset = corruption.offset;
        if (offset == importTerminator) {
            std::uint32_t importRva = Read32At(bytes, exportDirectoryField + 8);
            // Finds the all-zero descriptor after the real ones: for the sample 0x200 + 0x76 + 40
            // = 670. A 1 in its first field stops it from being the terminator while its name RVA
            // stays 0.
            offset = sectionData + (importRva - sectionAddress) + 20 * sample.imports.size();
        }
        if (corruption.width == 2)
            Put16(bytes, offset, corruption.value);
        else
            Put32(bytes, offset, corruption.value);
        PeReport report;
        std::string error;
        EXPECT_FALSE(Read(bytes, &report, &error)) << corruption.what;
        EXPECT_NE(error.find(corruption.errorFragment), std::string::npos)
            << corruption.what << ": error was '" << error << "'";
    }
}

TEST(PeImage, NameTablesPointingOutOfRangeAreErrors) {
    // The first name's ordinal index, then its name pointer.
    std::vector<std::uint8_t> bytes = BuildImage(sample);
    std::uint32_t ordinalsRva = Read32At(bytes, sectionData + 36);
    // Replaces Alpha's slot 0 with 256, far beyond the five address entries.
    Put16(bytes, sectionData + (ordinalsRva - sectionAddress), 0x100);
    PeReport report;
    std::string error;
    EXPECT_FALSE(Read(bytes, &report, &error));
    EXPECT_NE(error.find("refers to entry 256 of an address table of 5"), std::string::npos) << error;

    // Starts from a fresh image, so that the bad ordinal index above can't be the cause of this
    // failure.
    bytes = BuildImage(sample);
    std::uint32_t namesRva = Read32At(bytes, sectionData + 32);
    Put32(bytes, sectionData + (namesRva - sectionAddress), 0xfffffff0u);
    EXPECT_FALSE(Read(bytes, &report, &error));
    EXPECT_NE(error.find("export name at RVA 0xfffffff0 is outside the file"), std::string::npos) << error;
}

// The command, run as main runs it, on a file written to a temporary folder.
struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Closes the file as well, so each stream can be read back only once. The rewind is needed because
// writing left the position at the end.
std::string ReadBack(std::FILE* file) {
    std::rewind(file);
    std::string text;
    // c is an int so that a 0xff byte is not taken for EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value.
CommandRun RunOnBytes(const std::vector<std::uint8_t>& bytes) {
    // A writable array, because mkstemp puts the real name in place of the X characters.
    char path[] = "/tmp/dll-inspect-XXXXXX";
    int descriptor = mkstemp(path);
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(descriptor);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const char* argv[] = {"dll-inspect", path};
    int exitCode = RunDllInspect(2, argv, out, err);
    unlink(path);
    return {exitCode, ReadBack(out), ReadBack(err)};
}

TEST(DllInspectCommand, PrintsTheReportOfASoundFile) {
    std::vector<std::uint8_t> bytes = BuildImage(sample);
    PeReport report;
    std::string error;
    ASSERT_TRUE(Read(bytes, &report, &error));
    CommandRun run = RunOnBytes(bytes);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, FormatPeReport(report));
    EXPECT_EQ(run.err, "");
}

TEST(DllInspectCommand, MalformedFilesExitWith2AndSayWhy) {
    // Three bytes pass the "MZ" letters but end long before e_lfanew at 0x3c, so the length has to
    // be checked first.
    CommandRun fewBytes = RunOnBytes({'M', 'Z', 0x90});
    EXPECT_EQ(fewBytes.exitCode, 2);
    EXPECT_EQ(fewBytes.out, "");
    EXPECT_NE(fewBytes.err.find("file of 3 bytes is shorter than the 64-byte DOS header"), std::string::npos)
        << fewBytes.err;

    std::vector<std::uint8_t> badOffset = BuildImage(sample);
    Put32(badOffset, newHeaderField, 0x7ffffff0);
    CommandRun badRun = RunOnBytes(badOffset);
    EXPECT_EQ(badRun.exitCode, 2);
    EXPECT_EQ(badRun.out, "");
    EXPECT_NE(badRun.err.find("e_lfanew"), std::string::npos) << badRun.err;
}

TEST(DllInspectCommand, MissingFileOrArgumentsExitWith2) {
    const char* noFile[] = {"dll-inspect", "/nonexistent/Tinderbolt.dll"};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(RunDllInspect(2, noFile, out, err), 2);
    EXPECT_NE(ReadBack(err).find("can't read /nonexistent/Tinderbolt.dll"), std::string::npos);
    EXPECT_EQ(ReadBack(out), "");

    const char* noArgument[] = {"dll-inspect"};
    // New streams are needed because ReadBack closed both earlier ones.
    out = std::tmpfile();
    err = std::tmpfile();
    EXPECT_EQ(RunDllInspect(1, noArgument, out, err), 2);
    EXPECT_NE(ReadBack(err).find("usage"), std::string::npos);
    // Nothing reads this stream back, so it is closed here directly.
    std::fclose(out);
}

}  // namespace
