/*
 * Parses a PE image held in one memory buffer into a report, and turns that report into text.
 * ReadPeReport walks the headers in file order and builds an Image, whose section list lets
 * OffsetOfRange and ReadText turn RVAs into file offsets; the export, import and resource readers
 * all depend on it, so they run only after the section table is loaded. The version resource is
 * then parsed as a Span with offsets of its own. Readers return false with a text in error at the
 * first problem, and RunDllInspect prints either that text or the whole formatted report.
 */
#include "pe_image.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace {

// Offsets and sizes of the PE format's fixed records.
constexpr std::size_t dosHeaderSize = 64;
constexpr std::size_t dosNewHeaderOffset = 0x3c;  // e_lfanew
constexpr std::size_t fileHeaderSize = 20;
constexpr std::size_t sectionHeaderSize = 40;
constexpr std::size_t exportDirectorySize = 40;
constexpr std::size_t importDescriptorSize = 20;
constexpr std::size_t delayImportDescriptorSize = 32;
constexpr std::uint16_t fileIsDll = 0x2000;
constexpr std::uint16_t magicPe32 = 0x10b;
constexpr std::uint16_t magicPe32Plus = 0x20b;
// Indexes into the optional header's table of data directories, where each entry is an RVA and a
// size.
constexpr std::uint32_t exportDirectory = 0;
constexpr std::uint32_t importDirectory = 1;
constexpr std::uint32_t resourceDirectory = 2;
constexpr std::uint32_t debugDirectory = 6;
constexpr std::uint32_t tlsDirectory = 9;
constexpr std::uint32_t loadConfigDirectory = 10;
constexpr std::uint32_t delayImportDirectory = 13;
constexpr std::size_t resourceDirectorySize = 16;
constexpr std::size_t resourceEntrySize = 8;
constexpr std::size_t resourceDataEntrySize = 16;
constexpr std::uint32_t resourceTypeVersion = 16;
// In a resource directory entry's target, this bit marks a further directory; without it the
// target is a data entry. The remaining 31 bits are an offset from the root of the resource
// directory.
constexpr std::uint32_t resourceHighBit = 0x80000000u;
constexpr std::size_t fixedFileInfoSize = 52;
constexpr std::uint32_t fixedFileInfoSignature = 0xfeef04bdu;

// Maps one range of RVAs to file bytes. An RVA inside it lies at fileOffset + (rva -
// virtualAddress), provided that the difference is below mappedSize.
struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t mappedSize;  // bytes that come from the file: raw size, cut to the virtual size
    std::uint32_t fileOffset;
};

// A view of the file plus what is needed to resolve RVAs. It doesn't own data, so the caller's
// buffer must outlive it.
struct Image {
    const std::uint8_t* data;
    std::size_t size;
    // RVAs below this are file offsets as they stand. It stays 0 until ReadPeReport has read the
    // optional header, so no RVA resolves before then.
    std::uint32_t headersSize;
    std::vector<Section> sections;
};

// Both fields are 0 for a directory that the image doesn't have; callers test address for that.
struct DataDirectory {
    std::uint32_t address;
    std::uint32_t size;
};

// Subtracts instead of adding offset and length, because the sum could wrap around and pass. With
// a size of 100, offset 96 and length 4 fit, length 5 doesn't, and offset 100 fits only with
// length 0.
bool FitsInFile(const Image& image, std::uint64_t offset, std::uint64_t length) {
    return offset <= image.size && length <= image.size - offset;
}

