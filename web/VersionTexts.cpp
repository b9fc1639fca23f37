/*
 * Builds the short texts that describe the running program, its compiler, the system and the
 * screen scale. Small pieces are worked out afresh at each call and joined by the larger
 * functions; the scale and version pieces may be empty, so the joins need no tests. AgentText
 * gathers the pieces once and keeps the result. The Of forms take their input as an argument,
 * apart from the running system.
 */
#include "web/VersionTexts.h"

#include "platform/MessageBox.h"
#include "platform/Monitors.h"
#include "platform/SysInfo.h"
#include "platform/Wnd.h"
#include "system/FVersion.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"

#include <cctype>
#include <cwchar>

namespace {

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return CString(a.c_str()).CompareNoCase(b.c_str()) == 0;
}

} // namespace

double GetDpiScale(HWND hwnd)
{
    // The divisor is a floating number to keep the fraction: 144 DPI gives 1.5.
    return GetDpiForWindow(hwnd) / 96.0;
}

std::wstring DpiText()
{
    const CWnd* main = AfxGetMainWnd();
    // Without a main window the null handle asks for the desktop's scale.
    const double scale = GetDpiScale(main ? main->GetSafeHwnd() : nullptr);
    // The exact comparison holds because 96 / 96.0 is exactly 1.
    if (scale == 1.0)
        return {};
    // The cast cuts the fraction off: 110 DPI is 114.58 percent and shows as 114%.
    return L"  DPI " + std::to_wstring(static_cast<long long>(scale * 100)) + L"%";
}

std::wstring CompilerVersionText()
{
#if defined(__clang__)
    // Clang defines __GNUC__ as well, so it has to be tested first or it would be named GCC.
    return L" Clang " + std::to_wstring(__clang_major__) + L" ";
#elif defined(__GNUC__)
    return L" GCC " + std::to_wstring(__GNUC__) + L" ";
#else
    return L" C++ ";
#endif
}

std::wstring ProgramVersionText()
{
    const std::wstring file = GetModulePathW();
    const std::wstring name = GetFileName(file);
    const std::wstring program = GetProgramName();
    std::wstring text;
    // A file name that differs only in case does not count as another name, and without a program
    // name there is nothing to compare.
    if (!program.empty() && name != program && !SameNameIgnoringCase(name, program))
        text = L"(" + name + L")";
    const std::wstring version = GetFileVersionText(file);
    if (!version.empty())
        text += L" Ver." + NormalizeVersionText(version) + L" ";
    return text;
}

std::wstring VersionInfoText()
{
    return L" " + ProgramVersionText() + CompilerVersionText();
}

std::wstring VersionInfoTextWithDpi()
{
    return VersionInfoText() + DpiText();
}

std::wstring NormalizeVersionText(const std::wstring& version)
{
    std::wstring text;
    for (const wchar_t c : version)
        if (c != L' ')
            text += c == L',' ? L'.' : c;
    return text;
}

std::wstring GetFileVersionText(const std::wstring& path)
{
    return FVersion(path.c_str()).GetFileVersion().GetString();
}

std::wstring GetProductVersionText(const std::wstring& path)
{
    return FVersion(path.c_str()).GetProductVersion().GetString();
}

std::wstring WindowsVersionNumberOf(const std::string& release)
{
    // Digits and the points between them, up to the first other character.
    size_t end = 0;
    // A point is kept only with a digit after it and never first, so "6.1-rc" gives "6.1" and
    // "6.-x" gives "6"; a release starting with a letter gives an empty text. The casts are needed
    // because isdigit is undefined for negative values.
    while (end < release.size() && (std::isdigit(static_cast<unsigned char>(release[end])) ||
                                    (release[end] == '.' && end > 0 && end + 1 < release.size() &&
                                     std::isdigit(static_cast<unsigned char>(release[end + 1])))))
        ++end;
    return std::wstring(release.begin(), release.begin() + std::ptrdiff_t(end));
}

std::wstring WindowsVersionNumber()
{
    return WindowsVersionNumberOf(GetKernelRelease());
}

std::wstring WindowsVersionTextOf(const std::wstring& number)
{
    // wcstod stops at the second point, so "5.15.2" reads as 5.15, and an empty number reads as 0.
    // The brackets keep the full number.
    const double leading = std::wcstod(number.c_str(), nullptr);
    return L"Linux " + TrimZeros(DoubleToWStrFixed(leading, 0, 6), 0) + L" (" + number + L")";
}

std::wstring WindowsVersionText() { return WindowsVersionTextOf(WindowsVersionNumber()); }

std::wstring AgentText()
{
    // The lambda runs at the first call only, so a later change of the screen scale does not show
    // in the text.
    static const std::wstring agent = [] {
        std::wstring name = GetProgramName();
        if (name.empty())
            name = GetFileName(GetModulePathW());
        return name + L" " + WindowsVersionText() + L" " + ProgramVersionText() +
               std::wstring(BuildInfoText().GetString()) + std::wstring(MfcVersionText().GetString()) +
               CompilerVersionText() + DpiText() + L" ";
    }();
    return agent;
}
