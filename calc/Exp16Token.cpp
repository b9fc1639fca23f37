/*
 * Splits formula text into tokens, one per call, and holds the function table shared by the
 * tokenizer, the code test and the name rewriting. Exp16_NextToken tries function names at a
 * lower-case letter and operators elsewhere, and leaves the rest to ReadGeneral: variables,
 * numbers and single characters. Function names are recognised only in lower case, so text with
 * upper-case names or aliases has to pass through Exp_LowerFuncNames first; otherwise "SIN(" would
 * be read as a variable SIN.
 */
#include "calc/Exp16Token.h"

#include <bitset>
#include <cwchar>

#include "platform/CharClass.h"
#include "system/StrToolsCS.h"

// Aliases repeat the canonical name and code of another row: "S2M(" and "STOM(" both give "stom("
// and 0x941. The codes must stay below kFuncCodeLimit, because IsFormulaFuncCode uses them as bit
// numbers. The last two rows are end marks: loops using IsFunctionRow stop at the blank, and
// Exp_LowerFuncNames stops at the empty match. New rows belong before both.
const FormulaFuncRow FormulaFuncTable[] = {
    {L"ATAN2(", L"atan2(", 0x87},
    {L"ATANXY(", L"atanxy(", 0x88},
    {L"ATANYX(", L"atanyx(", 0x87},
    {L"SIN(", L"sin(", 0x81},
    {L"ASIN(", L"asin(", 0x84},
    {L"COS(", L"cos(", 0x82},
    {L"ACOS(", L"acos(", 0x85},
    {L"TAN(", L"tan(", 0x83},
    {L"ATAN(", L"atan(", 0x86},
    {L"RAD(", L"rad(", 0x91},
    {L"DEG(", L"deg(", 0x92},
    {L"SQRT(", L"sqrt(", 0xA1},
    {L"SQR(", L"sqr(", 0xA1},
    {L"ABS(", L"abs(", 0xB1},
    {L"INT(", L"int(", 0xB2},
    {L"CEIL(", L"ceil(", 0xB3},
    {L"FLOOR(", L"floor(", 0xB4},
    {L"ROUND(", L"round(", 0xB5},
    {L"IF(", L"if(", 0xF1},
    {L"PI", L"pi", 0x2},
    {L"\u03C0", L"pi", 0x2},
    {L"MAX(", L"max(", 0x101},
    {L"MIN(", L"min(", 0x102},
    {L"GET_R_CH_0(", L"get_r_ch_0(", 0x110},
    {L"GET_R_CH_I(", L"get_r_ch_i(", 0x111},
    {L"GET_R_CH(", L"get_r_ch(", 0x112},
    {L"GET_C_PYTHG(", L"get_c_pythg(", 0x113},
    {L"GET_A_PYTHG(", L"get_a_pythg(", 0x114},
    {L"GET_LX_ON_LN(", L"get_lx_on_ln(", 0x121},
    {L"GET_LY_ON_LN(", L"get_ly_on_ln(", 0x122},
    {L"GET_PX_ON_LN(", L"get_px_on_ln(", 0x123},
    {L"GET_PY_ON_LN(", L"get_py_on_ln(", 0x124},
    {L"GET_LX_CRS_D(", L"get_lx_crs_d(", 0x131},
    {L"GET_LY_CRS_D(", L"get_ly_crs_d(", 0x132},
    {L"GET_PX_CRS_D(", L"get_px_crs_d(", 0x133},
    {L"GET_PY_CRS_D(", L"get_py_crs_d(", 0x134},
    {L"GET_PX_CRS_L(", L"get_px_crs_l(", 0x135},
    {L"GET_PY_CRS_L(", L"get_py_crs_l(", 0x136},
    {L"GET_PX_CRS_N(", L"get_px_crs_n(", 0x137},
    {L"GET_PY_CRS_N(", L"get_py_crs_n(", 0x138},
    {L"GET_P1X_CRS_C(", L"get_p1x_crs_c(", 0x140},
    {L"GET_P1Y_CRS_C(", L"get_p1y_crs_c(", 0x141},
    {L"GET_P2X_CRS_C(", L"get_p2x_crs_c(", 0x142},
    {L"GET_P2Y_CRS_C(", L"get_p2y_crs_c(", 0x143},
    {L"GET_L1X_CRS_C(", L"get_l1x_crs_c(", 0x144},
    {L"GET_L1Y_CRS_C(", L"get_l1y_crs_c(", 0x145},
    {L"GET_L2X_CRS_C(", L"get_l2x_crs_c(", 0x146},
    {L"GET_L2Y_CRS_C(", L"get_l2y_crs_c(", 0x147},
    {L"GET_P1X_CRS_LC(", L"get_p1x_crs_lc(", 0x148},
    {L"GET_P1Y_CRS_LC(", L"get_p1y_crs_lc(", 0x149},
    {L"GET_P2X_CRS_LC(", L"get_p2x_crs_lc(", 0x14A},
    {L"GET_P2Y_CRS_LC(", L"get_p2y_crs_lc(", 0x14B},
    {L"GET_L1X_CRS_LC(", L"get_l1x_crs_lc(", 0x14C},
    {L"GET_L1Y_CRS_LC(", L"get_l1y_crs_lc(", 0x14D},
    {L"GET_L2X_CRS_LC(", L"get_l2x_crs_lc(", 0x14E},
    {L"GET_L2Y_CRS_LC(", L"get_l2y_crs_lc(", 0x14F},
    {L"GET_LX_ARC_F(", L"get_lx_arc_f(", 0x160},
    {L"GET_LY_ARC_F(", L"get_ly_arc_f(", 0x161},
    {L"GET_PX_ARC_F(", L"get_px_arc_f(", 0x162},
    {L"GET_PY_ARC_F(", L"get_py_arc_f(", 0x163},
    {L"GET_LX_ARC_R(", L"get_lx_arc_r(", 0x164},
    {L"GET_LY_ARC_R(", L"get_ly_arc_r(", 0x165},
    {L"GET_PX_ARC_R(", L"get_px_arc_r(", 0x166},
    {L"GET_PY_ARC_R(", L"get_py_arc_r(", 0x167},
    {L"GET_LX_PIE_R(", L"get_lx_pie_r(", 0x168},
    {L"GET_LY_PIE_R(", L"get_ly_pie_r(", 0x169},
    {L"GET_PX_PIE_R(", L"get_px_pie_r(", 0x16A},
    {L"GET_PY_PIE_R(", L"get_py_pie_r(", 0x16B},
    {L"GET_LX_PIE_C(", L"get_lx_pie_c(", 0x16C},
    {L"GET_LY_PIE_C(", L"get_ly_pie_c(", 0x16D},
    {L"GET_PX_PIE_C(", L"get_px_pie_c(", 0x16E},
    {L"GET_PY_PIE_C(", L"get_py_pie_c(", 0x16F},
    {L"GET_LX_3_ARC(", L"get_lx_3_arc(", 0x171},
    {L"GET_LY_3_ARC(", L"get_ly_3_arc(", 0x172},
    {L"GET_PX_3_ARC(", L"get_px_3_arc(", 0x173},
    {L"GET_PY_3_ARC(", L"get_py_3_arc(", 0x174},
    {L"GET_PX_ON_LINE(", L"get_px_on_line(", 0x118},
    {L"GET_PY_ON_LINE(", L"get_py_on_line(", 0x119},
    {L"GET_PX_ON_NORMAL(", L"get_px_on_normal(", 0x11B},
    {L"GET_PY_ON_NORMAL(", L"get_py_on_normal(", 0x11C},
    {L"STOM(", L"stom(", 0x941},
    {L"STOCM(", L"stocm(", 0x942},
    {L"STOMM(", L"stomm(", 0x943},
    {L"SNTOM(", L"sntom(", 0x944},
    {L"SNTOCM(", L"sntocm(", 0x945},
    {L"SNTOMM(", L"sntomm(", 0x946},
    {L"BTOM(", L"btom(", 0x947},
    {L"BTOCM(", L"btocm(", 0x948},
    {L"BTOMM(", L"btomm(", 0x949},
    {L"MTOS(", L"mtos(", 0x951},
    {L"MTOSN(", L"mtosn(", 0x952},
    {L"MTOB(", L"mtob(", 0x953},
    {L"CMTOS(", L"cmtos(", 0x954},
    {L"CMTOSN(", L"cmtosn(", 0x955},
    {L"CMTOB(", L"cmtob(", 0x956},
    {L"MMTOS(", L"mmtos(", 0x957},
    {L"MMTOSN(", L"mmtosn(", 0x958},
    {L"MMTOB(", L"mmtob(", 0x959},
    {L"S3TOM(", L"s3tom(", 0x961},
    {L"S3TOCM(", L"s3tocm(", 0x962},
    {L"S3TOMM(", L"s3tomm(", 0x963},
    {L"SN3TOM(", L"sn3tom(", 0x964},
    {L"SN3TOCM(", L"sn3tocm(", 0x965},
    {L"SN3TOMM(", L"sn3tomm(", 0x966},
    {L"B3TOM(", L"b3tom(", 0x967},
    {L"B3TOCM(", L"b3tocm(", 0x968},
    {L"B3TOMM(", L"b3tomm(", 0x969},
    {L"M3TOS(", L"m3tos(", 0x971},
    {L"M3TOSN(", L"m3tosn(", 0x972},
    {L"M3TOB(", L"m3tob(", 0x973},
    {L"CM3TOS(", L"cm3tos(", 0x974},
    {L"CM3TOSN(", L"cm3tosn(", 0x975},
    {L"CM3TOB(", L"cm3tob(", 0x976},
    {L"MM3TOS(", L"mm3tos(", 0x977},
    {L"MM3TOSN(", L"mm3tosn(", 0x978},
    {L"MM3TOB(", L"mm3tob(", 0x979},
    {L"S2M(", L"stom(", 0x941},
    {L"S2CM(", L"stocm(", 0x942},
    {L"S2MM(", L"stomm(", 0x943},
    {L"SN2M(", L"sntom(", 0x944},
    {L"SN2CM(", L"sntocm(", 0x945},
    {L"SN2MM(", L"sntomm(", 0x946},
    {L"B2M(", L"btom(", 0x947},
    {L"B2CM(", L"btocm(", 0x948},
    {L"B2MM(", L"btomm(", 0x949},
    {L"M2S(", L"mtos(", 0x951},
    {L"M2SN(", L"mtosn(", 0x952},
    {L"M2B(", L"mtob(", 0x953},
    {L"CM2S(", L"cmtos(", 0x954},
    {L"CM2SN(", L"cmtosn(", 0x955},
    {L"CM2B(", L"cmtob(", 0x956},
    {L"MM2S(", L"mmtos(", 0x957},
    {L"MM2SN(", L"mmtosn(", 0x958},
    {L"MM2B(", L"mmtob(", 0x959},
    {L"S3M(", L"s3tom(", 0x961},
    {L"S3CM(", L"s3tocm(", 0x962},
    {L"S3MM(", L"s3tomm(", 0x963},
    {L"SN3M(", L"sn3tom(", 0x964},
    {L"SN3CM(", L"sn3tocm(", 0x965},
    {L"SN3MM(", L"sn3tomm(", 0x966},
    {L"B3M(", L"b3tom(", 0x967},
    {L"B3CM(", L"b3tocm(", 0x968},
    {L"B3MM(", L"b3tomm(", 0x969},
    {L"M3S(", L"m3tos(", 0x971},
    {L"M3SN(", L"m3tosn(", 0x972},
    {L"M3B(", L"m3tob(", 0x973},
    {L"CM3S(", L"cm3tos(", 0x974},
    {L"CM3SN(", L"cm3tosn(", 0x975},
    {L"CM3B(", L"cm3tob(", 0x976},
    {L"MM3S(", L"mm3tos(", 0x977},
    {L"MM3SN(", L"mm3tosn(", 0x978},
    {L"MM3B(", L"mm3tob(", 0x979},
    {L" ", L" ", 0xFFFF},
    {L"", L"", 0},
};

