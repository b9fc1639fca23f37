// Windows' private-profile (INI file) functions. The file is a program path
// (backslash form). Section and key names compare ignoring case and without
// blanks at either end (in the file and as arguments); the first section and
// the first key of a name count. Files are read as UTF-16LE or
// UTF-16BE after their mark, UTF-8 after its mark, else UTF-8 when the bytes
// are valid UTF-8, else code page 932; a missing or unreadable file reads as
// empty. Files larger than 16 MiB are neither read nor rewritten.
#pragma once

#include <string>

#include "platform/WinTypes.h"

// The value of the key as a number: leading blanks, a sign and decimal digits
// (wrapping at 32 bits), junk after them ignored, junk alone 0. The default
// when the section, key or file is missing or the value is empty.
UINT GetPrivateProfileInt(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR file);

// Copies the key's value, trimmed and without one pair of enclosing quotes,
// else the default (null: empty) without its trailing blanks, into the buffer:
// at most size - 1 characters and a terminator; returns the characters copied.
// A null section lists every section name, a null key every key name of the
// section, each name terminated and the list ended by one more terminator; a
// list that does not fit is cut to size - 2 characters, double-terminated, and
// size - 2 is returned.
DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, LPWSTR buffer, DWORD size,
                              LPCWSTR file);

// One read each that tells a missing key from its default: true with the
// value GetPrivateProfileInt gives when the key is there with a value; true
// with the text GetPrivateProfileString copies into a buffer of size
// characters when the key is there at all.
bool GetPrivateProfileIntIfPresent(LPCWSTR section, LPCWSTR key, LPCWSTR file, INT& value);
bool GetPrivateProfileStringIfPresent(LPCWSTR section, LPCWSTR key, LPCWSTR file, DWORD size, std::wstring& value);

// Sets key=value in the section, appending the section or key when missing; a
// null key deletes the section, a null value the key. Every other line, comments
// included, is kept. The file is rewritten as UTF-16LE with a mark and CR LF
// line ends, through a temporary file renamed over it, while writers in the
// same folder wait on a lock. FALSE when the section is null, when a name or
// value would not read back as written (a line break anywhere; ']' in a
// section name; '=' or a leading ';' or '[' in a key), when the folder does
// not exist, or when the file cannot be read or written.
BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);
