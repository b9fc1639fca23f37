// Windows shortcut files (.lnk) read from their published binary layout.
#pragma once

#include <cstddef>
#include <string>

#include "platform/AtlImage.h"
#include "platform/WinTypes.h"

// Copies text into a buffer of size characters: S_OK when it fitted, the
// result of ERROR_INSUFFICIENT_BUFFER when it was cut to size - 1 characters
// and terminated, E_INVALIDARG when size is 0 (the buffer is left alone).
HRESULT CopyTextBounded(wchar_t* buffer, size_t size, const std::wstring& text);

// The target of a shortcut's bytes: LinkInfo's local base path followed by
// its common path suffix, else the relative-path string taken from folder
// (the shortcut's own folder, backslash form). Every size is checked
// against the bytes; false for anything that is not a shortcut with one of
// the two.
bool ParseShellLink(const unsigned char* data, size_t size, const std::wstring& folder, std::wstring& target);

// Reads the shortcut file and copies its target (program path form) into
// buffer with CopyTextBounded. E_FAIL for a missing, unreadable or malformed
// file; the owner window is not used (there is no resolution dialog).
HRESULT ResolveShellLink(HWND owner, const wchar_t* path, wchar_t* buffer, size_t size);