// Builds the little-endian value byte by byte, so neither the host's byte order nor the alignment
// of offset matters. It checks no bounds: the caller must first have covered the two bytes with
// FitsInFile or OffsetOfRange.
std::uint16_t Read16(const Image& image, std::uint64_t offset) {
    const std::uint8_t* p = image.data + offset;
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Has the same precondition as Read16, for four bytes. The casts come before the shifts because a
// byte promotes to int, and shifting a top byte of 0x80 or more by 24 would reach the sign bit.
std::uint32_t Read32(const Image& image, std::uint64_t offset) {
    const std::uint8_t* p = image.data + offset;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string Hex(std::uint64_t value) {
    // The longest text is "0x", 16 digits and the terminating zero, 19 bytes in all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

// File offset of length bytes at rva, all within the headers or within one section's
// bytes from the file; false when any of them is not backed by the file.
bool OffsetOfRange(const Image& image, std::uint32_t rva, std::uint64_t length, std::uint64_t* offset) {
    // The headers are mapped at the start of the image unchanged, so here the RVA is the file
    // offset. FitsInFile is still needed, as headersSize is a number from the file and may exceed
    // its real size.
    if (rva < image.headersSize && length <= image.headersSize - rva) {
        *offset = rva;
        return FitsInFile(image, rva, length);
    }
    for (const Section& section : image.sections) {
        if (rva < section.virtualAddress) continue;
        // For example, with virtualAddress 0x2000, mappedSize 0x200 and fileOffset 0x600, RVA
        // 0x2010 gives into = 0x10 and offset 0x610. A length of 0x1f0 from there just fits; 0x1f1
        // is refused.
        std::uint64_t into = rva - section.virtualAddress;
        if (into >= section.mappedSize) continue;
        // A range that starts in this section but leaves its file bytes fails at once. It is not
        // continued in the next section, whose bytes may lie elsewhere in the file.
        if (length > section.mappedSize - into) return false;
        *offset = section.fileOffset + into;
        return FitsInFile(image, *offset, length);
    }
    return false;
}

// Bytes available at rva up to the end of what backs it: the headers or its section.
std::uint64_t BytesAvailableAt(const Image& image, std::uint32_t rva) {
    // Looks at the headers and then the sections in the same order as OffsetOfRange, so that for
    // one RVA both speak of the same backing bytes. ReadText relies on that when it combines their
    // results.
    if (rva < image.headersSize) return image.headersSize - rva;
    for (const Section& section : image.sections) {
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.mappedSize)
            return section.mappedSize - (rva - section.virtualAddress);
    }
    return 0;
}

// Reads a zero-terminated string whose length isn't known beforehand: it finds how many bytes back
// the RVA, then searches only those for the zero. The parameter what names the string in the error
// text; text is left alone on failure.
bool ReadText(const Image& image, std::uint32_t rva, const char* what, std::string* text, std::string* error) {
    std::uint64_t offset = 0;
    std::uint64_t available = BytesAvailableAt(image, rva);
    if (available == 0 || !OffsetOfRange(image, rva, 1, &offset)) {
        *error = std::string(what) + " at RVA " + Hex(rva) + " is outside the file";
        return false;
    }
    // The headers or the section may claim more bytes than the file has left, and memchr must not
    // search beyond the buffer. The subtraction can't wrap, as OffsetOfRange has just shown that
    // the byte at offset is in the file.
    available = std::min<std::uint64_t>(available, image.size - offset);
    const std::uint8_t* start = image.data + offset;
    const void* end = std::memchr(start, 0, available);
    if (end == nullptr) {
        *error = std::string(what) + " at RVA " + Hex(rva) + " has no terminating zero byte";
        return false;
    }
    text->assign(reinterpret_cast<const char*>(start), static_cast<const std::uint8_t*>(end) - start);
    return true;
}

// Joins three tables: addresses indexed by ordinal minus base, name RVAs, and a parallel table
// that gives each name its index into the addresses. Named entries are added first, then the
// unnamed slots, then forwarders are filled in and the list is sorted. On failure the report may
// keep the entries read so far.
bool ReadExports(const Image& image, DataDirectory directory, PeReport* report, std::string* error) {
    std::uint64_t at = 0;
    if (!OffsetOfRange(image, directory.address, exportDirectorySize, &at)) {
        *error = "export directory at RVA " + Hex(directory.address) + " is outside the file";
        return false;
    }
    report->hasExportDirectory = true;
    report->exportTimeStamp = Read32(image, at + 4);
    std::uint32_t nameAddress = Read32(image, at + 12);
    report->ordinalBase = Read32(image, at + 16);
    std::uint32_t functionCount = Read32(image, at + 20);
    std::uint32_t nameCount = Read32(image, at + 24);
    std::uint32_t functionsAddress = Read32(image, at + 28);
    std::uint32_t namesAddress = Read32(image, at + 32);
    std::uint32_t nameOrdinalsAddress = Read32(image, at + 36);
    if (!ReadText(image, nameAddress, "export DLL name", &report->exportDllName, error)) return false;

    std::uint64_t functions = 0, names = 0, nameOrdinals = 0;
    // The 4ull makes the product 64 bits wide; in 32 bits a count of 0x40000001 would shrink to 4
    // bytes and pass. An empty table is skipped because its address needn't point anywhere.
    if (functionCount != 0 && !OffsetOfRange(image, functionsAddress, 4ull * functionCount, &functions)) {
        *error = "export address table (" + std::to_string(functionCount) + " entries) is outside the file";
        return false;
    }
    if (nameCount != 0 && (!OffsetOfRange(image, namesAddress, 4ull * nameCount, &names) ||
                           !OffsetOfRange(image, nameOrdinalsAddress, 2ull * nameCount, &nameOrdinals))) {
        *error = "export name tables (" + std::to_string(nameCount) + " entries) are outside the file";
        return false;
    }

    // Marks the address slots that some name refers to, so the second loop adds only the others.
    // Its size is bounded by then: functionCount four-byte entries are known to fit in the file.
    std::vector<bool> named(functionCount, false);
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        std::uint16_t index = Read16(image, nameOrdinals + 2ull * i);
        // Must come before the address table is read and named is written at index. It also covers
        // an empty address table, where every index is refused and functions is still 0.
        if (index >= functionCount) {
            *error = "export name " + std::to_string(i) + " refers to entry " + std::to_string(index) +
                     " of an address table of " + std::to_string(functionCount);
            return false;
        }
        // The name-ordinal table holds indexes without the base added: with an ordinal base of 5,
        // index 2 is ordinal 7. Two names for one slot give two entries with the same ordinal.
        PeExport entry{report->ordinalBase + index, "", Read32(image, functions + 4ull * index), ""};
        if (!ReadText(image, Read32(image, names + 4ull * i), "export name", &entry.name, error)) return false;
        named[index] = true;
        report->exports.push_back(entry);
    }
    for (std::uint32_t index = 0; index < functionCount; ++index) {
        std::uint32_t address = Read32(image, functions + 4ull * index);
        // An empty slot exports nothing.
        if (!named[index] && address != 0) report->exports.push_back({report->ordinalBase + index, "", address, ""});
    }
    for (PeExport& entry : report->exports) {
        // An address inside the export directory's own range is not code but the RVA of a text
        // naming the procedure in another DLL. The first comparison keeps the unsigned subtraction
        // from wrapping.
        bool forwarded = entry.address >= directory.address && entry.address - directory.address < directory.size;
        if (forwarded && !ReadText(image, entry.address, "export forwarder", &entry.forwarder, error)) return false;
    }
    // The entries were added in name-table order with the unnamed ones last, so sorting is what
    // gives the order by ordinal. Names break the tie between aliases of one ordinal.
    std::sort(report->exports.begin(), report->exports.end(), [](const PeExport& a, const PeExport& b) {
        return a.ordinal != b.ordinal ? a.ordinal < b.ordinal : a.name < b.name;
    });
    return true;
}

// Descriptors of descriptorSize bytes, each with its DLL name's RVA at nameField,
// up to the first one that is all zero bytes.
bool ReadImportNames(const Image& image, DataDirectory directory, std::size_t descriptorSize, std::size_t nameField,
                     const char* what, std::vector<std::string>* dllNames, std::string* error) {
    // The all-zero descriptor ends the list; directory.size is not consulted. The 64-bit rva lets
    // the loop run past the 32-bit range and be caught below, where a 32-bit one would wrap to 0
    // and go on.
    for (std::uint64_t rva = directory.address;; rva += descriptorSize) {
        std::uint64_t at = 0;
        if (rva > UINT32_MAX || !OffsetOfRange(image, static_cast<std::uint32_t>(rva), descriptorSize, &at)) {
            *error =
                std::string(what) + " descriptor at RVA " + Hex(rva) + " is outside the file (no terminating entry)";
            return false;
        }
        const std::uint8_t* descriptor = image.data + at;
        // Tested before the name, because the terminator has a zero name address too and would
        // otherwise be reported as a descriptor without a DLL name.
        if (std::all_of(descriptor, descriptor + descriptorSize, [](std::uint8_t b) { return b == 0; })) return true;
        std::uint32_t nameAddress = Read32(image, at + nameField);
        if (nameAddress == 0) {
            *error = std::string(what) + " descriptor at RVA " + Hex(rva) + " has no DLL name";
            return false;
        }
        std::string name;
        std::string nameWhat = std::string(what) + " DLL name";
        if (!ReadText(image, nameAddress, nameWhat.c_str(), &name, error)) return false;
        dllNames->push_back(name);
    }
}


// A run of bytes already known to lie within the file.
struct Span {
    // Borrowed from the image's buffer. Offsets into a Span start at 0 at the version resource,
    // not at the start of the file.
    const std::uint8_t* data;
    std::size_t size;
};

// Unchecked like Read16: at + 2 must not exceed span.size. The version readers keep to this by
// checking against a block's end, which never lies beyond the span.
std::uint16_t SpanRead16(Span span, std::size_t at) {
    return static_cast<std::uint16_t>(span.data[at] | span.data[at + 1] << 8);
}

std::uint32_t SpanRead32(Span span, std::size_t at) {
    return static_cast<std::uint32_t>(SpanRead16(span, at)) | static_cast<std::uint32_t>(SpanRead16(span, at + 2))
                                                                  << 16;
}

// Chooses one to four bytes by the size of codePoint: the first byte carries the length marker and
// the top bits, each later one 0x80 and six bits. U+00E9 becomes 0xc3 0xa9. It doesn't reject
// surrogates; ReadUtf16Text replaces them beforehand.
void AppendUtf8(std::string* text, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        *text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *text += static_cast<char>(0xc0 | codePoint >> 6);
        *text += static_cast<char>(0x80 | (codePoint & 0x3f));
    } else if (codePoint < 0x10000) {
        *text += static_cast<char>(0xe0 | codePoint >> 12);
        *text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3f));
        *text += static_cast<char>(0x80 | (codePoint & 0x3f));
    } else {
        *text += static_cast<char>(0xf0 | codePoint >> 18);
        *text += static_cast<char>(0x80 | (codePoint >> 12 & 0x3f));
        *text += static_cast<char>(0x80 | (codePoint >> 6 & 0x3f));
        *text += static_cast<char>(0x80 | (codePoint & 0x3f));
    }
}

