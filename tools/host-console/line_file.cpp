#include "tools/host-console/line_file.h"

#include "tools/host-console/utf8.h"

namespace {

constexpr int movesTried = 20;
constexpr DWORD moveRetryMs = 5;

}  // namespace

std::wstring LineFileTemporary(const std::string& path) {
    return Wide(path + ".tinderbolt-new");
}

DWORD ReplaceLineFile(const std::string& path, const std::string& text) {
    std::wstring temporary = LineFileTemporary(path);
    HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD written = 0;
    BOOL wrote = text.empty() || WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    DWORD error = !wrote ? GetLastError() : written != text.size() ? ERROR_HANDLE_DISK_FULL : 0;
    // On the disk before the move, so that a crash leaves the old line or the new one.
    if (error == 0 && !FlushFileBuffers(file)) error = GetLastError();
    CloseHandle(file);
    if (error != 0) return error;
    // A reader that has the file open, even one that shares it for deletion, stands in
    // the move's way while it reads: a few tries over a tenth of a second get past it.
    const std::wstring target = Wide(path);
    for (int tries = 1;; ++tries) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        error = GetLastError();
        if (tries == movesTried || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) return error;
        Sleep(moveRetryMs);
    }
}
