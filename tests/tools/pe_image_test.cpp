// The PE reader on small images built here byte by byte: what it reports from a sound
// image, its version resource included, and that every truncation and every corrupted
// field gives an error text.
#include "pe_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

// One entry of the export table to build. BuildImage reads an empty name as "leave it out of the
// name tables" and an empty forwarder as "an ordinary address".
struct PlannedExport {
    std::uint32_t slot;  // index in the address table: ordinal = base + slot
    std::string name;    // empty: by ordinal only
    std::string forwarder;
};

// What BuildImage puts into an image. The order of the members matters, because sample fills the
// first three by position and leaves the rest at their defaults.
struct ImagePlan {
    std::uint32_t ordinalBase = 1;
    std::vector<PlannedExport> exports;
    std::vector<std::string> imports;
    bool hasVersion = false;
    std::uint16_t fileVersion[4] = {};
    std::uint16_t productVersion[4] = {};
    std::vector<std::pair<std::u16string, std::u16string>> versionStrings = {};
};

// Where the fields that the corruption table changes sit in a built PE32 image.
constexpr std::size_t newHeaderField = 0x3c;
// The PE header follows the 64-byte DOS header directly. These offsets hold for PE32 only: the
// directory count lies 92 bytes into its optional header and the section table 224 bytes in,
// whereas PE32+ has 108 and 240.
constexpr std::size_t peHeader = 0x40;
constexpr std::size_t sectionCountField = peHeader + 6;
constexpr std::size_t optionalHeaderSizeField = peHeader + 20;
constexpr std::size_t optionalHeader = peHeader + 24;
constexpr std::size_t directoryCountField = optionalHeader + 92;
constexpr std::size_t exportDirectoryField = optionalHeader + 96;
constexpr std::size_t sectionHeader = optionalHeader + 224;
constexpr std::size_t sectionData = 0x200;
constexpr std::uint32_t sectionAddress = 0x1000;
constexpr std::size_t exportNamesCountField = sectionData + 24;
constexpr std::size_t exportFunctionsCountField = sectionData + 20;
// Each directory entry is 8 bytes, an RVA and a size, so the resource directory, index 2, lies 16
// bytes after the export directory, index 0.
constexpr std::size_t resourceDirectoryField = exportDirectoryField + 16;
constexpr std::size_t tlsDirectoryField = exportDirectoryField + 72;

// Writes the low 16 bits of value, little-endian, and drops the rest. The vector grows with zeros
// when needed, so passing bytes.size() as the position appends.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    if (bytes.size() < at + 2) bytes.resize(at + 2);
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    Put16(bytes, at, value & 0xffff);
    Put16(bytes, at + 2, value >> 16);
}

// Writes the text and a closing zero, growing the vector if needed. Bytes already present after
// that zero stay as they are.
void PutText(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text) {
    if (bytes.size() < at + text.size() + 1) bytes.resize(at + text.size() + 1);
    std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    bytes[at + text.size()] = 0;
}

std::uint32_t Read32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The top byte is made unsigned before its shift, since as an int a value of 0x80 or more
    // would be shifted into the sign bit. There is no bounds check: at + 3 must lie inside the
    // vector.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void PadTo4(std::vector<std::uint8_t>& bytes) {
    // Rounds the size up to a multiple of 4 and leaves it alone if it is one already: 38 becomes
    // 40, 40 stays 40.
    bytes.resize((bytes.size() + 3) & ~std::size_t{3}, 0);
}

void PutUtf16(std::vector<std::uint8_t>& bytes, const std::u16string& text) {
    for (char16_t unit : text) Put16(bytes, bytes.size(), unit);
    Put16(bytes, bytes.size(), 0);
}