// The zero-terminated UTF-16 text at span[at, end) as UTF-8, an unpaired surrogate as
// U+FFFD; the offset just past its zero, or 0 when no zero comes before end.
std::size_t ReadUtf16Text(Span span, std::size_t at, std::size_t end, std::string* text) {
    text->clear();
    for (; at + 2 <= end; at += 2) {
        std::uint32_t unit = SpanRead16(span, at);
        if (unit == 0) return at + 2;
        // Only a high surrogate with another whole unit before end can start a pair; without the
        // last test the next read could pass the end.
        if (unit >= 0xd800 && unit < 0xdc00 && at + 4 <= end) {
            std::uint32_t next = SpanRead16(span, at + 2);
            if (next >= 0xdc00 && next < 0xe000) {
                // Each half supplies ten bits above 0x10000: 0xd83d 0xde00 gives 0x10000 + (0x3d
                // << 10) + 0x200 = 0x1f600.
                AppendUtf8(text, 0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00));
                // Skips the second half of the pair; the loop's own step then skips the first.
                at += 2;
                continue;
            }
        }
        AppendUtf8(text, unit >= 0xd800 && unit < 0xe000 ? 0xfffd : unit);
    }
    // No real result can be 0, since a found zero returns at least 2. The text decoded so far
    // stays in text.
    return 0;
}

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16. The result can lie past the end of
// the block, so callers clamp it or compare it with their limit.
std::size_t AlignTo4(std::size_t offset) {
    return (offset + 3) & ~static_cast<std::size_t>(3);
}

