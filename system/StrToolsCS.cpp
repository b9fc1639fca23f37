/*
 * Brings the string tools to CString and CStringArray and adds cell cleaning, CSV cells, kana
 * mappings and hex dumps. Splitting at single characters goes through SplitAny and respects
 * quotes, while splitting at a delimiter text does not. CSV writing and reading depend on each
 * other: CsvCellCS tries a cell out on SplitCsvCellsCS before returning it unquoted, so a change
 * to the reader's delimiters or unquoting also changes what is written.
 */
#include "system/StrToolsCS.h"

#include <cwchar>
#include <string_view>

#include "platform/LCMap.h"
#include "platform/CharClass.h"
#include "platform/SzView.h"
#include "system/StrTools.h"
#include "system/ValueText.h"

namespace {

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsControlChar(wchar_t c)
{
    // Both tests must agree, so a character that is merely unprintable is left alone.
    return !IsPrintW(c) && IsCntrlW(c);
}

// The key of each half-width katakana U+FF61..U+FF9F in kana-lock mode of a
// JIS keyboard.
constexpr std::wstring_view kKanaKeys = L">{}<?0#E$%&'()Z\\3E456TGH*BXDRPCQAZWSUI1,KFV2^-JN]/M789OL.+_0Y@[";
// Ties the string to the 63 characters of the range, so the index in KanaKeysToAscii cannot run
// past its end.
static_assert(kKanaKeys.size() == 0xFF9F - 0xFF61 + 1);

template <typename Array> CString HexDump(const Array& data, const wchar_t* format)
{
    std::wstring out;
    for (const auto& v : data)
        out += FormatText(format, static_cast<unsigned>(v));
    return CString(std::move(out));
}

} // namespace

CString MakeCS(const wchar_t* s) { return CString(s); }

std::vector<std::wstring> ArrayToVector(const CStringArray& items)
{
    std::vector<std::wstring> out;
    out.reserve(size_t(items.GetSize()));
    for (const CString& item : items)
        out.push_back(item.Std());
    return out;
}

bool VectorToArray(const std::vector<std::wstring>& items, CStringArray* array)
{
    if (!array)
        return false;
    array->RemoveAll();
    for (const auto& item : items)
        array->Add(CString(item));
    return true;
}

// --- Path separators -----------------------------------------------------------

bool HasLastSepCS(const wchar_t* text)
{
    const std::wstring_view v = ViewSz(text);
    return !v.empty() && IsSep(v.back());
}

CString AddLastSepCS(const wchar_t* text, wchar_t separator)
{
    CString out(text);
    // An empty text stays empty, so no path consisting of a separator alone arises.
    if (!out.IsEmpty() && !HasLastSepCS(text))
        out += separator;
    return out;
}

CString DelLastSepCS(const wchar_t* text)
{
    std::wstring_view v = ViewSz(text);
    // One separator goes at most: "C:\" becomes "C:", and of two at the end one remains.
    if (!v.empty() && IsSep(v.back()))
        v.remove_suffix(1);
    return CString(v);
}

std::vector<std::wstring> FilterFolders(const std::vector<std::wstring>& entries)
{
    std::vector<std::wstring> out;
    for (const auto& e : entries)
        if (HasLastSepCS(e.c_str()))
            out.push_back(e);
    return out;
}

// --- Splitting and joining -------------------------------------------------------

int SplitCS(const CString& text, CStringArray& tokens, const wchar_t* delimiters)
{
    // VectorToArray clears the array first, so earlier tokens are lost; SplitByTextCS adds to what
    // is there.
    VectorToArray(SplitAny(text.Std(), std::wstring(ViewSz(delimiters))), &tokens);
    return 1;
}

// The pieces are views into text and must not outlive it. Quotes have no meaning here, and an
// empty delimiter gives the whole text as one piece.
void SplitByTextViews(std::wstring_view text, std::vector<std::wstring_view>& pieces, std::wstring_view delimiter)
{
    size_t pos = 0;
    if (!delimiter.empty()) {
        for (size_t at = text.find(delimiter); at != std::wstring_view::npos; at = text.find(delimiter, pos)) {
            pieces.push_back(text.substr(pos, at - pos));
            pos = at + delimiter.size();
        }
    }
    if (pos < text.size())
        pieces.push_back(text.substr(pos));
}

int SplitByTextCS(const wchar_t* text, CStringArray& pieces, const wchar_t* delimiter)
{
    std::vector<std::wstring_view> views;
    SplitByTextViews(ViewSz(text), views, ViewSz(delimiter));
    for (const std::wstring_view piece : views)
        pieces.Add(CString(piece));
    return 1;
}

int JoinArrayCS(const CStringArray& items, CString& text, const wchar_t* separator)
{
    const std::wstring_view sep = ViewSz(separator);
    // Sized once: a large text regrown by doubling holds two copies at a time.
    size_t total = text.Std().size();
    for (const CString& item : items)
        total += item.Std().size() + sep.size();
    text.Std().reserve(total);
    for (const CString& item : items) {
        text += item;
        // An item that already ends with the separator gets no second one: "a;" and "b" with ";"
        // give "a;b;". An empty item after a separator leaves no trace.
        if (!text.Std().ends_with(sep))
            text += separator;
    }
    return 1;
}