// One version resource block: length, value length (in characters for text), type
// (1: text), the key, the value and the children, each from a 4-byte boundary.
std::vector<std::uint8_t> VersionBlock(const std::u16string& key, const std::vector<std::uint8_t>& value,
                                       std::uint16_t valueLength, bool isText,
                                       const std::vector<std::vector<std::uint8_t>>& children) {
    // Six zero bytes hold the place of the three 16-bit header fields. The key is appended right
    // after them, at offset 6.
    std::vector<std::uint8_t> block(6, 0);
    Put16(block, 2, valueLength);
    Put16(block, 4, isText ? 1 : 0);
    PutUtf16(block, key);
    // With the key "VS_VERSION_INFO", 6 + 2 * 16 = 38 bytes are padded to 40, so the value starts
    // there. The offsets in versionCorruptions depend on this.
    PadTo4(block);
    block.insert(block.end(), value.begin(), value.end());
    for (const std::vector<std::uint8_t>& child : children) {
        // Padding is counted from this block's own start. Each child has already padded its
        // contents from its own first byte, so starting it on a multiple of 4 keeps the whole nest
        // aligned.
        PadTo4(block);
        block.insert(block.end(), child.begin(), child.end());
    }
    // The length can be written only now that the children are in. It leaves out padding after the
    // block, which the parent adds before the next child, and it must fit in 16 bits.
    Put16(block, 0, static_cast<std::uint32_t>(block.size()));
    return block;
}

std::vector<std::uint8_t> VersionInfo(const ImagePlan& plan) {
    std::vector<std::uint8_t> fixed(52, 0);
    Put32(fixed, 0, 0xfeef04bd);
    Put32(fixed, 4, 0x00010000);
    // Each 32-bit field packs two version parts, the earlier one in the high half: 1 and 2 give
    // 0x00010002.
    Put32(fixed, 8, static_cast<std::uint32_t>(plan.fileVersion[0]) << 16 | plan.fileVersion[1]);
    Put32(fixed, 12, static_cast<std::uint32_t>(plan.fileVersion[2]) << 16 | plan.fileVersion[3]);
    Put32(fixed, 16, static_cast<std::uint32_t>(plan.productVersion[0]) << 16 | plan.productVersion[1]);
    Put32(fixed, 20, static_cast<std::uint32_t>(plan.productVersion[2]) << 16 | plan.productVersion[3]);
    std::vector<std::vector<std::uint8_t>> strings;
    for (const auto& [key, text] : plan.versionStrings) {
        std::vector<std::uint8_t> value;
        PutUtf16(value, text);
        // The length counts UTF-16 units with the closing zero, not bytes: "Sample" gives 7, and
        // the empty "Comments" gives 1.
        strings.push_back(VersionBlock(key, value, static_cast<std::uint16_t>(text.size() + 1), true, {}));
    }
    std::vector<std::uint8_t> table = VersionBlock(u"040904B0", {}, 0, true, strings);
    // Two little-endian words, 0x0409 and 0x04b0, the same language and code page that the string
    // table's key spells out as text. As binary data its length is given in bytes, 4.
    std::vector<std::uint8_t> translation = {0x09, 0x04, 0xb0, 0x04};
    return VersionBlock(
        u"VS_VERSION_INFO", fixed, 52, false,
        {VersionBlock(u"StringFileInfo", {}, 0, true, {table}),
         VersionBlock(u"VarFileInfo", {}, 0, true, {VersionBlock(u"Translation", translation, 4, false, {})})});
}

// Where a built image's resource tree and version data start, as offsets in the file.
struct ResourcePlace {
    std::size_t root;
    std::size_t versionData;
};

// Turns the resource directory's RVA into a file offset by way of the only section. It works for a
// PE32 image built with hasVersion, and has to run before a test changes that directory field. The
// 88 is the size of the tree that BuildImage puts before the version data.
ResourcePlace PlaceOfResources(const std::vector<std::uint8_t>& bytes) {
    std::size_t root = sectionData + (Read32At(bytes, resourceDirectoryField) - sectionAddress);
    return {root, root + 88};
}

