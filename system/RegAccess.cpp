/*
 * Runs each registry operation as a short open, act, close cycle on the single key held in m_key.
 * Reads go through OpenKey, then QueryValueType, which checks the type and leaves the size for the
 * actual read; writes and deletions go from OpenKey straight to the call. OpenKey also stores the
 * key path and empties the error text, so a message built later by SetValueError belongs to the
 * current operation. As this state is shared by the methods, one object serves one operation at a
 * time.
 */
#include "system/RegAccess.h"

#include <cwchar>

#include "platform/SzView.h"
#include "system/Paths.h"

namespace {

constexpr const wchar_t* kCannotOpen = L"指定セクションを開けない　";
constexpr const wchar_t* kNoEntry = L"エントリが存在しない　　　";
constexpr const wchar_t* kNotDword = L"ＲＥＧ＿ＤＷＯＲＤでない　";
constexpr const wchar_t* kNotSz = L"ＲＥＧ＿ＳＺでない　　　　";
constexpr const wchar_t* kCannotWrite = L"登録に失敗　　　　　　　　";
constexpr const wchar_t* kCannotDeleteKey = L"削除に失敗　　キー　　　　";
constexpr const wchar_t* kCannotDeleteValue = L"削除に失敗　　値　　　　　";

constexpr DWORD kNameBufferChars = 1024;
constexpr size_t kExpandedEntries = 100;

} // namespace

void RegAccess::SetValueError(const wchar_t* message, const std::wstring& name)
{
    m_errorText = message + m_keyPath + L"\\[" + name + L"]";
}

HKEY RegAccess::OpenKey(HKEY root, const wchar_t* path, REGSAM access, bool create)
{
    m_root = root;
    m_keyPath = FromSz(path);
    m_errorText.clear();
    // Closing first lets an operation start while a key is still open, as when SetString hands
    // over to DeleteKey or DeleteValue, without losing that handle.
    CloseKey();
    if (RegOpenKeyExW(root, path, 0, access, &m_key) != ERROR_SUCCESS) {
        m_key = nullptr;
        // Creation is tried after any failed open, not just for a missing key, and asks for read
        // and write whatever the access argument says.
        if (create
            && RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                               &m_key, nullptr)
                   != ERROR_SUCCESS)
            m_key = nullptr;
    }
    if (!m_key)
        m_errorText = kCannotOpen + m_keyPath;
    return m_key;
}

DWORD RegAccess::QueryValueType(const wchar_t* name, DWORD expected)
{
    m_valueName = FromSz(name);
    // Reset so that a failed query does not leave the type and size of the value asked for before.
    m_valueType = 0;
    m_valueSize = 0;
    if (RegQueryValueExW(m_key, name, nullptr, &m_valueType, nullptr, &m_valueSize) != ERROR_SUCCESS) {
        SetValueError(kNoEntry, m_valueName);
        CloseKey();
        return m_valueType;
    }
    // An expected type other than REG_DWORD and REG_SZ has no message, so the value is then
    // accepted whatever its type and the key stays open.
    const wchar_t* mismatch = expected == REG_DWORD ? kNotDword : expected == REG_SZ ? kNotSz : nullptr;
    if (mismatch && m_valueType != expected) {
        SetValueError(mismatch, m_valueName);
        CloseKey();
    }
    return m_valueType;
}

