// combase.dll of the simulated platform, reached as the library reaches the real one
// (LoadLibraryExW, then GetProcAddress), and the media sessions it activates: the fake
// objects of tools/media-provider over the world's data.
#include "platform/simulated/world.h"

#include <cstring>
#include <memory>

namespace sim {

namespace {

// Stands in for combase.dll: LoadLibraryExW hands out a made-up module, GetProcAddress looks its
// functions up in a table, and the functions answer from the world. An HSTRING here is either a
// heap object or a caller's header, and the calls that read or delete one tell them apart by its
// first word. The activation call passes the media manager's class on to the fake, working on the
// FakeMediaWorld held here. That world has to exist, by TheMedia or ResetMedia, before a factory
// is asked for.
std::unique_ptr<FakeMediaWorld> media;

// Only compared with what callers pass back, never dereferenced, so any value that no real module
// here has would do.
HMODULE const combaseModule = reinterpret_cast<HMODULE>(std::uintptr_t{0x20000000});

// A string of WindowsCreateString, or the header of one made by WindowsCreateStringReference.
struct SimulatedString {
    std::u16string text;
};
// Sits in the header's first word. A heap string has its std::u16string at that place, and
// IsReference relies on the two never being equal.
constexpr std::uintptr_t referenceMark = 0x5EF5EF;

void CountCall() {
    if (OnTestThread()) ++TheWorld().combaseCallsOnTestThread;
}

HRESULT WINAPI SimRoInitialize(std::int32_t apartment) {
    CountCall();
    TheWorld().apartmentsAsked.push_back(apartment);
    HRESULT answer = TheWorld().apartmentAnswer;
    // Only an entry that succeeded is to be paired with RoUninitialize, so a balanced caller
    // brings the count back to zero.
    if (WinrtSucceeded(answer)) ++TheWorld().apartmentsEntered;
    return answer;
}

void WINAPI SimRoUninitialize() {
    CountCall();
    --TheWorld().apartmentsEntered;
}

HRESULT WINAPI SimWindowsCreateString(const WCHAR* text, std::uint32_t length, HSTRING* string) {
    *string = nullptr;
    // Empty text succeeds with a null HSTRING and is not counted as live, which matches the
    // delete, where null takes nothing off the count.
    if (length == 0) return winrtOk;
    ++TheWorld().liveStrings;
    *string = reinterpret_cast<HSTRING>(new SimulatedString{std::u16string(text, length)});
    return winrtOk;
}

HRESULT WINAPI SimWindowsCreateStringReference(const WCHAR* text, std::uint32_t length, WinrtStringHeader* header,
                                               HSTRING* string) {
    CountCall();
    // Nothing is copied: for a text of 3 units the header holds the mark, the text's address and
    // 3. Header and text must both outlive the string.
    header->reserved[0] = reinterpret_cast<void*>(referenceMark);
    header->reserved[1] = const_cast<WCHAR*>(text);
    header->reserved[2] = reinterpret_cast<void*>(std::uintptr_t{length});
    *string = length == 0 ? nullptr : reinterpret_cast<HSTRING>(header);
    return winrtOk;
}

bool IsReference(HSTRING string) {
    return reinterpret_cast<WinrtStringHeader*>(string)->reserved[0] == reinterpret_cast<void*>(referenceMark);
}

HRESULT WINAPI SimWindowsDeleteString(HSTRING string) {
    CountCall();
    // Neither null nor a reference owns memory or was counted when made, so both are left alone.
    if (string == nullptr || IsReference(string)) return winrtOk;
    --TheWorld().liveStrings;
    delete reinterpret_cast<SimulatedString*>(string);
    return winrtOk;
}

const WCHAR* WINAPI SimWindowsGetStringRawBuffer(HSTRING string, std::uint32_t* length) {
    CountCall();
    // Static, so the pointer given for a null string stays valid and callers can read a terminator
    // from it.
    static const WCHAR empty[1] = {0};
    if (string == nullptr) {
        if (length != nullptr) *length = 0;
        return empty;
    }
    // Must be asked before the cast below, since a header read as a SimulatedString would give a
    // wild text pointer.
    if (IsReference(string)) {
        WinrtStringHeader* header = reinterpret_cast<WinrtStringHeader*>(string);
        if (length != nullptr)
            *length = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(header->reserved[2]));
        return static_cast<const WCHAR*>(header->reserved[1]);
    }
    const std::u16string& text = reinterpret_cast<SimulatedString*>(string)->text;
    if (length != nullptr) *length = static_cast<std::uint32_t>(text.size());
    return text.c_str();
}

HRESULT WINAPI SimRoGetActivationFactory(HSTRING className, const GUID* iid, void** factory) {
    CountCall();
    *factory = nullptr;
    std::uint32_t length = 0;
    const WCHAR* name = SimWindowsGetStringRawBuffer(className, &length);
    // Built with the length, so a name that merely starts like the known one does not match.
    std::u16string asked(name, length);
    std::u16string known(mediaSessionManagerClassNameWide.text, mediaSessionManagerClassNameLength);
    if (asked != known || !TheWorld().mediaClassRegistered) return winrtClassNotRegistered;
    return FakeGetActivationFactory(media.get(), iid, factory);
}

std::int64_t WorldClockMs() {
    return TheWorld().clockMs;
}

// The system completes an operation on a thread of its own, on the world's clock.
struct LaterWork {
    std::int64_t delayMs;
    void (*work)(void*);
    void* context;
};

DWORD WINAPI RunLaterWork(void* parameter) {
    // Takes over the allocation made in RunLater, so it is freed once the work has run.
    std::unique_ptr<LaterWork> later(static_cast<LaterWork*>(parameter));
    if (later->delayMs > 0) ::Sleep(static_cast<DWORD>(later->delayMs));
    later->work(later->context);
    return 0;
}

void RunLater(std::int64_t delayMs, void (*work)(void*), void* context) {
    StartSystemThread(RunLaterWork, new LaterWork{delayMs, work, context});
}

void Stall(std::int64_t ms) {
    ::Sleep(static_cast<DWORD>(ms));
}

template <typename Function>
FARPROC AsProcedure(Function function) {
    // The detour through a plain function type only changes the static type; a caller must cast
    // back to the exact signature before calling.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

struct Export {
    const char* name;
    FARPROC procedure;
};

const Export combaseExports[] = {
    {"RoInitialize", AsProcedure(SimRoInitialize)},
    {"RoUninitialize", AsProcedure(SimRoUninitialize)},
    {"RoGetActivationFactory", AsProcedure(SimRoGetActivationFactory)},
    {"WindowsCreateString", AsProcedure(SimWindowsCreateString)},
    {"WindowsCreateStringReference", AsProcedure(SimWindowsCreateStringReference)},
    {"WindowsDeleteString", AsProcedure(SimWindowsDeleteString)},
    {"WindowsGetStringRawBuffer", AsProcedure(SimWindowsGetStringRawBuffer)},
};

bool IsCombaseName(const WCHAR* name) {
    const char expected[] = "combase.dll";
    // The loop covers the terminator too: 12 units for 11 letters. A longer name fails on the last
    // unit, and a shorter one stops at its own terminator before anything past it is read.
    for (std::size_t i = 0; i < sizeof expected; ++i) {
        WCHAR unit = name[i];
        if (unit >= 'A' && unit <= 'Z') unit = static_cast<WCHAR>(unit - 'A' + 'a');
        if (unit != static_cast<WCHAR>(expected[i])) return false;
    }
    return true;
}

}  // namespace

FakeMediaWorld& TheMedia() {
    if (media == nullptr) ResetMedia();
    return *media;
}

void ResetMedia() {
    // Destroys the previous world, so objects handed out from it must be gone by now.
    media = std::make_unique<FakeMediaWorld>();
    media->createString = SimWindowsCreateString;
    media->nowMs = WorldClockMs;
    media->runLater = RunLater;
    media->stall = Stall;
}

}  // namespace sim

