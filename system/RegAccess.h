// The registry accessor: one key open at a time below a root, REG_DWORD and
// REG_SZ values read and written, values and keys deleted, subkeys and
// values listed. No operation throws: reads give the caller's default, the
// others 0, and the reason stays in the error text (GetErrorText), each
// message padded with U+3000 to 13 characters and followed by the key path,
// and for a value or subkey by "\[", its name and "]".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "platform/Registry.h"
#include "platform/WinGdiTypes.h"
#include "system/P3.h"

class RegAccess {
public:
    RegAccess() = default;
    // Releases the texts; an open key is not closed.
    virtual ~RegAccess() = default;
    RegAccess(const RegAccess&) = delete;
    RegAccess& operator=(const RegAccess&) = delete;

    // The REG_SZ value's text up to its first NUL; def (null: empty) for a
    // missing key or value, a value of another type or a failing read.
    virtual std::wstring GetString(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* def);
    // The REG_DWORD value; def on every failure.
    virtual int GetInt(HKEY root, const wchar_t* path, const wchar_t* name, int def);
    // Writes a REG_SZ value, creating the key. A null name deletes the key
    // itself (DeleteKey of its folder and last component), a null text
    // deletes the value (DeleteValue); the key is created first in both
    // cases. 1 on success, else 0.
    virtual int SetString(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* text);
    // Writes a REG_DWORD value, creating the key; 1 or 0.
    virtual int SetInt(HKEY root, const wchar_t* path, const wchar_t* name, int value);
    // Typed values as REG_SZ texts under name + suffix ("_I64_", "_Flt_",
    // "_LTRB", "_P_3_", "_L_XY", the formats of ValueText.h); a 64-bit
    // integer also as two REG_DWORD halves under name + "_H" and "_L". A
    // getter reads the suffixed value with the default formatted as its
    // text, so a failure answers the default exactly; null path or name: the
    // default, or 0 from a writer.
    virtual int64_t GetInt64(HKEY root, const wchar_t* path, const wchar_t* name, int64_t def);
    virtual int WriteInt64(HKEY root, const wchar_t* path, const wchar_t* name, int64_t value);
    virtual double GetDouble(HKEY root, const wchar_t* path, const wchar_t* name, double def);
    virtual int WriteDouble(HKEY root, const wchar_t* path, const wchar_t* name, double value);
    virtual CRect GetRect(HKEY root, const wchar_t* path, const wchar_t* name, const CRect& def);
    virtual int WriteRect(HKEY root, const wchar_t* path, const wchar_t* name, const CRect& value);
    virtual Vector3<double> GetPoint3(HKEY root, const wchar_t* path, const wchar_t* name, const Vector3<double>& def);
    virtual CPoint GetPointXY(HKEY root, const wchar_t* path, const wchar_t* name, const CPoint& def);
    virtual int WritePoint3(HKEY root, const wchar_t* path, const wchar_t* name, const Vector3<double>& value);
    virtual int WritePointXY(HKEY root, const wchar_t* path, const wchar_t* name, const CPoint& value);
    // The halves through GetInt/SetInt; the writer answers the low half's write.
    virtual int64_t GetInt64Pair(HKEY root, const wchar_t* path, const wchar_t* name, int64_t def);
    virtual int WriteInt64Pair(HKEY root, const wchar_t* path, const wchar_t* name, int64_t value);
    // 0 for a null path or name, a missing key or value.
    virtual int DeleteValue(HKEY root, const wchar_t* path, const wchar_t* name);
    // Deletes the subkey of the holding key; 0 for null arguments, a missing
    // key or a subkey that has subkeys of its own.
    virtual int DeleteKey(HKEY root, const wchar_t* holdingPath, const wchar_t* subkey);
    // Fills names with the key's subkey (value) names in the store's order,
    // stopping at the first that does not fit 1,024 characters; 0 (names
    // emptied) for a null path or a key that cannot be opened, else 1.
    virtual int EnumKeys(HKEY root, const wchar_t* path, CStringArray& names);
    virtual int EnumValues(HKEY root, const wchar_t* path, CStringArray& names);
    // The text of the last failure; emptied by each OpenKey.
    virtual std::wstring GetErrorText() const { return m_errorText; }
    // Remembers root and path, empties the error text, closes an open key and
    // opens the path (creating it, with the flag, when it cannot be opened).
    // The open key, or null with the error text set.
    virtual HKEY OpenKey(HKEY root, const wchar_t* path, REGSAM access, bool create);
    // The type of the named value of the open key. A missing value, or a
    // value not of the expected type when REG_DWORD or REG_SZ is expected,
    // sets the error text and closes the key; otherwise the key stays open.
    virtual DWORD QueryValueType(const wchar_t* name, DWORD expected);
    // Closes the open key; 1.
    virtual int CloseKey();

protected:
    // The error text of a value operation: message, path, "\[", name, "]".
    void SetValueError(const wchar_t* message, const std::wstring& name);
    int EnumNames(HKEY root, const wchar_t* path, CStringArray& names, bool keys);

    HKEY m_root = nullptr;
    std::wstring m_keyPath;
    std::wstring m_valueName;
    HKEY m_key = nullptr;
    DWORD m_valueType = 0;
    DWORD m_valueSize = 0;
    std::wstring m_errorText;
};

// The key's descendants, breadth first: its subkeys as path + "\" + name,
// then the subkeys of each listed entry in turn; entries from the 101st on
// are listed but not expanded.
std::vector<std::wstring> ListSubkeysDeep(HKEY root, const wchar_t* path);