int RegAccess::CloseKey()
{
    if (m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
    return 1;
}

std::wstring RegAccess::GetString(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* def)
{
    // Returning at once leaves no key open: OpenKey gave null, or QueryValueType has closed the
    // key on a missing or mistyped value.
    if (!OpenKey(root, path, KEY_QUERY_VALUE, false) || QueryValueType(name, REG_SZ) != REG_SZ)
        return FromSz(def);
    // One character at least, so that the read never turns into a size query.
    std::wstring buffer(m_valueSize / sizeof(wchar_t) + 1, L'\0');
    // The last character is kept out of the size offered, so the text ends in a NUL even when the
    // stored data lacks one. "abc" stored with its NUL takes 8 bytes: the buffer gets 5 characters
    // and the call is offered 8 bytes.
    DWORD size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    const LSTATUS rc = RegQueryValueExW(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size);
    CloseKey();
    return rc == ERROR_SUCCESS ? std::wstring(buffer.c_str()) : FromSz(def);
}

int RegAccess::GetInt(HKEY root, const wchar_t* path, const wchar_t* name, int def)
{
    if (!OpenKey(root, path, KEY_QUERY_VALUE, false) || QueryValueType(name, REG_DWORD) != REG_DWORD)
        return def;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS rc = RegQueryValueExW(m_key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    CloseKey();
    // The unsigned data turns back into a signed number: -1 is stored by SetInt as 0xFFFFFFFF and
    // reads as -1 again.
    return rc == ERROR_SUCCESS ? static_cast<int>(value) : def;
}

int RegAccess::SetString(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text)
{
    if (!OpenKey(root, path, KEY_SET_VALUE, true))
        return 0;
    // DeleteKey opens the folder above, which closes the key opened here before it is deleted.
    if (!name)
        return DeleteKey(root, GetFolderSz(path).c_str(), GetFileNameSz(path).c_str());
    if (!text)
        return DeleteValue(root, path, name);
    m_valueName = name;
    // The size is in bytes and counts the ending NUL: 8 for "abc".
    const DWORD size = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    const LSTATUS rc = RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
    CloseKey();
    if (rc == ERROR_SUCCESS)
        return 1;
    SetValueError(kCannotWrite, m_valueName);
    return 0;
}

int RegAccess::SetInt(HKEY root, const wchar_t* path, const wchar_t* name, int value)
{
    if (!OpenKey(root, path, KEY_SET_VALUE, true))
        return 0;
    m_valueName = FromSz(name);
    const DWORD data = static_cast<DWORD>(value);
    const LSTATUS rc = RegSetValueExW(m_key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
    CloseKey();
    if (rc == ERROR_SUCCESS)
        return 1;
    SetValueError(kCannotWrite, m_valueName);
    return 0;
}

int RegAccess::DeleteValue(HKEY root, const wchar_t* path, const wchar_t* name)
{
    if (!path || !name || !OpenKey(root, path, KEY_SET_VALUE, false))
        return 0;
    m_valueName = name;
    const LSTATUS rc = RegDeleteValueW(m_key, name);
    CloseKey();
    if (rc == ERROR_SUCCESS)
        return 1;
    SetValueError(kCannotDeleteValue, m_valueName);
    return 0;
}

int RegAccess::DeleteKey(HKEY root, const wchar_t* holdingPath, const wchar_t* subkey)
{
    if (!holdingPath || !subkey || !OpenKey(root, holdingPath, KEY_SET_VALUE, false))
        return 0;
    m_valueName.clear();
    const LSTATUS rc = RegDeleteKeyW(m_key, subkey);
    CloseKey();
    if (rc == ERROR_SUCCESS)
        return 1;
    SetValueError(kCannotDeleteKey, subkey);
    return 0;
}

int RegAccess::EnumNames(HKEY root, const wchar_t* path, CStringArray& names, bool keys)
{
    names.RemoveAll();
    if (!path || !OpenKey(root, path, KEY_READ, false))
        return 0;
    wchar_t name[kNameBufferChars];
    for (DWORD index = 0;; ++index) {
        // The call overwrites chars with the length of the name it found, so the full size must be
        // set again in each round; otherwise a short name would leave too little room for the
        // next.
        DWORD chars = kNameBufferChars;
        const LSTATUS rc = keys ? RegEnumKeyExW(m_key, index, name, &chars, nullptr, nullptr, nullptr, nullptr)
                                : RegEnumValueW(m_key, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        // Running out of entries ends the loop just as an error does, so the result is 1 in both
        // cases.
        if (rc != ERROR_SUCCESS)
            break;
        names.Add(CString(std::wstring(name, chars)));
    }
    CloseKey();
    return 1;
}

int RegAccess::EnumKeys(HKEY root, const wchar_t* path, CStringArray& names)
{
    return EnumNames(root, path, names, true);
}

int RegAccess::EnumValues(HKEY root, const wchar_t* path, CStringArray& names)
{
    return EnumNames(root, path, names, false);
}

std::vector<std::wstring> ListSubkeysDeep(HKEY root, const wchar_t* path)
{
    RegAccess reg;
    std::vector<std::wstring> list;
    CStringArray names;
    // By value: the list grows while an entry of it is expanded.
    const auto appendSubkeys = [&](std::wstring key) {
        // EnumKeys empties names even when the key cannot be opened, so such a key adds nothing
        // and no names of the previous key are repeated.
        reg.EnumKeys(root, key.c_str(), names);
        for (INT_PTR i = 0; i < names.GetSize(); ++i)
            list.push_back(key + L"\\" + names[i].Std());
    };
    if (!path)
        return list;
    appendSubkeys(path);
    // The size is read anew in each round because expanding an entry appends to the same list.
    // Appending at the end gives the breadth-first order: with subkeys A and B, and C below A, the
    // list is A, B, A\C.
    for (size_t i = 0; i < kExpandedEntries && i < list.size(); ++i)
        appendSubkeys(list[i]);
    return list;
}