// One block of a version resource: a length, a value length, a type (1: text), a key,
// the value and then the child blocks, each part starting on a 4-byte boundary.
struct VersionBlock {
    // All offsets here count from the start of the Span, and valueAt and childrenAt never exceed
    // end. A block without children has childrenAt equal to end, so a loop over them doesn't
    // start.
    std::string key;
    std::size_t valueAt;
    std::size_t valueBytes;
    std::size_t childrenAt;
    std::size_t end;
};

// Reads the block at offset at, which must lie wholly before limit, the end of its parent. Passing
// each block's end as the limit for its children keeps every nested read inside the span. The
// children themselves are left to the caller, who walks from childrenAt to end.
bool ReadVersionBlock(Span span, std::size_t at, std::size_t limit, VersionBlock* block, std::string* error) {
    std::string where = "version resource block at offset " + std::to_string(at);
    if (at + 6 > limit) {
        *error = where + " runs past its parent";
        return false;
    }
    std::size_t length = SpanRead16(span, at);
    std::size_t valueLength = SpanRead16(span, at + 2);
    std::uint16_t type = SpanRead16(span, at + 4);
    // The lower bound of 6, the size of the three header fields, also guarantees that loops over
    // sibling blocks move forward; a length of 0 would repeat the same block forever.
    if (length < 6 || length > limit - at) {
        *error = where + " has a length of " + std::to_string(length) + " that doesn't fit in its parent";
        return false;
    }
    block->end = at + length;
    std::size_t keyEnd = ReadUtf16Text(span, at + 6, block->end, &block->key);
    if (keyEnd == 0) {
        *error = where + " has a key without its terminating zero";
        return false;
    }
    // Padding after the key may be absent in the last block, hence the clamp. For a block at 0
    // with the key "Abc", the header takes 6 bytes and the key 8, so keyEnd is 14 and the value
    // starts at 16.
    block->valueAt = std::min(AlignTo4(keyEnd), block->end);
    // A text value's length counts 16-bit units, a binary one's bytes: a text length of 5 is 10
    // bytes. With the value at 16 it ends at 26, and the children start at 28. A value length
    // larger than the block is cut to fit, not treated as an error.
    block->valueBytes = std::min(type == 1 ? 2 * valueLength : valueLength, block->end - block->valueAt);
    block->childrenAt = std::min(AlignTo4(block->valueAt + block->valueBytes), block->end);
    return true;
}