int JoinLineCS(const CStringArray& items, CString& text, const wchar_t* separator)
{
    const std::wstring_view sep = ViewSz(separator);
    for (const CString& item : items) {
        text += item;
        text += separator;
    }
    // Takes off just the separator written after the last item, so a last item that is empty still
    // shows: "a" and "" with "," give "a,".
    if (!sep.empty() && text.Std().ends_with(sep))
        text.Std().resize(text.Std().size() - sep.size());
    text += L"\r\n";
    return 1;
}

// --- Trimming and cleaning ---------------------------------------------------------

CString RemoveSpacesCS(const CString& text)
{
    CString out(text);
    out.Trim();
    // Inside the text only blanks go; RemoveSpaces would take tabs and line breaks too.
    out.Remove(L' ');
    return out;
}

CString CleanCellTextCS(const CString& text, int* hadControl, int* sawControl)
{
    int localHad = 0;
    int localSaw = 0;
    // The references fall back to locals, so either pointer may be null.
    int& had = hadControl ? *hadControl : localHad;
    int& saw = sawControl ? *sawControl : localSaw;
    had = saw = 0;
    std::wstring s = text.Std();
    const bool bareBreak = s == L"\r\n";
    for (size_t i = 0; i < s.size(); ++i) {
        if (!IsControlChar(s[i]))
            continue;
        // Only the first control character can set had. For a bare CR LF the CR is exempt and sets
        // saw, which then keeps the LF from setting had.
        if (!(i == 0 && bareBreak) && !saw)
            had = 1;
        saw = 1;
        s[i] = L' ';
    }
    // Blanks are removed before commas turn into blanks, so "a, b" becomes "a,b" and then "a b";
    // the other order would give "ab".
    CString out = RemoveSpacesCS(CString(std::move(s)));
    out.Replace(L',', L' ');
    if (out == L"\u3000")
        out.Empty();
    return out;
}

// --- Cells of CSV record rows -------------------------------------------------------

namespace {

const wchar_t* const kRowDelimiters = L"\n\r,\t";

CString Replaced(CString text, const wchar_t* chars, wchar_t by)
{
    for (wchar_t& c : text.Std())
        if (std::wcschr(chars, c))
            c = by;
    return text;
}

// Whether the row splitter gives the written cell back as the text.
bool ReadsBack(const CString& written, const CString& text)
{
    CStringArray cells;
    // The added comma makes an empty cell count as one cell instead of none. It also exposes an
    // unclosed quote at the start, since the comma is then swallowed into the token and the
    // comparison fails.
    SplitCsvCellsCS(written + L",", cells);
    return cells.GetSize() == 1 && cells[0] == text;
}

} // namespace

CString CsvCellCS(const CString& given, CString (*form)(const CString&))
{
    // Line breaks are row delimiters and become blanks before anything else, so they are not
    // preserved even in quotes.
    const CString text = Replaced(given, L"\r\n", L' ');
    const CString written = form ? form(text) : text;
    // A form's own quotes are the reader's to remove, so a form keeps its
    // bytes whenever the cell stays one piece; without a form the text
    // itself must come back (a text in quotes of its own gets more).
    if (ReadsBack(written, form ? CString(Unquote(written.Std())) : text))
        return written;
    // The quote must not occur in the text, or it would close the cell early: a,b goes into double
    // quotes, while a text with a comma and double quotes goes into single ones.
    if (text.Find(L'"') < 0)
        return CString(QuoteText(text.Std(), L'"'));
    if (text.Find(L'\'') < 0)
        return CString(QuoteText(text.Std(), L'\''));
    // With both kinds of quote inside, the outer pair may close early, so commas and tabs become
    // blanks and nothing is left to split at.
    return CString(QuoteText(Replaced(text, L",\t", L' ').Std(), L'"'));
}

int SplitCsvCellsCS(const CString& row, CStringArray& cells)
{
    SplitCS(row, cells, kRowDelimiters);
    // The quotes had to last through the split to protect the delimiters inside them.
    for (INT_PTR i = 0; i < cells.GetSize(); ++i)
        cells[i] = CString(Unquote(cells[i].Std()));
    return 1;
}

// --- Escape language and mappings ------------------------------------------------------

CString UnescapeText(const wchar_t* text) { return CString(UnescapeTextW(text)); }

CString KanaKeysToAscii(const wchar_t* text)
{
    std::wstring out(ViewSz(text));
    // U+FF71 is at index 16 and becomes "3"; characters outside the range pass unchanged.
    for (wchar_t& c : out)
        if (c >= 0xFF61 && c <= 0xFF9F)
            c = kKanaKeys[size_t(c - 0xFF61)];
    return CString(std::move(out));
}

CString ToHalfWidthKatakana(const wchar_t* text)
{
    // Katakana comes first because hiragana have no half-width forms of their own.
    return CString(LCMapText(LCMAP_HALFWIDTH, LCMapText(LCMAP_KATAKANA, ViewSz(text))));
}

// --- Hexadecimal dumps -----------------------------------------------------------

CString HexDump8CS(const CByteArray& data) { return HexDump(data, L"%02x "); }
// The blanks grow with the item size, so every dump takes three columns per byte: 3, 6 and 12 per
// item.
CString HexDump16CS(const CWordArray& data) { return HexDump(data, L"%04x  "); }
CString HexDump32CS(const CDWordArray& data) { return HexDump(data, L"%08x    "); }
CString HexDump32CS(const CUIntArray& data) { return HexDump(data, L"%08x    "); }