// The two image formats: where their optional headers keep the data directories
// (the fields before them that are read sit at the same offsets in both), and how long
// those headers are with all 16 of them.
struct ImageFormat {
    std::uint16_t machine;
    std::uint16_t magic;
    std::uint16_t characteristics;
    std::size_t directoryCountOffset;  // from the optional header's start
    std::uint16_t optionalHeaderSize;
};
// The header sizes follow from the count's offset: 92 + 4 + 16 * 8 = 224 here, and 108 + 4 + 16 *
// 8 = 240 for PE32+.
const ImageFormat pe32 = {0x014c, 0x10b, 0x2102, 92, 224};       // i386: DLL, 32-bit machine, executable
const ImageFormat pe32Plus = {0x8664, 0x20b, 0x2022, 108, 240};  // x86-64: DLL, large addresses, executable

// A DLL with one section that holds the export directory, then the import
// descriptors and their DLL names; the last import name's zero byte ends the file.
std::vector<std::uint8_t> BuildImage(const ImagePlan& plan, const ImageFormat& format = pe32) {
    // These positions are worked out from the format, because the constants of the same meaning
    // above fit PE32 alone.
    const std::size_t countField = optionalHeader + format.directoryCountOffset;
    const std::size_t exportField = countField + 4;
    const std::size_t resourceField = exportField + 16;
    const std::size_t tlsField = exportField + 72;
    const std::size_t sectionTable = optionalHeader + format.optionalHeaderSize;
    // All headers fit in the first 0x200 bytes in both formats: the PE32+ section table starts at
    // 88 + 240 = 328 and its one entry ends at 368. Whatever isn't set below stays zero.
    std::vector<std::uint8_t> bytes(sectionData, 0);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    Put32(bytes, newHeaderField, peHeader);
    // PutText writes 'P', 'E' and one zero. The signature's fourth byte is zero already from the
    // vector's fill.
    PutText(bytes, peHeader, "PE");
    Put16(bytes, peHeader + 4, format.machine);
    Put16(bytes, sectionCountField, 1);
    Put16(bytes, optionalHeaderSizeField, format.optionalHeaderSize);
    Put16(bytes, peHeader + 22, format.characteristics);
    Put16(bytes, optionalHeader, format.magic);
    Put32(bytes, optionalHeader + 60, sectionData);  // SizeOfHeaders
    Put32(bytes, countField, 16);
    Put32(bytes, peHeader + 8, 0x12345678);     // TimeDateStamp
    Put32(bytes, optionalHeader + 16, 0x2000);  // AddressOfEntryPoint
    Put16(bytes, optionalHeader + 40, 6);       // MajorOperatingSystemVersion
    Put16(bytes, optionalHeader + 42, 3);       // MinorOperatingSystemVersion
    Put16(bytes, optionalHeader + 48, 5);       // MajorSubsystemVersion
    Put16(bytes, optionalHeader + 50, 1);       // MinorSubsystemVersion
    Put16(bytes, optionalHeader + 70, 0x0540);  // DllCharacteristics: NO_SEH and two more
    Put32(bytes, tlsField, 0x4000);             // present, never read

    // Section contents, laid out as RVAs from sectionAddress.
    std::vector<std::uint8_t> data;
    // An offset in data plus 0x1000 is its RVA, and the same offset plus 0x200 is its place in the
    // file, because data becomes the whole section.
    auto rva = [](std::size_t at) { return static_cast<std::uint32_t>(sectionAddress + at); };
    std::uint32_t slots = 0;
    std::vector<const PlannedExport*> named;
    for (const PlannedExport& entry : plan.exports) {
        // The address table has to reach the highest slot. The sample's slots 0, 1, 3 and 4 make 5
        // entries, and slot 2 keeps its zero address, which marks an unused ordinal.
        slots = std::max(slots, entry.slot + 1);
        if (!entry.name.empty()) named.push_back(&entry);
    }
    // The tables follow the 40-byte export directory without gaps. For the sample, with 5 slots
    // and 3 names, functions start at 40, names at 60, ordinals at 72 and the texts at 78.
    std::size_t functions = 40, names = functions + 4 * slots, ordinals = names + 4 * named.size();
    std::size_t texts = ordinals + 2 * named.size();
    data.resize(texts);
    Put32(data, 4, 7);  // the export directory's TimeDateStamp
    Put32(data, 16, plan.ordinalBase);
    Put32(data, 20, slots);
    Put32(data, 24, static_cast<std::uint32_t>(named.size()));
    Put32(data, 28, rva(functions));
    Put32(data, 32, rva(names));
    Put32(data, 36, rva(ordinals));
    // The RVA is taken from data.size() before PutText appends there, so it points at the text
    // about to be written. Swapping the two lines would make it point past the text. The same
    // order is used for names, forwarders and import names.
    Put32(data, 12, rva(data.size()));
    PutText(data, data.size(), "Sample.dll");
    for (std::size_t i = 0; i < named.size(); ++i) {
        Put32(data, names + 4 * i, rva(data.size()));
        // The table stores the slot, without the ordinal base. The names go in as the plan lists
        // them, with no sorting here, so a plan should list them in ascending order as the format
        // asks.
        Put16(data, ordinals + 2 * i, named[i]->slot);
        PutText(data, data.size(), named[i]->name);
    }
    for (const PlannedExport& entry : plan.exports) {
        // Ordinary exports get addresses from 0x2000 on, outside the export directory's range, so
        // they count as code and not as forwarders: slot 4 gets 0x2040.
        std::uint32_t address = 0x2000 + 0x10 * entry.slot;
        if (!entry.forwarder.empty()) {
            // An address inside the export directory's own range is what marks a forwarder. The
            // sample's text for "Delta" lands at RVA 0x106a, inside 0x1000 to 0x1076.
            address = rva(data.size());
            PutText(data, data.size(), entry.forwarder);
        }
        Put32(data, functions + 4 * entry.slot, address);
    }
    Put32(bytes, exportField, sectionAddress);
    // The size is taken after the forwarder texts and before the imports, so that it covers the
    // former and not the latter. For the sample it is 118 bytes.
    Put32(bytes, exportField + 4, static_cast<std::uint32_t>(data.size()));

    if (!plan.imports.empty()) {
        std::size_t descriptors = data.size();
        // One 20-byte descriptor more than there are imports: the extra one stays all zero and
        // ends the list.
        data.resize(descriptors + 20 * (plan.imports.size() + 1));
        Put32(bytes, exportField + 8, rva(descriptors));
        Put32(bytes, exportField + 12, static_cast<std::uint32_t>(20 * (plan.imports.size() + 1)));
        for (std::size_t i = 0; i < plan.imports.size(); ++i) {
            Put32(data, descriptors + 20 * i + 12, rva(data.size()));
            Put32(data, descriptors + 20 * i + 16, 0x3000);  // FirstThunk: any non-zero RVA
            PutText(data, data.size(), plan.imports[i]);
        }
    }

    if (plan.hasVersion) {
        // type 16 > name 1 > language 0x409 > data entry > the VS_VERSIONINFO
        PadTo4(data);
        std::size_t root = data.size();
        // Three directories of 24 bytes, each a 16-byte header and one 8-byte entry, sit at 0, 24
        // and 48. The 16-byte data entry follows at 72, and the version data at 88.
        std::vector<std::uint8_t> tree(88, 0);
        Put32(tree, 4, 9);  // TimeDateStamp
        // Each pair is an entry's id and its target, an offset from the tree's root. The high bit
        // says that the target is another directory; the last level lacks it, since 72 is the data
        // entry.
        const std::uint32_t levels[3][2] = {{16, 0x80000000u | 24}, {1, 0x80000000u | 48}, {0x409, 72}};
        for (std::size_t level = 0; level < 3; ++level) {
            Put16(tree, 24 * level + 14, 1);  // one entry by id
            Put32(tree, 24 * level + 16, levels[level][0]);
            Put32(tree, 24 * level + 20, levels[level][1]);
        }
        std::vector<std::uint8_t> info = VersionInfo(plan);
        // Unlike the targets in the tree, the data entry holds an RVA, so the section address and
        // the root's place are added.
        Put32(tree, 72, rva(root + 88));
        Put32(tree, 76, static_cast<std::uint32_t>(info.size()));
        data.insert(data.end(), tree.begin(), tree.end());
        data.insert(data.end(), info.begin(), info.end());
        Put32(bytes, resourceField, rva(root));
        Put32(bytes, resourceField + 4, static_cast<std::uint32_t>(data.size() - root));
    }

    PutText(bytes, sectionTable, ".edata");
    Put32(bytes, sectionTable + 8, static_cast<std::uint32_t>(data.size()));
    Put32(bytes, sectionTable + 12, sectionAddress);
    Put32(bytes, sectionTable + 16, static_cast<std::uint32_t>(data.size()));
    Put32(bytes, sectionTable + 20, sectionData);
    // Nothing pads the end of the file. The last byte belongs to an import name or to the version
    // data, so that even a cut of one byte damages something; EveryTruncationIsAnError relies on
    // that.
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

// With base 5, slots 0, 1, 3 and 4 are the ordinals 5, 6, 8 and 9. Changing this plan moves
// everything that follows in the section and changes the expected report.
const ImagePlan sample = {5,
                          {{0, "Alpha", ""}, {1, "", ""}, {3, "Delta", "OTHER.Thing"}, {4, "Echo", ""}},
                          {"KERNEL32.dll", "libgcc_s_dw2-1.dll"}};

ImagePlan Versioned() {
    ImagePlan plan = sample;
    plan.hasVersion = true;
    const std::uint16_t fileVersion[4] = {1, 2, 3, 4}, productVersion[4] = {5, 6, 7, 65535};
    std::copy(std::begin(fileVersion), std::end(fileVersion), plan.fileVersion);
    std::copy(std::begin(productVersion), std::end(productVersion), plan.productVersion);
    plan.versionStrings = {{u"ProductName", u"Sample"},
                           {u"LegalCopyright", u"\u00a9 2026 \U0001F525"},
                           {u"Comments", u""},
                           {u"Odd", u"\xd800x"}};
    return plan;
}

bool Read(const std::vector<std::uint8_t>& bytes, PeReport* report, std::string* error) {
    // For an empty vector data() may be null, so the reader can get a null pointer together with
    // size 0.
    return ReadPeReport(bytes.data(), bytes.size(), report, error);
}

TEST(PeImage, ReportsMachineExportsForwardersAndImports) {
    const struct {
        const ImageFormat* format;
        const char* machineAndFormat;
    } formats[] = {{&pe32, "machine i386\nformat PE32\n"}, {&pe32Plus, "machine x86-64\nformat PE32+\n"}};
    // Both formats share one expected text apart from the machine and format lines, which shows
    // that the fields are found in either header.
    for (const auto& f : formats) {
        SCOPED_TRACE(f.machineAndFormat);
        std::vector<std::uint8_t> bytes = BuildImage(sample, *f.format);
        PeReport report;
        std::string error;
        ASSERT_TRUE(Read(bytes, &report, &error)) << error;
        // Slot 2 is empty and exports nothing; slot 1 has no name.
        const std::string expected = "file-size " + std::to_string(bytes.size()) + "\n" + f.machineAndFormat +
                                     "dll yes\n"
                                     "symbols 0\n"
                                     "time-stamp 305419896\n"
                                     "entry-point 0x2000\n"
                                     "os-version 6.3\n"
                                     "subsystem-version 5.1\n"
                                     "dll-characteristics 0x540\n"
                                     "no-seh yes\n"
                                     "tls-directory yes\n"
                                     "load-config-directory no\n"
                                     "debug-directory no\n"
                                     "section .edata " +
                                     std::to_string(bytes.size() - sectionData) + " " +
                                     std::to_string(bytes.size() - sectionData) +
                                     "\n"
                                     "export-dll-name Sample.dll\n"
                                     "ordinal-base 5\n"
                                     "export-time-stamp 7\n"
                                     "exports 4\n"
                                     "export 5 Alpha\n"
                                     "export 6 (no name)\n"
                                     "export 8 Delta forwarded-to OTHER.Thing\n"
                                     "export 9 Echo\n"
                                     "import KERNEL32.dll\n"
                                     "import libgcc_s_dw2-1.dll\n";
        // The whole text is compared, so a line added to the report or moved in it has to be
        // changed here too.
        EXPECT_EQ(expected, FormatPeReport(report));
        // Index 3 counts reported exports, not slots: the empty slot 2 is skipped, so this is Echo
        // from slot 4, at 0x2000 + 4 * 0x10.
        EXPECT_EQ(0x2040u, report.exports[3].address);
    }
}

// A PE32+ header keeps its directories 16 bytes further on than a PE32 one, so a
// size that would hold a PE32 header's fields is too short for PE32+.
TEST(PeImage, APe32PlusHeaderShortOfItsFieldsIsAnError) {
    std::vector<std::uint8_t> bytes = BuildImage(sample, pe32Plus);
    // The directory count ends at byte 96 of a PE32 optional header and at byte 112 of a PE32+
    // one, and 100 lies between the two.
    Put16(bytes, optionalHeaderSizeField, 100);
    PeReport report;
    std::string error;
    EXPECT_FALSE(Read(bytes, &report, &error));
    EXPECT_NE(error.find("optional header of 100 bytes is too short"), std::string::npos) << error;
}

TEST(PeImage, ReadsTheVersionResource) {
    std::vector<std::uint8_t> bytes = BuildImage(Versioned());
    PeReport report;
    std::string error;
    ASSERT_TRUE(Read(bytes, &report, &error)) << error;
    ASSERT_TRUE(report.hasVersionResource);
    EXPECT_EQ(4u, report.exports.size());
    EXPECT_EQ(2u, report.imports.size());
    std::string text = FormatPeReport(report);
    // Texts come out as UTF-8; a surrogate without its pair as U+FFFD.
    std::string versionLines =
        "resource-time-stamp 9\n"
        "file-version 1.2.3.4\n"
        "product-version 5.6.7.65535\n"
        "version-string ProductName=Sample\n"
        "version-string LegalCopyright=\xC2\xA9 2026 \xF0\x9F\x94\xA5\n"
        "version-string Comments=\n"
        "version-string Odd=\xEF\xBF\xBDx\n";
    // Without this check a shorter text would make the subtraction below wrap round to a huge
    // position.
    ASSERT_GE(text.size(), versionLines.size());
    // Only the tail is compared, which also requires the version lines to come last in the report.
    EXPECT_EQ(text.substr(text.size() - versionLines.size()), versionLines);
    EXPECT_EQ("Sample", VersionString(report.version, "ProductName"));
    // A key that the resource lacks gives an empty string. The numeric file version in the fixed
    // part doesn't fill in for it.
    EXPECT_EQ("", VersionString(report.version, "FileVersion"));
}

TEST(PeImage, DirectoriesBeyondTheDeclaredCountAreAbsent) {
    std::vector<std::uint8_t> bytes = BuildImage(sample);
    // The import directory's RVA and size are still in the header. Only the count says that they
    // don't apply.
    Put32(bytes, directoryCountField, 1);  // the export directory only
    PeReport report;
    std::string error;
    ASSERT_TRUE(Read(bytes, &report, &error)) << error;
    EXPECT_EQ(4u, report.exports.size());
    EXPECT_TRUE(report.imports.empty());

    Put32(bytes, directoryCountField, 0);
    // The same report goes in again while it still holds four exports, so the checks below also
    // require that a read clears what an earlier one left.
    ASSERT_TRUE(Read(bytes, &report, &error)) << error;
    EXPECT_FALSE(report.hasExportDirectory);
    EXPECT_TRUE(report.exports.empty());
}

TEST(PeImage, EveryTruncationIsAnError) {
    for (const ImageFormat* format : {&pe32, &pe32Plus}) {
        for (const ImagePlan& plan : {sample, Versioned()}) {
            std::vector<std::uint8_t> whole = BuildImage(plan, *format);
            // Starts at an empty input and stops one byte short of the whole, so the complete
            // image is never tried here.
            for (std::size_t length = 0; length < whole.size(); ++length) {
                // Exactly sized, so that a sanitizer sees any read past the end.
                std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
                PeReport report;
                std::string error;
                EXPECT_FALSE(Read(cut, &report, &error)) << "accepted the first " << length << " bytes";
                EXPECT_FALSE(error.empty()) << "no reason given at " << length << " bytes";
            }
        }
    }
}

struct Corruption {
    const char* what;
    std::size_t offset;  // npos: the offset is found by locate
    std::uint32_t value;
    int width;
    const char* errorFragment;
};

// A marker, not an offset. The import list's place depends on the lengths of the texts before it,
// so the test works it out from the built image.
constexpr std::size_t importTerminator = static_cast<std::size_t>(-1);

// Several values are picked for overflow: 0x40000000 table entries of 4 bytes make 0 in 32 bits,
// and 0xfffffff0 plus a small header size wraps to a low offset. The section data case moves the
// section's file offset, so the error names the export directory, which can no longer be reached.
// Each row damages a PE32 sample in one field.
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
            // Skips the real descriptors to reach the zero one. In the sample the list starts 118
            // bytes into the section, so this is 512 + 118 + 2 * 20 = 670. Writing 1 there makes
            // the entry non-zero while its name RVA stays 0.
            offset = sectionData + (importRva - sectionAddress) + 20 * sample.imports.size();
        }
        if (corruption.width == 2) Put16(bytes, offset, corruption.value);
        else Put32(bytes, offset, corruption.value);
        PeReport report;
        std::string error;
        EXPECT_FALSE(Read(bytes, &report, &error)) << corruption.what;
        // The fragment ties each failure to its own check, so that a field rejected for some other
        // reason doesn't pass.
        EXPECT_NE(std::string::npos, error.find(corruption.errorFragment))
            << corruption.what << ": error was '" << error << "'";
    }
}