// The fixed file information and the first string table of a VS_VERSIONINFO.
bool ReadVersionInfo(Span span, PeVersionResource* version, std::string* error) {
    VersionBlock root;
    if (!ReadVersionBlock(span, 0, span.size, &root, error)) return false;
    if (root.key != "VS_VERSION_INFO") {
        *error = "version resource starts with the key '" + root.key + "', not 'VS_VERSION_INFO'";
        return false;
    }
    // The size test comes first, as it is what makes the signature and the version numbers up to
    // offset 24 readable.
    if (root.valueBytes < fixedFileInfoSize || SpanRead32(span, root.valueAt) != fixedFileInfoSignature) {
        *error = "version resource has no fixed file information with its signature 0xfeef04bd";
        return false;
    }
    // A version is two 32-bit numbers, each with its more significant half stored second, so the
    // halves are read in swapped order. The 16-bit units 4, 0, 61, 8 in the file become 0.4.8.61.
    auto fourNumbers = [&](std::size_t at, std::uint16_t(&numbers)[4]) {
        numbers[0] = SpanRead16(span, at + 2);
        numbers[1] = SpanRead16(span, at);
        numbers[2] = SpanRead16(span, at + 6);
        numbers[3] = SpanRead16(span, at + 4);
    };
    fourNumbers(root.valueAt + 8, version->fileVersion);
    fourNumbers(root.valueAt + 16, version->productVersion);

    // Walks the root's children and passes over those with other keys. AlignTo4 may step beyond
    // root.end after the last child, which simply ends the loop.
    for (std::size_t at = root.childrenAt; at < root.end;) {
        VersionBlock child;
        if (!ReadVersionBlock(span, at, root.end, &child, error)) return false;
        if (child.key == "StringFileInfo" && child.childrenAt < child.end) {
            VersionBlock table;
            // Takes just the first table in the block; further ones, such as those for other
            // languages, are not read.
            if (!ReadVersionBlock(span, child.childrenAt, child.end, &table, error)) return false;
            for (std::size_t entryAt = table.childrenAt; entryAt < table.end;) {
                VersionBlock entry;
                if (!ReadVersionBlock(span, entryAt, table.end, &entry, error)) return false;
                std::string value;
                // The result is ignored on purpose: a value without a terminating zero keeps the
                // text up to the end of its entry, and an entry without a value gives an empty
                // string.
                ReadUtf16Text(span, entry.valueAt, entry.end, &value);
                version->strings.emplace_back(entry.key, value);
                entryAt = AlignTo4(entry.end);
            }
        }
        at = AlignTo4(child.end);
    }
    return true;
}

// The first entry of the resource directory at offset within the resource section,
// or the one with the given id; false when there is none.
bool FindResourceEntry(const Image& image, std::uint32_t root, std::uint32_t offset, bool byId, std::uint32_t id,
                       std::uint32_t* target, std::string* error) {
    // Finding no entry is not a failure: the function then returns true with *target set to 0. It
    // returns false only when the directory or its entries aren't backed by the file. The offset
    // counts from root, the RVA of the whole resource directory.
    std::uint64_t at = 0;
    if (std::uint64_t{root} + offset > UINT32_MAX || !OffsetOfRange(image, root + offset, resourceDirectorySize, &at)) {
        *error = "resource directory at RVA " + Hex(std::uint64_t{root} + offset) + " is outside the file";
        return false;
    }
    // The counts of entries with names and with numeric ids are stored separately, but the entries
    // form one run. Widening to 32 bits first leaves room for the largest sum, 131070.
    std::uint32_t count = std::uint32_t{Read16(image, at + 12)} + Read16(image, at + 14);
    std::uint64_t entriesRva = std::uint64_t{root} + offset + resourceDirectorySize, entries = 0;
    if (entriesRva > UINT32_MAX ||
        !OffsetOfRange(image, static_cast<std::uint32_t>(entriesRva), resourceEntrySize * count, &entries)) {
        *error = "resource directory of " + std::to_string(count) + " entries runs past the end of the file";
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t name = Read32(image, entries + resourceEntrySize * i);
        // An entry identified by a name has the high bit set in this field, so it can't equal a
        // small id such as 16.
        if (byId && name != id) continue;
        *target = Read32(image, entries + resourceEntrySize * i + 4);
        return true;
    }
    *target = 0;
    return true;
}

