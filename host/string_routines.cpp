// Windows build only. The DLL links no C runtime, so the memory and text routines that
// the library calls, and that the compiler may emit calls to, are defined here. They are
// built without the compiler's loop-to-call rewriting (see CMakeLists.txt), which would
// otherwise turn the loop in memset into a call to memset.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t count) {
    unsigned char* to = static_cast<unsigned char*>(destination);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    while (count-- != 0) *to++ = *from++;
    return destination;
}

// Copies forward when the destination starts before the source, else backward, so
// overlapping ranges come out as if copied through a buffer.
void* memmove(void* destination, const void* source, std::size_t count) {
    unsigned char* to = static_cast<unsigned char*>(destination);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    if (to < from) {
        while (count-- != 0) *to++ = *from++;
    } else if (to > from) {
        while (count-- != 0) to[count] = from[count];
    }
    return destination;
}

void* memset(void* destination, int value, std::size_t count) {
    unsigned char* to = static_cast<unsigned char*>(destination);
    while (count-- != 0) *to++ = static_cast<unsigned char>(value);
    return destination;
}

int memcmp(const void* left, const void* right, std::size_t count) {
    const unsigned char* a = static_cast<const unsigned char*>(left);
    const unsigned char* b = static_cast<const unsigned char*>(right);
    for (; count != 0; --count, ++a, ++b)
        if (*a != *b) return *a < *b ? -1 : 1;
    return 0;
}

std::size_t strlen(const char* text) {
    const char* end = text;
    while (*end != '\0') ++end;
    return static_cast<std::size_t>(end - text);
}

char* strcpy(char* destination, const char* source) {
    char* to = destination;
    while ((*to++ = *source++) != '\0') {
    }
    return destination;
}

char* strcat(char* destination, const char* source) {
    strcpy(destination + strlen(destination), source);
    return destination;
}

// Compares as unsigned char, as the C library does.
int strncmp(const char* left, const char* right, std::size_t count) {
    for (; count != 0; --count, ++left, ++right) {
        unsigned char a = static_cast<unsigned char>(*left), b = static_cast<unsigned char>(*right);
        if (a != b) return a < b ? -1 : 1;
        if (a == '\0') return 0;
    }
    return 0;
}

// The C declarations of strchr and strstr return char* from a const char*; so do these.
char* strchr(const char* text, int character) {
    char wanted = static_cast<char>(character);
    for (;; ++text) {
        if (*text == wanted) return const_cast<char*>(text);
        if (*text == '\0') return nullptr;
    }
}

char* strstr(const char* text, const char* part) {
    std::size_t partLength = strlen(part);
    for (; *text != '\0'; ++text)
        if (strncmp(text, part, partLength) == 0) return const_cast<char*>(text);
    return partLength == 0 ? const_cast<char*>(text) : nullptr;
}

}  // extern "C"
