// The version texts of a file. The running program's texts come from a
// table filled when it was built; other files have none, so every key gives
// an empty text (with a line on the error stream).
#pragma once

#include <string>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class FVersion {
public:
    // Loads the path (Load).
    explicit FVersion(const wchar_t* path);
    virtual ~FVersion() = default;

    virtual bool Load(const CString& path);
    // Stores the path; false for an empty or missing path, else ReadInfo.
    virtual bool Load(const wchar_t* path);
    // The value of one key of the string table; empty when the file has no
    // version texts or not that key.
    virtual CString GetValue(const wchar_t* key);
    // Finds the version texts and the string-table prefix
    // "\StringFileInfo\<language><code page>\"; false when there are none.
    virtual bool ReadInfo();

    virtual CString GetComments() { return GetValue(L"Comments"); }
    virtual CString GetCompanyName() { return GetValue(L"CompanyName"); }
    virtual CString GetFileDescription() { return GetValue(L"FileDescription"); }
    virtual CString GetFileVersion() { return GetValue(L"FileVersion"); }
    virtual CString GetInternalName() { return GetValue(L"InternalName"); }
    virtual CString GetLegalCopyright() { return GetValue(L"LegalCopyright"); }
    virtual CString GetLegalTrademarks() { return GetValue(L"LegalTrademarks"); }
    virtual CString GetOriginalFilename() { return GetValue(L"OriginalFilename"); }
    virtual CString GetPrivateBuild() { return GetValue(L"PrivateBuild"); }
    virtual CString GetProductName() { return GetValue(L"ProductName"); }
    virtual CString GetProductVersion() { return GetValue(L"ProductVersion"); }
    virtual CString GetSpecialBuild() { return GetValue(L"SpecialBuild"); }

private:
    std::wstring m_path;
    DWORD m_size = 0;
    std::wstring m_prefix;
};
