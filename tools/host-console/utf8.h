// The console's one pair of conversions between UTF-8, its own text, and the system's UTF-16.
#pragma once

#include <windows.h>

#include <string>

std::string Utf8(const wchar_t* text, int length);
inline std::string Utf8(const std::wstring& text) {
    return Utf8(text.data(), static_cast<int>(text.size()));
}
std::wstring Wide(const std::string& utf8);
