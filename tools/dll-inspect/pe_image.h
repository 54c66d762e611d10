// Reads what dll-inspect reports from a PE file's own bytes: the machine, the DLL
// flags, the sections, the export table, the imported DLL names, the time stamps and
// the version resource. Every read is bounds-checked, so a truncated or malformed
// file gives an error text, never a read past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

constexpr std::uint16_t machineI386 = 0x014c;
constexpr std::uint16_t machineAmd64 = 0x8664;
// DllCharacteristics: the image has no exception handlers, so none may be registered.
constexpr std::uint16_t dllNoSeh = 0x0400;

struct PeSection {
    std::string name;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;  // bytes in the file
};

// The fixed part and the string table of a VERSIONINFO resource.
struct PeVersionResource {
    std::uint16_t fileVersion[4];
    std::uint16_t productVersion[4];
    std::vector<std::pair<std::string, std::string>> strings;  // key, value (UTF-8), in file order
};

struct PeExport {
    std::uint32_t ordinal;
    std::string name;       // empty: exported by ordinal only
    std::uint32_t address;  // RVA of the procedure, or of the forwarder text
    std::string forwarder;  // "OTHER.Procedure" when forwarded, else empty
};

struct PeReport {
    std::uint64_t fileSize = 0;
    std::uint16_t machine = 0;
    bool isPe32Plus = false;
    bool isDll = false;
    std::uint32_t symbolCount = 0;  // COFF symbols left in the file; 0 once stripped
    std::uint32_t timeStamp = 0;    // the COFF header's TimeDateStamp
    std::uint16_t dllCharacteristics = 0;
    std::uint32_t entryPoint = 0;  // RVA; 0 when there is none
    // The oldest Windows that the image says it runs on: the loader refuses it on an
    // older one by the subsystem version (5.1 is Windows XP).
    std::uint16_t osVersion[2] = {0, 0};         // major, minor
    std::uint16_t subsystemVersion[2] = {0, 0};  // major, minor
    std::vector<PeSection> sections;
    bool hasTlsDirectory = false;
    bool hasDebugDirectory = false;
    bool hasLoadConfigDirectory = false;
    std::uint32_t exportTimeStamp = 0;
    std::uint32_t resourceTimeStamp = 0;  // of the root resource directory
    bool hasVersionResource = false;
    PeVersionResource version = {};
    bool hasExportDirectory = false;
    std::string exportDllName;
    std::uint32_t ordinalBase = 0;
    std::vector<PeExport> exports;  // by ordinal, then by name
    std::vector<std::string> imports;
    std::vector<std::string> delayImports;
};

// Fills report from the file's bytes; on a malformed file returns false and says why.
bool ReadPeReport(const std::uint8_t* data, std::size_t size, PeReport* report, std::string* error);

// "0.4.8.61": the four numbers of a version, in order.
std::string VersionText(const std::uint16_t (&version)[4]);

// The value of a version resource string, or "" when the resource has none by that key.
std::string VersionString(const PeVersionResource& version, const std::string& key);

// "5.1": a major and minor version from the optional header.
std::string WindowsVersionText(const std::uint16_t (&version)[2]);

// "i386", "x86-64", "arm64", or the number in hexadecimal.
std::string MachineName(std::uint16_t machine);

// The plain-text form that dll-inspect prints: one "key value" line per fact.
std::string FormatPeReport(const PeReport& report);

// The command: dll-inspect <file>. 0 with the report on out; 2 with a message on err
// when the arguments are wrong or the file can't be read or isn't a valid PE file.
int RunDllInspect(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// The whole file, or false when it can't be opened or read.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* bytes);
