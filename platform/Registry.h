// Registry functions with Windows' semantics over the per-user settings
// store (RegistryStore.h). HKEY_CURRENT_USER is the store; HKEY_LOCAL_MACHINE
// is empty and read-only (reads answer ERROR_FILE_NOT_FOUND, writes
// ERROR_ACCESS_DENIED).
//
// Units: REG_SZ data are wchar_t text (32-bit here) ending in a NUL, and
// every data size (cbData) counts bytes, so a text of n characters has the
// size (n + 1) * sizeof(wchar_t) and a buffer of size cb holds
// cb / sizeof(wchar_t) characters. Name buffers of the enumerators count
// characters, the NUL included. REG_DWORD data are 4 bytes.
//
// Key and value names compare ignoring case; a name keeps its first
// spelling. A null or empty value name is the key's default value. Key
// paths are backslash-separated; a trailing backslash is ignored. Only
// REG_SZ and REG_DWORD are stored. Enumeration lists subkeys and values in
// the order of their upper-cased names, the same order on every call.
// Every function is safe to call from several threads and processes.
#pragma once

#include <cstdint>

#include "platform/WinError.h"
#include "platform/WinTypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below hKey (a null or empty subKey opens hKey
// itself again). ERROR_FILE_NOT_FOUND when missing, ERROR_KEY_DELETED when
// hKey's own key is gone, ERROR_BAD_PATHNAME for an empty path component,
// ERROR_INVALID_PARAMETER for a null phkResult or a name past the limits
// (255 characters, 512 levels, no control characters).
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY phkResult);

// Opens the key, making it and every missing key above it first;
// *disposition (may be null) tells REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY. Class and security arguments are ignored;
// making a key needs KEY_CREATE_SUB_KEY on hKey.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                        REGSAM access, const void* securityAttributes, PHKEY phkResult, DWORD* disposition);

// The value's type and data. A null data asks for the size only. A
// buffer smaller than the data gives ERROR_MORE_DATA with *cbData set to
// the size needed. Needs KEY_QUERY_VALUE.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* cbData);

// Stores a REG_SZ (text up to its first NUL within cbData bytes; cbData a
// multiple of sizeof(wchar_t)) or REG_DWORD (cbData 4) value. Other types
// give ERROR_NOT_SUPPORTED, bad sizes ERROR_INVALID_PARAMETER. Needs
// KEY_SET_VALUE. Writing the data a value already holds leaves the file as
// it is.
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD cbData);

// ERROR_FILE_NOT_FOUND when the value is missing. Needs KEY_SET_VALUE.
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR valueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some,
// ERROR_FILE_NOT_FOUND when missing). An empty subKey deletes hKey's key.
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR subKey);

// The name of subkey number index: ERROR_NO_MORE_ITEMS past the last,
// ERROR_MORE_DATA when *cchName (characters, NUL included) is too small;
// on success *cchName is the name's length. Keys have no class: a class
// buffer gets the empty text. Last-write times are not kept: a non-null
// lastWriteTime gives ERROR_NOT_SUPPORTED. Needs KEY_ENUMERATE_SUB_KEYS.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD index, LPWSTR name, DWORD* cchName, DWORD* reserved, LPWSTR keyClass,
                      DWORD* cchClass, void* lastWriteTime);

// Value number index: its name as for RegEnumKeyExW (the default value has
// the empty name), its type and data as for RegQueryValueExW. Needs
// KEY_QUERY_VALUE.
LSTATUS RegEnumValueW(HKEY hKey, DWORD index, LPWSTR valueName, DWORD* cchValueName, DWORD* reserved,
                      DWORD* type, BYTE* data, DWORD* cbData);

// Releases a handle; ERROR_INVALID_HANDLE for one that is not open.
// Closing a predefined key does nothing.
LSTATUS RegCloseKey(HKEY hKey);
