/*
 * Turns what was read from a DLL, or from a module-definition file, into lists of readable
 * differences, where an empty list means that nothing is wrong. The export check copies the
 * report's exports into a plain ordinal and name list, has the list comparison judge it, and adds
 * the faults that only the report can show. The definition parser fills entries from which a
 * caller can build the same kind of list, so one comparison serves both sources. Nothing is kept
 * between calls.
 */
#include "export_rules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace {

std::string Lowercase(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a char above 127 can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + Quoted(name);
    return text;
}

}  // namespace

std::vector<std::string> CompareExportLists(const std::vector<NamedOrdinal>& actual,
                                            const std::vector<NamedOrdinal>& expected) {
    // Each ordinal keeps a list of names, so that a doubled ordinal shows up instead of one name
    // replacing the other. The maps also put the differences in ordinal order, whatever the order
    // of the input.
    std::map<std::uint32_t, std::vector<std::string>> actualByOrdinal;
    for (const NamedOrdinal& entry : actual) actualByOrdinal[entry.ordinal].push_back(entry.name);
    std::map<std::uint32_t, std::string> expectedByOrdinal;
    for (const NamedOrdinal& entry : expected) expectedByOrdinal[entry.ordinal] = entry.name;

    std::vector<std::string> problems;
    for (const auto& [ordinal, name] : expectedByOrdinal) {
        auto found = actualByOrdinal.find(ordinal);
        std::string where = "ordinal " + std::to_string(ordinal) + ": ";
        if (found == actualByOrdinal.end()) {
            problems.push_back(where + "missing, expected " + Quoted(name));
        } else if (found->second.size() > 1) {
            // Reported even when one of the names is the expected one.
            problems.push_back(where + std::to_string(found->second.size()) + " exports (" + Joined(found->second) +
                               "), expected only " + Quoted(name));
        } else if (found->second[0] != name) {
            problems.push_back(where + "exported as " + Quoted(found->second[0]) + ", expected " + Quoted(name));
        }
    }
    for (const auto& [ordinal, names] : actualByOrdinal) {
        if (expectedByOrdinal.count(ordinal) == 0)
            problems.push_back("ordinal " + std::to_string(ordinal) + ": unexpected export " + Joined(names));
    }
    return problems;
}

std::vector<std::string> ExportTableProblems(const PeReport& report, const std::vector<NamedOrdinal>& expected) {
    // One text stands for the whole fault here; going on would report each expected ordinal as
    // missing.
    if (!report.hasExportDirectory) return {"the file has no export directory"};
    std::vector<NamedOrdinal> actual;
    std::vector<std::string> problems;
    std::map<std::uint32_t, std::uint32_t> ordinalByAddress;
    for (const PeExport& entry : report.exports) {
        actual.push_back({entry.ordinal, entry.name});
        std::string what = "ordinal " + std::to_string(entry.ordinal) + " " + Quoted(entry.name) + ": ";
        if (entry.name.empty()) problems.push_back(what + "exported by ordinal only, without a name");
        if (entry.name.find('@') != std::string::npos || (!entry.name.empty() && entry.name[0] == '_'))
            problems.push_back(what + "decorated name");
        if (!entry.forwarder.empty()) {
            problems.push_back(what + "forwarded to " + Quoted(entry.forwarder));
            // A forwarder leads to another DLL, so its address takes no part in the search for
            // shared procedures.
            continue;
        }
        // emplace keeps the first ordinal seen at an address. With ordinals 3 and 7 at one
        // address, 7 is reported as the same procedure as 3. Two names under one ordinal are
        // passed over here, since the list comparison reports them as doubled.
        auto [shared, isNew] = ordinalByAddress.emplace(entry.address, entry.ordinal);
        if (!isNew && shared->second != entry.ordinal)
            problems.push_back(what + "same procedure as ordinal " + std::to_string(shared->second));
    }
    std::vector<std::string> listProblems = CompareExportLists(actual, expected);
    problems.insert(problems.begin(), listProblems.begin(), listProblems.end());
    return problems;
}

std::vector<std::string> ImportProblems(const PeReport& report, const std::vector<std::string>& allowed) {
    std::vector<std::string> allowedLowercase;
    for (const std::string& name : allowed) allowedLowercase.push_back(Lowercase(name));
    auto isAllowed = [&](const std::string& name) {
        return std::find(allowedLowercase.begin(), allowedLowercase.end(), Lowercase(name)) != allowedLowercase.end();
    };
    std::vector<std::string> problems;
    for (const std::string& name : report.imports)
        if (!isAllowed(name)) problems.push_back("imports from " + Quoted(name) + ", which is not allowed");
    for (const std::string& name : report.delayImports)
        if (!isAllowed(name)) problems.push_back("delay-loads " + Quoted(name) + ", which is not allowed");
    return problems;
}

bool ParseModuleDefinition(const std::string& text, std::string* library, std::vector<DefinitionExport>* exports,
                           std::string* error) {
    library->clear();
    exports->clear();
    std::istringstream lines(text);
    std::string line;
    bool inExports = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Cuts off a comment; without a ';', find gives npos and the whole line stays. Lines left
        // without words are skipped but still counted, so the number in an error matches the file.
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;) tokens.push_back(word);
        if (tokens.empty()) continue;
        // Returns false so that a caller can set the error and leave in one statement. Entries
        // read before the bad line stay in the output.
        auto fail = [&](const char* why) {
            *error = "line " + std::to_string(number) + " " + Quoted(line) + ": " + why;
            return false;
        };
        if (tokens[0] == "LIBRARY") {
            if (tokens.size() != 2) return fail("expected LIBRARY <name>");
            *library = tokens[1];
            inExports = false;
        } else if (tokens[0] == "EXPORTS") {
            if (tokens.size() != 1) return fail("expected EXPORTS alone on its line");
            inExports = true;
        } else if (!inExports) {
            return fail("not a LIBRARY or EXPORTS line");
        } else {
            DefinitionExport entry{0, tokens[0], tokens[0]};
            std::size_t next = 1;
            // "About = About@24 @3" gives four words: the internal name is the third and next
            // moves to 3. For "About @3" next stays 1 and the internal name remains "About".
            if (tokens.size() > 2 && tokens[1] == "=") {
                entry.internalName = tokens[2];
                next = 3;
            }
            // The word count is tested first, so that tokens[next] exists. Two to six characters
            // mean '@' and one to five digits, which keeps stoul below from throwing or
            // overflowing. Any word after the ordinal fails the line.
            if (tokens.size() != next + 1 || tokens[next].size() < 2 || tokens[next].size() > 6 ||
                tokens[next][0] != '@' || tokens[next].find_first_not_of("0123456789", 1) != std::string::npos)
                return fail("expected <name> [= <internal name>] @<ordinal>");
            entry.ordinal = static_cast<std::uint32_t>(std::stoul(tokens[next].substr(1)));
            exports->push_back(entry);
        }
    }
    return true;
}

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string text;
    // Every text starts on a new indented line, so the result can directly follow a heading that
    // ends in a colon; an empty list gives an empty text.
    for (const std::string& problem : problems) text += "\n  " + problem;
    return text;
}