namespace {

struct NamedCode {
    const wchar_t* name;
    int code;
};

// Tried in this order before the table, as prefixes of the text.
const NamedCode kBuiltinNames[] = {
    {L"pi", kTokPi}, {L"sin", 0x81}, {L"cos", 0x82}, {L"tan", 0x83}, {L"asin", 0x84},
    {L"acos", 0x85}, {L"atan2", 0x87}, {L"atanxy", 0x88}, {L"atanyx", 0x87}, {L"atan", 0x86},
    {L"rad", 0x91}, {L"deg", 0x92}, {L"sqrt", 0xA1}, {L"sqr", 0xA1}, {L"abs", 0xB1},
    {L"int", 0xB2}, {L"ceil", 0xB3}, {L"floor", 0xB4}, {L"round", 0xB5}, {L"if", 0xF1},
    {L"max", 0x101}, {L"min", 0x102},
};

// The first match wins, so a longer operator must stand before its own beginning. With "<" ahead
// of "<=", the text "<=" would come out as two tokens. The codes 60, 61 and 62 are the character
// codes of "<", "=" and ">".
const NamedCode kOperators[] = {
    {L"==", 61}, {L"=", 61}, {L"<=", kTokLessEqual}, {L">=", kTokGreaterEqual},
    {L"!=", kTokNotEqual}, {L"<>", kTokNotEqual}, {L"<", 60}, {L">", 62},
    {L"&&", kTokAnd}, {L"||", kTokOr},
};

// Limit on the text handed out for a table name. The longest canonical name, get_px_on_normal, has
// 16 characters and fits.
constexpr int kMaxFuncToken = 19;
// Above every code of the function table.
constexpr int kFuncCodeLimit = 0x1000;

// The pi rows pass this test too; callers that want functions only must leave them out by code.
bool IsFunctionRow(const FormulaFuncRow& row)
{
    return row.match[0] != L' ' && row.match[0] != 0;
}

void SetToken(wchar_t* token, int size, const wchar_t* from, int len)
{
    if (size <= 0)
        return;
    // One place is kept for the terminator: with size 4 the text "12345" is stored as "123". Only
    // the stored text is shortened; the caller's position still moves past the full token.
    const int n = len < size - 1 ? len : size - 1;
    wmemcpy(token, from, size_t(n));
    token[n] = 0;
}

// Length of prefix when text starts with it, else 0.
int PrefixLen(const wchar_t* text, const wchar_t* prefix)
{
    // The end of the text differs from any prefix character, so the comparison stops there and
    // never reads beyond it.
    int i = 0;
    for (; prefix[i]; ++i)
        if (text[i] != prefix[i])
            return 0;
    return i;
}

// Length of a canonical name without its "(".
int NameLenWithoutBracket(const wchar_t* name)
{
    const int len = int(wcslen(name));
    return len > 0 && name[len - 1] == L'(' ? len - 1 : len;
}

bool StartsWithN(const wchar_t* text, const wchar_t* name, int len)
{
    for (int i = 0; i < len; ++i)
        if (text[i] != name[i])
            return false;
    return true;
}

// Operators, tried at a character that is not a lower-case letter.
int ReadOperator(const wchar_t* at, int& pos, wchar_t* token, int size)
{
    // The caller has already set pos one past the first character, so adding len - 1 puts it right
    // after the token. For "<=" at 3, pos arrives as 4 and leaves as 5. When nothing matches, pos
    // stays as it came.
    for (const NamedCode& op : kOperators) {
        const int len = PrefixLen(at, op.name);
        if (len == 0)
            continue;
        pos += len - 1;
        // "==" and "=" leave as the same text and code, so users of the tokens meet a single form
        // of equality.
        SetToken(token, size, op.code == 61 ? L"=" : op.name, op.code == 61 ? 1 : len);
        return op.code;
    }
    return -1;
}

// Built-in names, then the longest canonical name of the table.
int ReadFunctionName(const wchar_t* at, int& pos, wchar_t* token, int size)
{
    // These are prefix tests and the first hit wins, so atan2, atanxy and atanyx have to precede
    // atan, and sqrt has to precede sqr.
    for (const NamedCode& f : kBuiltinNames) {
        const int len = PrefixLen(at, f.name);
        if (len == 0)
            continue;
        pos += len - 1;
        SetToken(token, size, f.name, len);
        return f.code;
    }
    // The table is not sorted by length, so all function rows are compared and the longest fit is
    // kept. "mtosn(" fits both mtos and mtosn; taking the shorter would leave a stray "n". Aliases
    // with an equal name don't replace the first hit, and their code is the same.
    const FormulaFuncRow* best = nullptr;
    int bestLen = 0;
    for (const FormulaFuncRow* row = FormulaFuncTable; IsFunctionRow(*row); ++row) {
        const int len = NameLenWithoutBracket(row->name);
        if (len > bestLen && StartsWithN(at, row->name, len)) {
            best = row;
            bestLen = len;
        }
    }
    if (!best)
        return -1;
    pos += bestLen - 1;
    SetToken(token, size, best->name, bestLen < kMaxFuncToken ? bestLen : kMaxFuncToken);
    return best->code;
}

int SkipDigits(const wchar_t* text, int p)
{
    while (IsDigitW(text[p]))
        ++p;
    return p;
}

// A number from start: "-" and digits, or digits; a fraction; an exponent
// letter, the character after it (one more after "-" or "+"), then digits.
int NumberEnd(const wchar_t* text, int p)
{
    // For "1.5e-3+2" the digits and fraction reach the "e", the sign and the 3 are taken next, and
    // the scan stops at "+", giving the six characters "1.5e-3".
    if (text[p] == L'-')
        ++p;
    p = SkipDigits(text, p);
    if (text[p] == L'.')
        p = SkipDigits(text, p + 1);
    if (text[p] != L'e' && text[p] != L'E')
        return p;
    ++p;
    // A text that stops right after the exponent letter ends the number here; reading on would
    // step over the terminator.
    if (text[p] == 0)
        return p;
    const wchar_t sign = text[p++];
    if ((sign == L'-' || sign == L'+') && text[p] != 0)
        ++p;
    return SkipDigits(text, p);
}

int ReadGeneral(const wchar_t* text, int start, int& pos, wchar_t* token, int size)
{
    const wchar_t c = text[start];
    // Variables come first because their names may contain digits and letters that the later tests
    // would treat differently. pos is set outright, replacing the caller's guess of one character.
    if (const int len = Exp16_VarNameLen(text + start)) {
        SetToken(token, size, text + start, len);
        pos = start + len;
        return kTokVariable;
    }
    // Decides whether "-" is an operator or a sign by the character directly before it. In "3-2" a
    // digit precedes, so "-" is returned alone as 45; in "3*-2" or "(-2" it starts the number -2.
    const bool afterOperand = start > 0 && (IsAlphaW(text[start - 1]) || IsDigitW(text[start - 1]) || text[start - 1] == L')');
    if (afterOperand || (!IsDigitW(c) && c != L'.' && c != L'-')) {
        // pos already stands one past this character. The end of the text also arrives here and
        // returns 0, the same code as a number; the empty token tells the two apart.
        SetToken(token, size, text + start, c ? 1 : 0);
        return int(c);
    }
    const int end = NumberEnd(text, start);
    SetToken(token, size, text + start, end - start);
    pos = end;
    // A minus with nothing numeric after it, as in "-(", has length 1 and is returned as the
    // operator 45.
    return end - start == 1 && c == L'-' ? 45 : kTokNumber;
}

// text begins with match, letters compared without regard to case.
bool MatchesNoCase(const wchar_t* text, const wchar_t* match)
{
    for (int i = 0; match[i]; ++i)
        if (ToLowerW(text[i]) != ToLowerW(match[i]))
            return false;
    return true;
}

} // namespace

