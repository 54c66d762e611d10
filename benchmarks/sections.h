// The one output format of every benchmark program: each part of its results is a
// section of Markdown between two marker lines,
//
//     @@ section: TITLE
//     ...a table, its notes...
//     @@ end
//
// scripts/benchmark --write-doc gathers every section of a run, in the order printed,
// into docs/benchmarks.md, so a new section or a new row needs nothing more than its
// printf; a part of scripts/benchmark that is no program of ours prints the same two
// marker lines with echo, and adds its output file to the script's list. Anything
// printed outside a section is progress for the console alone.
#pragma once

#include <cstdio>

inline void BeginSection(const char* title) {
    std::printf("\n@@ section: %s\n", title);
}

inline void EndSection() {
    std::printf("@@ end\n");
    std::fflush(stdout);
}
