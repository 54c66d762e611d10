// Loading the library and calling its exports with the host's six arguments.
#include "tests/wine/harness/call_thunk.h"
#include "tests/wine/harness/wine_host.h"

#include <new>

namespace wine_host {

// These functions load the library, find its exports and call them as the host would. CallLikeHost
// and CallWithNopause each lay out six arguments, with junk in the places the procedure should
// ignore, and differ only in the last one. Both go through CallWithArguments, which has
// tb_call_six make the call and gathers the result, the stack offset and the register check into
// one outcome.
HMODULE LoadTinderbolt(const std::string& path) {
    return LoadLibraryA(path.c_str());
}

FARPROC ExportByName(HMODULE library, const char* name) {
    return GetProcAddress(library, name);
}

FARPROC ExportByOrdinal(HMODULE library, int ordinal) {
    // GetProcAddress takes an ordinal in the low word of the name pointer, with the rest zero, so
    // it must lie between 1 and 65535.
    return GetProcAddress(library, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}

void* AllocateHostMemory(std::size_t bytes) {
#ifdef _WIN64
    // Top-down allocation favours high addresses, where a procedure that cut the pointer to 32
    // bits would lose part of it.
    void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
#else
    return ::operator new(bytes);
#endif
}

void FreeHostMemory(void* memory) {
#ifdef _WIN64
    // MEM_RELEASE demands a size of 0 and the exact address that VirtualAlloc returned.
    VirtualFree(memory, 0, MEM_RELEASE);
#else
    ::operator delete(memory);
#endif
}

// On x86-64 the upper halves are junk too; i386 takes the lower ones. The last is
// nopause: FALSE, its 32 bits zero (a BOOL has no upper half).
const HostArgument junkArguments[4] = {
    static_cast<HostArgument>(0xFEEDFACEDEADBEEFull), static_cast<HostArgument>(0x8000000180000001ull),
    static_cast<HostArgument>(0xFFFFFFFFFFFFFFFFull), static_cast<HostArgument>(0x9ABCDEF000000000ull)};

CallOutcome CallWithNopause(FARPROC procedure, HWND owner, char* dataBuffer) {
    const HostArgument arguments[6] = {reinterpret_cast<HostArgument>(owner),
                                       junkArguments[0],
                                       reinterpret_cast<HostArgument>(dataBuffer),
                                       junkArguments[1],
                                       junkArguments[2],
                                       1};
    return CallWithArguments(procedure, arguments);
}

// The array must hold six values, as its length is not checked.
CallOutcome CallWithArguments(FARPROC procedure, const HostArgument arguments[6]) {
    CallOutcome outcome;
    std::uint32_t kept = 0;
    outcome.result = tb_call_six(procedure, arguments, &outcome.stackOffset, &kept);
    outcome.calleeSavedRegistersKept = kept == 1;
    return outcome;
}

// On i386 the first junk value arrives as 0xDEADBEEF, on x86-64 as all 64 bits.
CallOutcome CallLikeHost(FARPROC procedure, HWND owner, char* dataBuffer) {
    const HostArgument arguments[6] = {reinterpret_cast<HostArgument>(owner),
                                       junkArguments[0],
                                       reinterpret_cast<HostArgument>(dataBuffer),
                                       junkArguments[1],
                                       junkArguments[2],
                                       junkArguments[3]};
    return CallWithArguments(procedure, arguments);
}

}  // namespace wine_host
