#include "system/SmallUtils.h"

#include <algorithm>
#include "platform/CharClass.h"

#include "platform/CodePage.h"
#include "system/Brackets.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"
#include "system/ToolPreferences.h"

namespace {

// Non-printable characters to blanks, with the flags of the cleaning.
std::wstring BlankControls(std::wstring text, int& hadControl, int& replaced)
{
    const bool bareLineBreak = text == L"\r\n";
    for (size_t i = 0; i < text.size(); ++i) {
        // The ANSI lead-byte test sees the character's low byte, as the
        // Windows call taking a BYTE did.
        if (IsDBCSLeadByte(static_cast<BYTE>(text[i]))) {
            ++i;
            continue;
        }
        if (IsPrintW(text[i]))
            continue;
        text[i] = L' ';
        // A bare line break counts as replaced, not as a control character.
        if (!replaced && !(i == 0 && bareLineBreak))
            hadControl = 1;
        replaced = 1;
    }
    return text;
}

} // namespace

std::wstring WStrFromSz(const wchar_t* text) { return MakeWString(text); }

std::wstring EncloseBracket(const std::wstring& text, wchar_t open)
{
    const wchar_t close = BracketPartner(open);
    return open + text + (close ? close : open);
}

std::wstring EncloseBracketSz(const wchar_t* text, wchar_t open) { return EncloseBracket(MakeWString(text), open); }

CString DefaultFontNameCS() { return CString(L"ＭＳ ゴシック"); }

std::wstring GetPrefFolder() { return GetToolSettingFolder(); }

CString CleanInputText(const CString& input, int mode, int* hadControl, int* replaced)
{
    int control = 0, changed = 0;
    std::wstring text = BlankControls(input.Std(), control, changed);
    text = TrimLeft(TrimRight(text, L' '), L' ');
    if (hadControl)
        *hadControl = control;
    if (replaced)
        *replaced = changed;
    if (mode == 6)
        return CString(text);
    CString mapped = ToHalfWidthKatakana(text.c_str());
    return mode == 0 ? mapped : KanaKeysToAscii(mapped);
}

bool IsShortDigitText(std::wstring& text)
{
    text.erase(std::remove(text.begin(), text.end(), L' '), text.end());
    return text.size() < 5 &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) { return IsDigitW(c); });
}