// The version resource: type 16, its first name, its first language. Absent is no error.
bool ReadVersionResource(const Image& image, DataDirectory directory, PeReport* report, std::string* error) {
    std::uint64_t at = 0;
    if (!OffsetOfRange(image, directory.address, resourceDirectorySize, &at)) {
        *error = "resource directory at RVA " + Hex(directory.address) + " is outside the file";
        return false;
    }
    // Stored even when the image turns out to have no version resource.
    report->resourceTimeStamp = Read32(image, at + 4);
    std::uint32_t target = 0;
    if (!FindResourceEntry(image, directory.address, 0, true, resourceTypeVersion, &target, error)) return false;
    if (target == 0) return true;
    // Below the type come the names, then the languages, then the data.
    for (int level = 0; level < 2; ++level) {
        // The type entry and then the name entry must each lead to another directory, so the high
        // bit is required twice. After the loop target comes from the language entry and must
        // point at data instead.
        if ((target & resourceHighBit) == 0) {
            *error = "version resource directory entry points at data, not at a directory";
            return false;
        }
        if (!FindResourceEntry(image, directory.address, target & ~resourceHighBit, false, 0, &target, error))
            return false;
        if (target == 0) return true;
    }
    if ((target & resourceHighBit) != 0) {
        *error = "version resource has a fourth directory level";
        return false;
    }
    std::uint64_t entry = 0;
    // The data entry is found by an offset from the resource root, but the address it contains is
    // an ordinary RVA, which is why dataAddress is resolved below without adding
    // directory.address.
    if (std::uint64_t{directory.address} + target > UINT32_MAX ||
        !OffsetOfRange(image, directory.address + target, resourceDataEntrySize, &entry)) {
        *error = "version resource data entry is outside the file";
        return false;
    }
    std::uint32_t dataAddress = Read32(image, entry);
    std::uint32_t dataSize = Read32(image, entry + 4);
    std::uint64_t data = 0;
    if (!OffsetOfRange(image, dataAddress, dataSize, &data)) {
        *error = "version resource of " + std::to_string(dataSize) + " bytes at RVA " + Hex(dataAddress) +
                 " is outside the file";
        return false;
    }
    report->hasVersionResource = true;
    return ReadVersionInfo(Span{image.data + data, dataSize}, &report->version, error);
}

}  // namespace

