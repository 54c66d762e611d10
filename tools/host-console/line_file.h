// The file that --follow --write keeps: one line, replaced whole.
#pragma once

#include <windows.h>

#include <string>

// The file beside path (UTF-8) that each text is written to before it takes path's place.
std::wstring LineFileTemporary(const std::string& path);

// Writes text into the file beside path and moves it over path, so that a reader sees
// the old text or the new one, never a part of either and never no file; 0, or the
// error when it can't (a reader holding path without delete sharing: the move fails).
DWORD ReplaceLineFile(const std::string& path, const std::string& text);
