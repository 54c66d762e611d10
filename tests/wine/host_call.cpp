// Loading the library and calling its exports with the host's six arguments.
#include "tests/wine/call_thunk.h"
#include "tests/wine/wine_host.h"

namespace wine_host {

// Looks up the library's exports and calls them: the host-style call lays out six arguments and
// passes them to CallWithArguments, which runs them through tb_call_six and gathers what it
// reports into a CallOutcome. A failed load or lookup comes back as null, so callers test for it
// before calling.
HMODULE LoadTinderbolt(const std::string& path) {
    return LoadLibraryA(path.c_str());
}

FARPROC ExportByName(HMODULE library, const char* name) {
    return GetProcAddress(library, name);
}

FARPROC ExportByOrdinal(HMODULE library, int ordinal) {
    // GetProcAddress takes an ordinal in the low word of the name pointer with the rest zero, so
    // ordinal must lie in 1 to 65535: 5 becomes the pointer value 5, not the address of a string.
    return GetProcAddress(library, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}

const std::uint32_t junkArguments[4] = {0xDEADBEEF, 0x80000001, 0xFFFFFFFF, 0x12345678};

CallOutcome CallWithArguments(FARPROC procedure, const std::uint32_t arguments[6]) {
    CallOutcome outcome;
    std::uint32_t kept = 0;
    outcome.result = tb_call_six(procedure, arguments, &outcome.stackOffset, &kept);
    // Only exactly 1 counts as kept; the 0 that kept starts with reads as a failure.
    outcome.calleeSavedRegistersKept = kept == 1;
    return outcome;
}

CallOutcome CallLikeHost(FARPROC procedure, HWND owner, char* dataBuffer) {
    // The data buffer sits third, so junkArguments[1] is the fourth argument, not the third.
    const std::uint32_t arguments[6] = {
        static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(owner)), junkArguments[0],
        static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(dataBuffer)), junkArguments[1], junkArguments[2],
        junkArguments[3]};
    return CallWithArguments(procedure, arguments);
}

}  // namespace wine_host