// Offsets from the resource tree's root, or from the VS_VERSIONINFO's first byte.
struct VersionCorruption {
    const char* what;
    bool inVersionData;
    std::size_t offset;
    std::uint32_t value;
    int width;
    const char* errorFragment;
};

// In the tree, 20 and 68 are the targets of the type and language entries, 38 is the name
// directory's entry count, and 72 and 76 are the data's RVA and size. In the version data, 0 is
// the root's length, 6 its key, 40 the fixed part's signature and 92, which is 40 + 52, the first
// child's length.
const VersionCorruption versionCorruptions[] = {
    {"type entry pointing at data", false, 20, 24, 4, "points at data, not at a directory"},
    {"name directory with more entries than the file", false, 24 + 14, 0xffff, 2, "runs past the end"},
    {"language entry pointing at a directory", false, 68, 0x80000000u | 72, 4, "fourth directory level"},
    {"data entry pointing outside", false, 72, 0x7fffff00, 4, "at RVA 0x7fffff00 is outside the file"},
    {"data size past the section", false, 76, 0x10000, 4, "version resource of 65536 bytes"},
    {"root block longer than the data", true, 0, 0xfff0, 2, "doesn't fit in its parent"},
    {"root block shorter than its header", true, 0, 4, 2, "length of 4"},
    {"another root key", true, 6, 'X', 2, "not 'VS_VERSION_INFO'"},
    {"no fixed file information signature", true, 40, 0, 4, "signature 0xfeef04bd"},
    {"child block longer than the root", true, 92, 0xfff0, 2, "doesn't fit in its parent"},
};

