// The one holder of what the library must give back to the system: a heap block, an
// event, a thread or a process handle here, and any other handle (a COM reference, a
// WinRT string) by a Kind in the room that uses it. A Kind names the handle's type and
// the one call that gives it back; nothing but a Kind's GiveBack makes that call.
//
// Without a C runtime no global's destructor ever runs (and one that has a destructor
// does not link), so a global keeps its handle in a HeldSlot and gives it back
// explicitly; a call's own handle, or a member of a block that a call owns, is a Held,
// which gives it back when it goes and moves from one owner to the next.
#pragma once

#include "platform/platform.h"

#include <cstddef>

struct HeapBlock {
    typedef void* Type;
    static void GiveBack(void* block) { HeapFree(GetProcessHeap(), 0, block); }
};

// An event, a thread or a process.
struct KernelObject {
    typedef HANDLE Type;
    static void GiveBack(HANDLE object) { CloseHandle(object); }
};

template <typename Kind>
class HeldSlot {
public:
    typedef typename Kind::Type Type;

    constexpr HeldSlot() = default;
    HeldSlot(HeldSlot&& other) : value(other.Take()) {}
    HeldSlot& operator=(HeldSlot&& other) {
        if (this != &other) Hold(other.Take());
        return *this;
    }
    HeldSlot(const HeldSlot&) = delete;
    HeldSlot& operator=(const HeldSlot&) = delete;

    Type Get() const { return value; }
    // A heap block as what it holds.
    template <typename T>
    T* As() const {
        return static_cast<T*>(value);
    }
    // A COM reference's members; made only where it is used, so a Type that points to
    // no struct doesn't mind.
    template <typename Pointer = Type>
    Pointer operator->() const {
        return value;
    }
    explicit operator bool() const { return value != nullptr; }
    // Gives back what was held, and holds taken (null: nothing).
    void Hold(Type taken) {
        Release();
        value = taken;
    }
    // For an out parameter: what was held is given back first.
    Type* Put() {
        Release();
        return &value;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    void Release() {
        if (value != nullptr) Kind::GiveBack(value);
        value = nullptr;
    }
    // Gives up what is held, without giving it back.
    Type Take() {
        Type taken = value;
        value = nullptr;
        return taken;
    }

protected:
    Type value = nullptr;  // a global's is zero as the library loads: no code sets it
};

template <typename Kind>
class Held : public HeldSlot<Kind> {
public:
    typedef typename Kind::Type Type;

    Held() = default;
    explicit Held(Type taken) { this->value = taken; }
    ~Held() { this->Release(); }
    Held(Held&&) = default;
    Held& operator=(Held&&) = default;
};

// A block of bytes from the process heap (HEAP_ZERO_MEMORY for zeros); empty when the
// heap has no room.
inline Held<HeapBlock> NewHeapBlock(std::size_t bytes, DWORD flags = 0) {
    return Held<HeapBlock>(HeapAlloc(GetProcessHeap(), flags, bytes));
}
