// Stands for a program called WinAmp.exe that someone left where the shell looks for a
// bare name: it leaves a file beside itself (its own path and ".ran") to show that it
// ran, and ends.
#include <windows.h>

#include <cstring>

int main() {
    char path[MAX_PATH + 8] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::strcat(path, ".ran");
    HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
    return 0;
}