using namespace sim;

// Only from the system folder, as the library asks.
HMODULE LoadLibraryExW(const WCHAR* name, HANDLE, DWORD flags) {
    // Asked first, so that the attempt is recorded even when the load would fail anyway.
    if (Faulted(Call::LoadLibraryEx)) return nullptr;
    if (!TheWorld().combaseInstalled || !IsCombaseName(name) || (flags & LOAD_LIBRARY_SEARCH_SYSTEM32) == 0)
        return nullptr;
    ++TheWorld().combaseReferences;
    return combaseModule;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    // The world can name one function as missing, which lets a test see a combase that loads but
    // lacks an export.
    if (Faulted(Call::GetProcAddress) || module != combaseModule || TheWorld().combaseMissingFunction == name)
        return nullptr;
    for (const Export& e : combaseExports)
        if (std::strcmp(e.name, name) == 0) return e.procedure;
    return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
    // The result is dropped: the call is recorded, but freeing goes ahead whatever fault is set.
    Faulted(Call::FreeLibrary);
    // A free beyond the number of loads falls through and answers FALSE, so the count never goes
    // below zero here.
    if (module == combaseModule && TheWorld().combaseReferences > 0) {
        --TheWorld().combaseReferences;
        return TRUE;
    }
    if (module == LibraryModule() && TheWorld().libraryReferences > 0) {
        --TheWorld().libraryReferences;
        return TRUE;
    }
    return FALSE;
}
