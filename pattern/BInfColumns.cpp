/*
 * Maps the column names of the part CSV rows to numeric codes and writes the header rows that
 * carry those names. BuildNames pairs names with codes, CodeMap turns the pairs into a hash table
 * on first use, and the single-name lookups and the header reader go through it. The header
 * writers share several name arrays with the lookup, so an edit to one of those arrays changes
 * both the codes and the written column order.
 */
#include "pattern/BInfColumns.h"

#include <cwchar>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Names = std::vector<std::pair<std::wstring, WORD>>;

// Bounds the code layout too: 30 triples from 13 end at 102, just below the joint count at 103,
// and 30 from 104 end at 193, just below the rotations at 194.
constexpr int kCsvItems = 30;

// 1..9 in full-width digits, 10 and above in ASCII.
std::wstring WideNumber(int n)
{
    return n < 10 ? std::wstring(1, wchar_t(0xFF10 + n)) : std::to_wstring(n);
}

// "_1".."_9" with an underscore, 10 and above in ASCII: the written form.
std::wstring WrittenNumber(int n)
{
    return n < 10 ? L"_" + std::to_wstring(n) : std::to_wstring(n);
}

// word N 名/式/値 for N = 1..30 from code first on.
void AddItems(Names& names, const wchar_t* word, WORD first, std::wstring (*number)(int), int from = 1, int to = kCsvItems)
{
    // The code is first + 3 * (n - 1) + p, so with first 13 the name 寸法２値 (n = 2, p = 2) gets 18.
    static const wchar_t* const kParts[] = {L"名", L"式", L"値"};
    for (int n = from; n <= to; ++n)
        for (int p = 0; p < 3; ++p)
            names.emplace_back(word + number(n) + kParts[p], WORD(first + 3 * (n - 1) + p));
}

// Names with consecutive codes from first on.
template <typename Run> void AddRunOf(Names& names, const Run& run, WORD first)
{
    for (const wchar_t* name : run)
        names.emplace_back(name, first++);
}

// A braced list cannot deduce Run, so this wrapper gives it a type.
void AddRun(Names& names, std::initializer_list<const wchar_t*> run, WORD first)
{
    AddRunOf(names, run, first);
}

const wchar_t* const kTurnMove[] = {L"回転Ｘ式", L"回転Ｘ値", L"回転Ｙ式", L"回転Ｙ値", L"回転Ｚ式", L"回転Ｚ値",
                                    L"移動Ｘ式", L"移動Ｘ値", L"移動Ｙ式", L"移動Ｙ値", L"移動Ｚ式", L"移動Ｚ値"};
const wchar_t* const kMirrorToPolish[] = {L"反転Ｘ", L"反転Ｙ", L"反転Ｚ", L"種別", L"材質",
                                          L"商品", L"集計", L"加工原価", L"加工費", L"磨き"};
const wchar_t* const kPoints[] = {L"配置１Ｘ", L"配置１Ｙ", L"配置１Ｚ", L"配置２Ｘ", L"配置２Ｙ", L"配置２Ｚ",
                                  L"部材１Ｘ", L"部材１Ｙ", L"部材１Ｚ", L"部材２Ｘ", L"部材２Ｙ", L"部材２Ｚ",
                                  L"配置１部材", L"配置２部材", L"配置１頂点", L"配置２頂点", L"部材１頂点", L"部材２頂点"};
const wchar_t* const kLinks[] = {L"部材番号", L"複合番号", L"複合ＩＤ", L"対称ＩＤ", L"バルーン", L"連結可＿"};

// The primary names, then the older spellings, in lookup order.
Names BuildNames()
{
    Names n;
    AddRun(n, {L"名称"}, 1);
    AddRun(n, {L"TVK使用"}, 3);
    AddRun(n, {L"形状変換"}, 3);
    AddRun(n, {L"形状"}, 2);
    AddRun(n, {L"部材色"}, 4);
    // Codes count upward within one call, here 6, 7 and 8; a name inserted in the middle would
    // shift those after it.
    AddRun(n, {L"部材単位", L"入力単位", L"切数式"}, 6);
    AddRun(n, {L"切数値"}, 10);
    AddRun(n, {L"体積式"}, 9);
    AddRun(n, {L"体積値", L"寸法の数"}, 11);
    AddItems(n, L"寸法", 13, WideNumber);
    AddRun(n, {L"目地の数"}, 103);
    AddItems(n, L"目地", 104, WideNumber);
    // The three arrays fill 194 to 205, 206 to 215 and 216 to 233 without a gap, so their lengths
    // and these start codes must change together.
    AddRunOf(n, kTurnMove, 194);
    AddRunOf(n, kMirrorToPolish, 206);
    AddRunOf(n, kPoints, 216);
    // Older spellings, read only.
    AddRun(n, {L"寸法数"}, 12);
    AddRun(n, {L"色"}, 5);
    // GetBInfColumns writes these underscore names, so they are needed to read its header back.
    // From 10 on both number forms are the same ASCII text, already added above.
    AddItems(n, L"寸法", 13, WrittenNumber, 1, 9);
    AddRun(n, {L"寸法１０名", L"寸法１０式", L"寸法１０値"}, 40);
    AddRun(n, {L"目地数"}, 103);
    AddItems(n, L"目地", 104, WrittenNumber, 1, 9);
    AddRun(n, {L"単位"}, 7);
    AddRun(n, {L"切数計算式"}, 8);
    AddRun(n, {L"部材名"}, 5);
    // Steps through the value codes of the triples: 寸法値１０ gets 15 + 27 = 42, the same as 寸法１０値.
    for (int v = 1; v <= 10; ++v)
        n.emplace_back(L"寸法値" + (v < 10 ? WideNumber(v) : std::wstring(L"１０")), WORD(15 + 3 * (v - 1)));
    for (int v = 1; v <= 4; ++v)
        n.emplace_back(L"目地値" + WideNumber(v), WORD(106 + 3 * (v - 1)));
    for (const wchar_t* axis : {L"Ｘ", L"Ｙ", L"Ｚ"}) {
        // The full-width letters are consecutive, so k is 0, 2 or 4, one formula and value pair
        // per axis; 回転Ｙ gets 197.
        const WORD k = WORD(2 * (axis[0] - L'Ｘ'));
        n.emplace_back(std::wstring(L"回転") + axis, WORD(195 + k));
        n.emplace_back(std::wstring(L"回転式") + axis, WORD(194 + k));
        n.emplace_back(std::wstring(L"移動値") + axis, WORD(201 + k));
        n.emplace_back(std::wstring(L"移動式") + axis, WORD(200 + k));
    }
    AddRun(n, {L"種別コード", L"材質コード", L"商品コード"}, 209);
    return n;
}

