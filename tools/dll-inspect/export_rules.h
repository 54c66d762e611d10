// What Tinderbolt.dll's file must hold, as lists of differences: each text names the
// ordinal, export or DLL that is wrong, and an empty list means the file is right.
#pragma once

#include "pe_image.h"

#include <cstdint>
#include <string>
#include <vector>

struct NamedOrdinal {
    std::uint32_t ordinal;
    std::string name;
};

// Differences between two export lists: missing, renamed, doubled and extra ordinals.
std::vector<std::string> CompareExportLists(const std::vector<NamedOrdinal>& actual,
                                            const std::vector<NamedOrdinal>& expected);

// The file's exports against the expected list: the list itself, plus no forwarder,
// no export by ordinal only, no decorated name, and a procedure of its own for each.
std::vector<std::string> ExportTableProblems(const PeReport& report, const std::vector<NamedOrdinal>& expected);

// Every imported DLL (delay-loaded ones too) must be one of allowed, compared without case.
std::vector<std::string> ImportProblems(const PeReport& report, const std::vector<std::string>& allowed);

// One export line of a module-definition file: "Name = Internal @Ordinal".
struct DefinitionExport {
    std::uint32_t ordinal;
    std::string name;
    std::string internalName;  // the name itself when the line has no "= Internal"
};

// The LIBRARY name and the EXPORTS lines of a module-definition file; false, with the
// offending line, on a line it can't read.
bool ParseModuleDefinition(const std::string& text, std::string* library, std::vector<DefinitionExport>* exports,
                           std::string* error);

// One text listing several differences, for a test failure message.
std::string JoinProblems(const std::vector<std::string>& problems);
