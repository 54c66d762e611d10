// Reads what dll-inspect reports from a PE file's own bytes: the machine, the DLL
// flag, the export table and the imported DLL names. Every read is bounds-checked, so
// a truncated or malformed file gives an error text, never a read past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr std::uint16_t machineI386 = 0x014c;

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
    bool hasExportDirectory = false;
    std::string exportDllName;
    std::uint32_t ordinalBase = 0;
    std::vector<PeExport> exports;  // by ordinal, then by name
    std::vector<std::string> imports;
    std::vector<std::string> delayImports;
};

// Fills report from the file's bytes; on a malformed file returns false and says why.
bool ReadPeReport(const std::uint8_t* data, std::size_t size, PeReport* report, std::string* error);

// "i386", "x86-64", "arm64", or the number in hexadecimal.
std::string MachineName(std::uint16_t machine);

// The plain-text form that dll-inspect prints: one "key value" line per fact.
std::string FormatPeReport(const PeReport& report);

// The command: dll-inspect <file>. 0 with the report on out; 2 with a message on err
// when the arguments are wrong or the file can't be read or isn't a valid PE file.
int RunDllInspect(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

// The whole file, or false when it can't be opened or read.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* bytes);
