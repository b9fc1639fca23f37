/*
 * Answers version-text queries for one path by comparing it with the running program's own. Load
 * stores the path and ReadInfo sets m_prefix on a match; GetValue takes a filled prefix as leave
 * to search kProgramTexts, and otherwise tries ReadInfo again.
 */
#include "system/FVersion.h"

#include <utility>

#include "platform/FileApi.h"
#include "platform/SpecialFolders.h"
#include "platform/SysInfo.h"
#include "system/NumberText.h"

// Given by the build (CMakeLists.txt).
#if !defined(QUELT_PRODUCT_VERSION) || !defined(QUELT_ORIGINAL_FILENAME)
#error "the build defines the program's version texts"
#endif

// Two steps are needed so that the argument is expanded before L is pasted on; one step would form
// the name LQUELT_PRODUCT_VERSION.
#define QUELT_WIDEN2(s) L##s
#define QUELT_WIDEN(s) QUELT_WIDEN2(s)

namespace {

// Japanese, Unicode: the language and code page of the program's texts.
constexpr WORD kLanguage = 0x0411;
constexpr WORD kCodePage = 0x04b0;

const std::pair<const wchar_t*, const wchar_t*> kProgramTexts[] = {
    {L"CompanyName", L"GorvaIT"},
    {L"FileDescription", L"Quelt"},
    {L"FileVersion", QUELT_WIDEN(QUELT_PRODUCT_VERSION)},
    {L"InternalName", L"Quelt"},
    {L"OriginalFilename", QUELT_WIDEN(QUELT_ORIGINAL_FILENAME)},
    {L"ProductName", L"Quelt"},
    {L"ProductVersion", QUELT_WIDEN(QUELT_PRODUCT_VERSION)},
};

bool IsProgramFile(const std::wstring& path)
{
    const std::wstring self = GetModuleFileNameW();
    return !self.empty() && FullProgramPath(path) == self;
}

std::wstring Hex4(WORD value)
{
    return IntToCStrPad(value, 16, 4).Std();
}

} // namespace

FVersion::FVersion(const wchar_t* path)
{
    // A virtual call in a constructor runs FVersion's own Load, not an override in a derived
    // class.
    Load(path);
}

bool FVersion::Load(const CString& path)
{
    // The cast selects the pointer overload; a CString argument would call this one again.
    return Load(static_cast<const wchar_t*>(path));
}

bool FVersion::Load(const wchar_t* path)
{
    m_path = path ? path : L"";
    // Cleared before the checks, so a failed load cannot leave the previous file's prefix for
    // GetValue.
    m_prefix.clear();
    if (m_path.empty() || _waccess(m_path.c_str(), 0) != 0)
        return false;
    return ReadInfo();
}

bool FVersion::ReadInfo()
{
    m_size = IsProgramFile(m_path) ? static_cast<DWORD>(sizeof kProgramTexts) : 0;
    if (m_size == 0) {
        WriteErrorLine(L"::GetFileVersionInfoSize ... 0");
        return false;
    }
    m_prefix = L"\\StringFileInfo\\" + Hex4(kLanguage) + Hex4(kCodePage) + L"\\";
    return true;
}

CString FVersion::GetValue(const wchar_t* key)
{
    if (m_prefix.empty() && !ReadInfo())
        return {};
    const std::wstring name = key ? key : L"";
    for (const auto& [k, v] : kProgramTexts)
        if (name == k)
            return *v ? CString(v) : CString();
    WriteErrorLine(L"::VerQueryValue ...   " + name);
    return {};
}