TEST(PeImage, CorruptedVersionResourcesAreErrors) {
    for (const VersionCorruption& corruption : versionCorruptions) {
        std::vector<std::uint8_t> bytes = BuildImage(Versioned());
        // Located while the image is still intact, since the place is computed from fields in it.
        ResourcePlace place = PlaceOfResources(bytes);
        std::size_t offset = (corruption.inVersionData ? place.versionData : place.root) + corruption.offset;
        if (corruption.width == 2) Put16(bytes, offset, corruption.value);
        else Put32(bytes, offset, corruption.value);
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
    // 0x100 is an index into the address table, which has 5 entries; the ordinal base plays no
    // part in it.
    Put16(bytes, sectionData + (ordinalsRva - sectionAddress), 0x100);
    PeReport report;
    std::string error;
    EXPECT_FALSE(Read(bytes, &report, &error));
    EXPECT_NE(std::string::npos, error.find("refers to entry 256 of an address table of 5")) << error;

    // Built anew, so that the name pointer is the only damaged field and the earlier error can't
    // hide this one.
    bytes = BuildImage(sample);
    std::uint32_t namesRva = Read32At(bytes, sectionData + 32);
    Put32(bytes, sectionData + (namesRva - sectionAddress), 0xfffffff0u);
    EXPECT_FALSE(Read(bytes, &report, &error));
    EXPECT_NE(std::string::npos, error.find("export name at RVA 0xfffffff0 is outside the file")) << error;
}

// The command, run as main runs it, on a file written to a temporary folder.
struct CommandRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Reads from the start whatever was written to the stream, then closes it, so it can be called
// only once for each stream. The rewind is also what allows reading after writing.
std::string ReadBack(std::FILE* file) {
    std::rewind(file);
    std::string text;
    // c is an int so that a byte of 0xff stays distinct from EOF.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

CommandRun RunOnBytes(const std::vector<std::uint8_t>& bytes) {
    // A writable array, because mkstemp replaces the X characters with the name that it chose.
    char path[] = "/tmp/dll-inspect-XXXXXX";
    int descriptor = mkstemp(path);
    // EXPECT and not ASSERT, since a failing ASSERT returns without a value and this function has
    // to return one.
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(static_cast<ssize_t>(bytes.size()), write(descriptor, bytes.data(), bytes.size()));
    close(descriptor);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // Unlike the argv that main gets, this array has no closing null pointer, so the count of 2 is
    // its only bound.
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
    EXPECT_EQ(0, run.exitCode);
    // The expected text comes from the same formatter, so this test covers what the command adds,
    // its output stream and exit code, and leaves the wording to the tests above.
    EXPECT_EQ(run.out, FormatPeReport(report));
    EXPECT_EQ("", run.err);
}

TEST(DllInspectCommand, MalformedFilesExitWith2AndSayWhy) {
    // The first two bytes are a valid "MZ", so the length has to be what the error names.
    CommandRun fewBytes = RunOnBytes({'M', 'Z', 0x90});
    EXPECT_EQ(2, fewBytes.exitCode);
    EXPECT_EQ("", fewBytes.out);
    EXPECT_NE(std::string::npos, fewBytes.err.find("file of 3 bytes is shorter than the 64-byte DOS header"))
        << fewBytes.err;

    std::vector<std::uint8_t> badOffset = BuildImage(sample);
    Put32(badOffset, newHeaderField, 0x7ffffff0);
    CommandRun badRun = RunOnBytes(badOffset);
    EXPECT_EQ(2, badRun.exitCode);
    // Nothing may reach the output stream for a malformed file, not even the part of a report read
    // before the error.
    EXPECT_EQ("", badRun.out);
    EXPECT_NE(std::string::npos, badRun.err.find("e_lfanew")) << badRun.err;
}

TEST(DllInspectCommand, MissingFileOrArgumentsExitWith2) {
    const char* noFile[] = {"dll-inspect", "/nonexistent/Tinderbolt.dll"};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(2, RunDllInspect(2, noFile, out, err));
    EXPECT_NE(std::string::npos, ReadBack(err).find("can't read /nonexistent/Tinderbolt.dll"));
    EXPECT_EQ("", ReadBack(out));

    const char* noArgument[] = {"dll-inspect"};
    // ReadBack closed both streams above, so the second run needs new ones.
    out = std::tmpfile();
    err = std::tmpfile();
    EXPECT_EQ(2, RunDllInspect(1, noArgument, out, err));
    EXPECT_NE(std::string::npos, ReadBack(err).find("usage"));
    // This stream isn't read back, so it has to be closed here.
    std::fclose(out);
}

}  // namespace
