// A program that dies of an access violation nothing handles, as a test program with a
// fault would: the session must end it at once with its exception code.
#include <windows.h>

int main() {
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}