bool ReadPeReport(const std::uint8_t* data, std::size_t size, PeReport* report, std::string* error) {
    *report = PeReport{};
    // Set before the first check, so the size is known even for a file that fails. After a failure
    // the report holds whatever was read up to that point.
    report->fileSize = size;
    Image image{data, size, 0, {}};
    if (size < dosHeaderSize) {
        *error = "file of " + std::to_string(size) + " bytes is shorter than the 64-byte DOS header";
        return false;
    }
    if (data[0] != 'M' || data[1] != 'Z') {
        *error = "no \"MZ\" signature at the start of the file";
        return false;
    }
    std::uint32_t peOffset = Read32(image, dosNewHeaderOffset);
    // Covers the four signature bytes and the COFF file header together, so the reads up to the
    // optional header need no checks of their own.
    if (!FitsInFile(image, peOffset, 4 + fileHeaderSize)) {
        *error = "PE header offset (e_lfanew) " + Hex(peOffset) + " leaves no room for the PE header in a file of " +
                 std::to_string(size) + " bytes";
        return false;
    }
    if (std::memcmp(data + peOffset, "PE\0\0", 4) != 0) {
        *error = "no \"PE\" signature at e_lfanew " + Hex(peOffset);
        return false;
    }
    std::uint64_t fileHeader = peOffset + 4ull;
    report->machine = Read16(image, fileHeader);
    std::uint16_t sectionCount = Read16(image, fileHeader + 2);
    report->timeStamp = Read32(image, fileHeader + 4);
    report->symbolCount = Read32(image, fileHeader + 12);
    std::uint16_t optionalHeaderSize = Read16(image, fileHeader + 16);
    report->isDll = (Read16(image, fileHeader + 18) & fileIsDll) != 0;

    std::uint64_t optionalHeader = fileHeader + fileHeaderSize;
    // At least 2 bytes are needed for the magic number, which decides how long the rest must be.
    if (optionalHeaderSize < 2 || !FitsInFile(image, optionalHeader, optionalHeaderSize)) {
        *error = "optional header of " + std::to_string(optionalHeaderSize) + " bytes doesn't fit in the file";
        return false;
    }
    std::uint16_t magic = Read16(image, optionalHeader);
    if (magic != magicPe32 && magic != magicPe32Plus) {
        *error = "optional header magic " + Hex(magic) + " is neither PE32 nor PE32+";
        return false;
    }
    report->isPe32Plus = magic == magicPe32Plus;
    // PE32+ widens four stack and heap sizes from 4 to 8 bytes, which moves this field from 92 to
    // 108. The fields read below, at offsets 16 to 71, lie at the same place in both formats.
    std::uint64_t directoryCountField = report->isPe32Plus ? 108 : 92;
    if (optionalHeaderSize < directoryCountField + 4) {
        *error = "optional header of " + std::to_string(optionalHeaderSize) + " bytes is too short for its fields";
        return false;
    }
    report->entryPoint = Read32(image, optionalHeader + 16);
    report->osVersion[0] = Read16(image, optionalHeader + 40);
    report->osVersion[1] = Read16(image, optionalHeader + 42);
    report->subsystemVersion[0] = Read16(image, optionalHeader + 48);
    report->subsystemVersion[1] = Read16(image, optionalHeader + 50);
    // From here on RVAs within the headers can be resolved; those in sections must wait for the
    // loop over the section table.
    image.headersSize = Read32(image, optionalHeader + 60);
    report->dllCharacteristics = Read16(image, optionalHeader + 70);
    std::uint32_t directoryCount = Read32(image, optionalHeader + directoryCountField);
    std::uint64_t directories = optionalHeader + directoryCountField + 4;
    // Only the directories that the optional header really holds count.
    std::uint64_t directoriesHeld = (optionalHeaderSize - directoryCountField - 4) / 8;
    // A count larger than the header would make the lambda below read section headers as
    // directories. A PE32 header of 224 bytes holds (224 - 92 - 4) / 8 = 16 directories, whatever
    // larger count it states.
    directoryCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(directoryCount, directoriesHeld));
    auto directory = [&](std::uint32_t index) {
        if (index >= directoryCount) return DataDirectory{0, 0};
        return DataDirectory{Read32(image, directories + 8ull * index), Read32(image, directories + 8ull * index + 4)};
    };

    // The section table follows the optional header at its stated size, not at the end of the
    // fields known here.
    std::uint64_t sectionTable = optionalHeader + optionalHeaderSize;
    if (!FitsInFile(image, sectionTable, sectionHeaderSize * std::uint64_t{sectionCount})) {
        *error = "section table of " + std::to_string(sectionCount) + " sections runs past the end of the file";
        return false;
    }
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        std::uint64_t header = sectionTable + sectionHeaderSize * i;
        std::uint32_t virtualSize = Read32(image, header + 8);
        std::uint32_t rawSize = Read32(image, header + 16);
        // With a virtual size of 0xf20 and a raw size of 0x1000, the last 0xe0 bytes are file
        // padding and don't count. With 0x1800 and 0x1000, only 0x1000 bytes come from the file
        // and the rest is zero-filled in memory. A virtual size of 0 leaves the raw size to
        // decide.
        std::uint32_t mapped = virtualSize != 0 ? std::min(virtualSize, rawSize) : rawSize;
        image.sections.push_back({Read32(image, header + 12), mapped, Read32(image, header + 20)});
        const char* name = reinterpret_cast<const char*>(data + header);
        // A name of exactly eight characters has no terminating zero, so the search for one stops
        // at 8.
        report->sections.push_back({std::string(name, strnlen(name, 8)), virtualSize, rawSize});
    }

    DataDirectory exports = directory(exportDirectory);
    // A directory at address 0 is absent and skipped without error. One that is present but
    // malformed fails the whole read, so the directories after it aren't looked at.
    if (exports.address != 0 && !ReadExports(image, exports, report, error)) return false;
    DataDirectory imports = directory(importDirectory);
    if (imports.address != 0 &&
        !ReadImportNames(image, imports, importDescriptorSize, 12, "import", &report->imports, error))
        return false;
    DataDirectory delayImports = directory(delayImportDirectory);
    if (delayImports.address != 0 && !ReadImportNames(image, delayImports, delayImportDescriptorSize, 4, "delay import",
                                                      &report->delayImports, error))
        return false;
    // For these three only presence is reported; their addresses are not resolved or checked.
    report->hasDebugDirectory = directory(debugDirectory).address != 0;
    report->hasTlsDirectory = directory(tlsDirectory).address != 0;
    report->hasLoadConfigDirectory = directory(loadConfigDirectory).address != 0;
    DataDirectory resources = directory(resourceDirectory);
    if (resources.address != 0 && !ReadVersionResource(image, resources, report, error)) return false;
    return true;
}