bool IsFormulaFuncCode(int code)
{
    // Every evaluated operator asks: the table's codes are marked once.
    static const std::bitset<kFuncCodeLimit> marked = [] {
        // Pi is left out because it is a value and takes no arguments. Codes shared by several
        // rows simply set the same bit again.
        std::bitset<kFuncCodeLimit> codes;
        for (const FormulaFuncRow* row = FormulaFuncTable; IsFunctionRow(*row); ++row)
            if (row->code != kTokPi)
                codes.set(size_t(row->code));
        return codes;
    }();
    // The range is tested first because bitset::test throws for a position outside the set, and a
    // negative code would turn into a huge one.
    return code >= 0 && code < kFuncCodeLimit && marked.test(size_t(code));
}

int Exp16_VarNameLen(const wchar_t* text)
{
    const wchar_t c = text[0];
    if (c != L'@' && c != L'$' && !IsUpperW(c))
        return 0;
    // The first character counts without a further test, so a lone "$" is a name of length 1, and
    // "A1+2" gives 2.
    int len = 1;
    while (text[len] && !wcschr(L"+-*/^()<>=!&|\n ", text[len]))
        ++len;
    return len;
}

int Exp16_NextToken(const wchar_t* text, int& pos, wchar_t* token, int size)
{
    SetToken(token, size, L"", 0);
    int start = pos;
    while (text[start] == L' ' || text[start] == L'\t')
        ++start;
    // Assumes a one-character token. The name and operator readers add to this value, so it has to
    // be set before they run.
    pos = start + 1;
    const wchar_t c = text[start];
    if (c == L'*' || c == L'/') {
        SetToken(token, size, text + start, 1);
        return int(c);
    }
    // A lower-case letter that starts no known name gives -1 here, and ReadGeneral then returns it
    // as a single character with its own code.
    const int code = IsLowerW(c) ? ReadFunctionName(text + start, pos, token, size)
                                 : ReadOperator(text + start, pos, token, size);
    return code >= 0 ? code : ReadGeneral(text, start, pos, token, size);
}

CString Exp_LowerFuncNames(const CString& text)
{
    const CString packed = RemoveSpacesCS(text);
    const wchar_t* s = packed.GetString();
    std::wstring out;
    out.reserve(size_t(packed.GetLength()));
    for (int i = 0; s[i];) {
        const FormulaFuncRow* hit = nullptr;
        // Only an upper-case letter can start a match, so names already in lower case are copied
        // unchanged. "S2M(3)+SIN(A1)" becomes "stom(3)+sin(A1)".
        if (IsUpperW(s[i])) {
            for (const FormulaFuncRow* row = FormulaFuncTable; row->match[0] && !hit; ++row)
                if (MatchesNoCase(s + i, row->match))
                    hit = row;
        }
        if (hit) {
            out += hit->name;
            // Skips the length of the matched spelling, not of the canonical name, since the two
            // can differ: "S2M(" has 4 characters and "stom(" has 5. The replacement is never
            // scanned again.
            i += int(wcslen(hit->match));
        } else {
            out += s[i++];
        }
    }
    return CString(out);
}