const std::unordered_map<std::wstring, WORD>& CodeMap()
{
    static const std::unordered_map<std::wstring, WORD> map = [] {
        std::unordered_map<std::wstring, WORD> m;
        // emplace keeps the first entry of a repeated name, so the order in BuildNames decides
        // which code wins.
        for (auto& [name, code] : BuildNames())
            m.emplace(name, code);
        return m;
    }();
    return map;
}

bool IsSeparator(wchar_t c)
{
    return c == L',' || c == L'\t' || c == L'\r' || c == L'\n';
}

template <typename Run> void AppendNames(std::wstring& text, const Run& names)
{
    for (const wchar_t* name : names)
        text += std::wstring(name) + L",";
}

void AppendNames(std::wstring& text, std::initializer_list<const wchar_t*> names)
{
    // The explicit template argument selects the template; a plain call would pick this overload
    // again and recurse without end.
    AppendNames<std::initializer_list<const wchar_t*>>(text, names);
}

void AppendItems(std::wstring& text, const wchar_t* count, const wchar_t* word)
{
    text += std::wstring(count) + L",";
    for (int n = 1; n <= kCsvItems; ++n)
        for (const wchar_t* part : {L"名", L"式", L"値"})
            text += word + WrittenNumber(n) + part + L",";
}

} // namespace

WORD GetBInfColumnCode(const wchar_t* name)
{
    if (!name)
        return 0;
    const auto& map = CodeMap();
    const auto it = map.find(name);
    return it == map.end() ? 0 : it->second;
}

WORD GetDaverErfColumnCode(const wchar_t* name)
{
    if (const WORD code = GetBInfColumnCode(name))
        return code;
    // Reached only when the name has no BInf code; the position in kLinks sets the code, so 複合番号
    // gives 246.
    for (WORD k = 0; name && k < 6; ++k)
        if (std::wcscmp(name, kLinks[k]) == 0)
            return WORD(245 + k);
    return 0;
}

CString GetBInfColumns()
{
    std::wstring text;
    // Some fields appear twice under two names, such as 寸法数 and 寸法の数, both code 12. The total is
    // 14 + 91 + 91 + 40 = 236 names, and their order must match the fields of ExportCsvRow.
    AppendNames(text, {L"名称", L"TVK使用", L"形状", L"色", L"単位", L"寸法数", L"目地数"});
    AppendNames(text, {L"部材色", L"切数式", L"切数値", L"体積式", L"体積値", L"部材単位", L"入力単位"});
    AppendItems(text, L"寸法の数", L"寸法");
    AppendItems(text, L"目地の数", L"目地");
    AppendNames(text, kTurnMove);
    AppendNames(text, kMirrorToPolish);
    AppendNames(text, kPoints);
    // Follows the last comma, so the header reader sees a 237th column, with code 0.
    text += L'\x3000';
    return CString(text);
}

CString GetBInfLinkColumns()
{
    std::wstring text;
    AppendNames(text, kLinks);
    return CString(text) + GetBInfColumns();
}

int BInfCsvColumnCodes(const wchar_t* header, CWordArray& codes)
{
    // A null header counts as empty and yields one column with code 0.
    const std::wstring text = header ? header : L"";
    INT_PTR count = 1;
    for (wchar_t c : text)
        count += c == L',' || c == L'\t';
    codes.SetSize(count);
    size_t start = 0;
    for (INT_PTR i = 0; i < count; ++i) {
        size_t end = start;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        // An unknown name keeps its slot with code 0, so that codes[i] still belongs to field i of
        // a row: 名称,abc,形状 gives 1, 0, 2.
        codes.SetAt(i, GetDaverErfColumnCode(text.substr(start, end - start).c_str()));
        // Without a separator the rest stays and is taken again.
        if (end < text.size())
            start = end + 1;
    }
    return 1;
}