std::string VersionText(const std::uint16_t (&version)[4]) {
    return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." + std::to_string(version[2]) + "." +
           std::to_string(version[3]);
}

std::string VersionString(const PeVersionResource& version, const std::string& key) {
    // The first match in file order wins when a key occurs twice. A key with an empty value can't
    // be told from a missing one by the result.
    for (const auto& [name, value] : version.strings)
        if (name == key) return value;
    return "";
}

std::string MachineName(std::uint16_t machine) {
    switch (machine) {
    case machineI386: return "i386";
    case machineAmd64: return "x86-64";
    case 0xaa64: return "arm64";
    default: return Hex(machine);
    }
}

std::string WindowsVersionText(const std::uint16_t (&version)[2]) {
    return std::to_string(version[0]) + "." + std::to_string(version[1]);
}

// Appends the lines in a fixed order, repeating a key such as "section" or "import" once per item.
// Facts that depend on a directory are left out when it is absent, but the "exports" count is
// printed even when it is 0.
std::string FormatPeReport(const PeReport& report) {
    std::string text;
    auto line = [&text](const std::string& key, const std::string& value) { text += key + " " + value + "\n"; };
    line("file-size", std::to_string(report.fileSize));
    line("machine", MachineName(report.machine));
    line("format", report.isPe32Plus ? "PE32+" : "PE32");
    line("dll", report.isDll ? "yes" : "no");
    line("symbols", std::to_string(report.symbolCount));
    line("time-stamp", std::to_string(report.timeStamp));
    line("entry-point", Hex(report.entryPoint));
    line("os-version", WindowsVersionText(report.osVersion));
    line("subsystem-version", WindowsVersionText(report.subsystemVersion));
    line("dll-characteristics", Hex(report.dllCharacteristics));
    line("no-seh", (report.dllCharacteristics & dllNoSeh) != 0 ? "yes" : "no");
    line("tls-directory", report.hasTlsDirectory ? "yes" : "no");
    line("load-config-directory", report.hasLoadConfigDirectory ? "yes" : "no");
    line("debug-directory", report.hasDebugDirectory ? "yes" : "no");
    for (const PeSection& section : report.sections)
        line("section",
             section.name + " " + std::to_string(section.virtualSize) + " " + std::to_string(section.rawSize));
    if (report.hasExportDirectory) {
        line("export-dll-name", report.exportDllName);
        line("ordinal-base", std::to_string(report.ordinalBase));
        line("export-time-stamp", std::to_string(report.exportTimeStamp));
    }
    line("exports", std::to_string(report.exports.size()));
    for (const PeExport& entry : report.exports) {
        std::string value = std::to_string(entry.ordinal) + " " + (entry.name.empty() ? "(no name)" : entry.name);
        if (!entry.forwarder.empty()) value += " forwarded-to " + entry.forwarder;
        line("export", value);
    }
    for (const std::string& name : report.imports) line("import", name);
    for (const std::string& name : report.delayImports) line("delay-import", name);
    // The resource time stamp is printed only along with a version resource, though the report may
    // hold one without it.
    if (report.hasVersionResource) {
        line("resource-time-stamp", std::to_string(report.resourceTimeStamp));
        line("file-version", VersionText(report.version.fileVersion));
        line("product-version", VersionText(report.version.productVersion));
        for (const auto& [key, value] : report.version.strings) line("version-string", key + "=" + value);
    }
    return text;
}

bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* bytes) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    bytes->clear();
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart. It must be asked before fclose, after which file is no longer valid.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

int RunDllInspect(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    // argv[0] is the program's name, so 2 means exactly one file argument.
    if (argc != 2) {
        std::fprintf(err, "usage: dll-inspect <PE file>\n");
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(argv[1], &bytes)) {
        std::fprintf(err, "dll-inspect: can't read %s\n", argv[1]);
        return 2;
    }
    PeReport report;
    std::string error;
    // The report is formatted only after the whole file has parsed, so a malformed file leaves out
    // empty instead of half written.
    if (!ReadPeReport(bytes.data(), bytes.size(), &report, &error)) {
        std::fprintf(err, "dll-inspect: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    std::fputs(FormatPeReport(report).c_str(), out);
    return 0;
}
