// dll-inspect <file>: the machine, DLL flag, export table and imports of a PE file,
// read from the file itself, one "key value" line per fact.
#include "pe_image.h"

int main(int argc, char** argv) {
    return RunDllInspect(argc, argv, stdout, stderr);
}
