// The CSV row of a placed part's information and the store of one field by
// its column code (codes of BInfColumns.h).
#include <algorithm>
#include <atomic>
#include <cwchar>

#include "draw2d/Color16.h"
#include "pattern/BInf.h"
#include "pattern/DaverErf.h"
#include "platform/CrtNumbers.h"
#include "system/EnvKAVO.h"
#include "system/NumberText.h"
#include "system/StrToolsCS.h"
#include "system/ValueText.h"

namespace {

// Writes a record as one comma-separated line and reads such a line back with the help of a
// caller-supplied list of numeric column codes. The export order is fixed in ExportCsvRow and is
// not the order of the codes, so ImportCsvRow needs the list to tell the columns apart.
// SetByColumnCode asks four lookups in turn (text, real, integer, word) for a pointer to the
// member behind a code and parses the text to that type. DaverErf puts six integers in front of
// the row and gives them codes of their own.
constexpr int kCsvLineItems = 30;
constexpr int kUnsetColor = 240;
constexpr int kUnknownColor = 242;
const wchar_t* const kRowDelimiters = L"\n\r,\t";

// -1 means not read yet; after the first read it holds 0 or 1, until ResetCsvRowSettings clears
// it.
std::atomic<int> g_addQuotes{-1};

// "DaverErf\Export"/"CODE_AddQuotM", read on the first row of the process.
bool AddQuotes()
{
    int value = g_addQuotes.load(std::memory_order_acquire);
    if (value < 0) {
        value = EnvKAVO_GetInt(L"DaverErf\\Export", L"CODE_AddQuotM", 0) != 0;
        g_addQuotes.store(value, std::memory_order_release);
    }
    return value != 0;
}

CString Quoted(const CString& text)
{
    return CString(QuoteText(text.Std(), L'"'));
}

CString Spaced(const CString& text)
{
    return CString(QuoteIfSpaced(text.Std()));
}

CString Plain(const CString& text)
{
    return text;
}

CString QuotedIfComma(const CString& text)
{
    return text.Find(L',') >= 0 ? Quoted(text) : text;
}

CString Real(double value)
{
    return DoubleToCStr(value, 15);
}

CString Int(int value)
{
    return IntToCStr(value);
}

// Each item followed by ",".
void Put(CString& row, const CString& item)
{
    row += item;
    row += L",";
}

// A count above the limit is written as the limit plus a marker: with limit 10, 12 sizes give
// "10__Max" and 10 sizes give "10".
void PutCount(CString& row, int count, int limit, const wchar_t* over)
{
    Put(row, count <= limit ? Int(count) : Int(limit) + over);
}

void PutItems(CString& row, const ItemSlots<CString, kBInfMaxItems>& names,
              const ItemSlots<CString, kBInfMaxItems>& formulas, const ItemSlots<double, kBInfMaxItems>& values,
              int count)
{
    for (int i = 0; i < kCsvLineItems; ++i) {
        if (i < count) {
            Put(row, CsvCellCS(names[size_t(i)], Plain));
            Put(row, CsvCellCS(formulas[size_t(i)], Spaced));
            Put(row, Real(values[size_t(i)]));
        } else {
            // Unused slots still take three empty columns, so the block is 90 columns wide for any
            // count and the columns after it stay in place.
            row += L",,,";
        }
    }
}

// Whether a placement is zero is judged by its formula text, not its value. The turn test accepts
// a single blank, where the move test below accepts "0.0" instead.
bool IsZeroTurn(const CString& formula)
{
    return formula.IsEmpty() || formula == L"0" || formula == L" ";
}

bool IsZeroMove(const CString& formula)
{
    return formula.IsEmpty() || formula == L"0" || formula == L"0.0";
}

void PutPlacement(CString& row, const CString& formula, double value, bool zero)
{
    if (zero) {
        row += L",,";
        return;
    }
    Put(row, CsvCellCS(formula, Spaced));
    Put(row, Real(value));
}

void PutPoint(CString& row, const P3& p)
{
    Put(row, Real(p.x));
    Put(row, Real(p.y));
    Put(row, Real(p.z));
}

CString QuotedIf(const CString& text, bool quote)
{
    return CsvCellCS(text, quote ? Quoted : Plain);
}

// The colour code of a letter of the "色" column, 0 for another character.
int LetterColorCode(wchar_t c)
{
    static const wchar_t letters[] = L"BCGHRYbcghry";
    static const int codes[] = {2, 4, 3, 8, 5, 7, 10, 12, 11, 16, 13, 15};
    // A null character is kept out because wcschr would find the terminator of letters and give
    // index 12, one past the end of codes. Case matters: 'R' is index 4 and gives 5, 'r' is index
    // 10 and gives 13.
    const wchar_t* at = c ? std::wcschr(letters, c) : nullptr;
    return at ? codes[at - letters] : 0;
}

bool InRange(WORD code, WORD first, WORD last)
{
    return code >= first && code <= last;
}

} // namespace

void ResetCsvRowSettings()
{
    g_addQuotes.store(-1, std::memory_order_release);
}

CString BInf::ExportCsvRow() const
{
    const bool quote = AddQuotes();
    const int dims = ClampCount(DimCount);
    const int joints = ClampCount(JointCount);
    CString row;
    Put(row, CsvCellCS(Name, QuotedIfComma));
    Put(row, Int(UseTVK));
    Put(row, QuotedIf(Shape, quote));
    Put(row, CsvCellCS(Int(Color32ToColorCode(Color)) + Color32ToName(Color), Plain));
    Put(row, Int(InputUnit));
    PutCount(row, DimCount, 10, L"__Max");
    PutCount(row, JointCount, 4, L"___Max");
    Put(row, CsvCellCS(Int(Color) + Color32ToName(Color), Plain));
    Put(row, CsvCellCS(CutFormula, Spaced));
    Put(row, Real(CutValue));
    Put(row, CsvCellCS(VolumeFormula, Spaced));
    Put(row, Real(VolumeValue));
    Put(row, Int(PartUnit));
    Put(row, Int(InputUnit));
    PutCount(row, DimCount, kCsvLineItems, L"_Max_CanSaveSSCount");
    PutItems(row, DimNames, DimFormulas, DimValues, dims);
    PutCount(row, JointCount, kCsvLineItems, L"_Max_CanSaveMSCount");
    PutItems(row, JointNames, JointFormulas, JointValues, joints);
    PutPlacement(row, RotXFormula, RotX, IsZeroTurn(RotXFormula));
    PutPlacement(row, RotYFormula, RotY, IsZeroTurn(RotYFormula));
    PutPlacement(row, RotZFormula, RotZ, IsZeroTurn(RotZFormula));
    PutPlacement(row, MoveXFormula, MoveX, IsZeroMove(MoveXFormula));
    PutPlacement(row, MoveYFormula, MoveY, IsZeroMove(MoveYFormula));
    PutPlacement(row, MoveZFormula, MoveZ, IsZeroMove(MoveZFormula));
    for (WORD flag : {MirrorX, MirrorY, MirrorZ})
        Put(row, flag ? L"1" : L"");
    for (const CString* code : {&KindCode, &MaterialCode, &GoodsCode})
        Put(row, QuotedIf(*code, quote));
    Put(row, Int(Tally));
    Put(row, Int(CostPrice));
    Put(row, Int(ProcessingFee));
    Put(row, CsvCellCS(Polish, QuotedIfComma));
    for (const P3* p : {&PlacePoint1, &PlacePoint2, &PartPoint1, &PartPoint2})
        PutPoint(row, *p);
    for (int v : {Place1Part, Place2Part, Place1Vertex, Place2Vertex, Part1Vertex, Part2Vertex})
        Put(row, Int(v));
    row += L" ";
    return row;
}

double* BInf::RealField(WORD code)
{
    if (code == 10)
        return &CutValue;
    if (code == 11)
        return &VolumeValue;
    // Sizes take three codes each, in the order name, formula, value. Code 18 is offset 5: 5 % 3 =
    // 2 picks the value and 5 / 3 = 1 the second size. Joints repeat the scheme from 104.
    if (InRange(code, 13, 102) && (code - 13) % 3 == 2)
        return &DimValues[size_t(code - 13) / 3];
    if (InRange(code, 104, 193) && (code - 104) % 3 == 2)
        return &JointValues[size_t(code - 104) / 3];
    // Turns and moves take two codes each, formula then value: code 197 is offset 3, which is odd,
    // and 3 / 2 = 1 gives RotY.
    double* const placement[] = {&RotX, &RotY, &RotZ, &MoveX, &MoveY, &MoveZ};
    if (InRange(code, 194, 205) && (code - 194) % 2 == 1)
        return placement[(code - 194) / 2];
    // Points take three codes each: 223 is offset 7, so point 7 / 3 = 2 (PartPoint1) and
    // coordinate 7 % 3 = 1 (y).
    P3* const points[] = {&PlacePoint1, &PlacePoint2, &PartPoint1, &PartPoint2};
    if (InRange(code, 216, 227)) {
        P3& p = *points[(code - 216) / 3];
        return (code - 216) % 3 == 0 ? &p.x : (code - 216) % 3 == 1 ? &p.y : &p.z;
    }
    return nullptr;
}

// Covers the remainders RealField leaves out: 0 and 1 within a size or joint triple, 0 within a
// placement pair. Null sends SetByColumnCode on to the next lookup.
CString* BInf::TextField(WORD code)
{
    switch (code) {
    case 1: return &Name;
    case 2: return &Shape;
    case 8: return &CutFormula;
    case 9: return &VolumeFormula;
    case 209: return &KindCode;
    case 210: return &MaterialCode;
    case 211: return &GoodsCode;
    case 215: return &Polish;
    default: break;
    }
    if (InRange(code, 13, 102) && (code - 13) % 3 < 2)
        return &((code - 13) % 3 == 0 ? DimNames : DimFormulas)[size_t(code - 13) / 3];
    if (InRange(code, 104, 193) && (code - 104) % 3 < 2)
        return &((code - 104) % 3 == 0 ? JointNames : JointFormulas)[size_t(code - 104) / 3];
    CString* const formulas[] = {&RotXFormula, &RotYFormula, &RotZFormula,
                                 &MoveXFormula, &MoveYFormula, &MoveZFormula};
    if (InRange(code, 194, 205) && (code - 194) % 2 == 0)
        return formulas[(code - 194) / 2];
    return nullptr;
}

int* BInf::IntField(WORD code)
{
    int* const fields[] = {&Tally, &CostPrice, &ProcessingFee};
    int* const links[] = {&Place1Part, &Place2Part, &Place1Vertex, &Place2Vertex, &Part1Vertex, &Part2Vertex};
    if (code == 3)
        return &UseTVK;
    if (InRange(code, 212, 214))
        return fields[code - 212];
    if (InRange(code, 228, 233))
        return links[code - 228];
    return nullptr;
}

WORD* BInf::WordField(WORD code)
{
    switch (code) {
    // This code takes the stored colour number as it is; code 5 goes through SetColorCode instead.
    case 4: return reinterpret_cast<WORD*>(&Color);
    case 6: return &PartUnit;
    case 7: return &InputUnit;
    case 12: return &DimCount;
    case 103: return &JointCount;
    case 206: return &MirrorX;
    case 207: return &MirrorY;
    case 208: return &MirrorZ;
    default: return nullptr;
    }
}

void BInf::SetColorCode(const CString& text)
{
    // A leading letter code stands for its colour code (the number read
    // from such a text would be 0, black).
    const int letter = text.IsEmpty() ? 0 : LetterColorCode(text[0]);
    const int code = letter ? letter : WinWtoi(text);
    const int index = ColorCodeToColor32(code);
    // An unrecognised code leaves the present colour alone, except that a record still at 240
    // takes the 242 when the text is not empty.
    if (index != kUnknownColor)
        Color = SHORT(index);
    if (Color == kUnsetColor && !text.IsEmpty())
        Color = SHORT(index);
}

// Formula and value have separate codes and are stored as given: setting a formula here evaluates
// nothing. Apart from code 5, a code that none of the lookups knows changes nothing, and the
// result is still 1.
int BInf::SetByColumnCode(const CString& given, WORD code)
{
    const CString text(Unquote(given.Std()));
    const bool twice = code == 1 || InRange(code, 209, 211) || code == 215;
    if (CString* field = TextField(code))
        *field = twice ? CString(Unquote(text.Std())) : text;
    else if (double* real = RealField(code))
        *real = WinWcstod(text);
    else if (int* number = IntField(code))
        *number = code >= 228 ? int(WinWcstol(text, nullptr, 10)) : WinWtoi(text);
    else if (WORD* word = WordField(code))
        *word = WORD(WinWtoi(text));
    if (code == 5)
        SetColorCode(text);
    // ImportCsvRow skips empty fields, so this needs a field that turned empty when unquoted, or a
    // direct call.
    if (code == 6 && text.IsEmpty())
        SetPartUnit(0x7FFF);
    if (code == 7 && text.IsEmpty())
        SetInputUnit(0x7FFF, 0x7FFF);
    // "ON" parses as 0 and is turned into 1 here; a non-zero number has already been stored, and
    // other text stays 0.
    if (InRange(code, 206, 208) && *WordField(code) == 0)
        *WordField(code) = text == L"ON" ? 1 : 0;
    return 1;
}

int BInf::ImportCsvRow(const CString& row, const CWordArray& codes)
{
    CStringArray fields;
    SplitCS(row, fields, kRowDelimiters);
    const INT_PTR count = std::min(codes.GetSize(), fields.GetSize());
    for (INT_PTR i = 0; i < count; ++i)
        if (!fields[i].IsEmpty())
            SetByColumnCode(fields[i], codes.GetAt(i));
    // Runs after the loop because the code list may put the shape in any column.
    NormalizeShape();
    return 1;
}

CString DaverErf::ExportCsvRow() const
{
    CString row;
    for (int v : {PartNo, CompoundNo, CompoundId, SymmetryId, Balloon, Linkable})
        Put(row, Int(v));
    return row + BInf::ExportCsvRow();
}

int DaverErf::SetByColumnCode(const CString& text, WORD code)
{
    BInf::SetByColumnCode(text, code);
    int* const links[] = {&PartNo, &CompoundNo, &CompoundId, &SymmetryId, &Balloon, &Linkable};
    // These codes match no lookup in BInf, so the base call passes them by. The table keeps the
    // order of the export: 245 is PartNo, 250 is Linkable.
    if (InRange(code, 245, 250))
        *links[code - 245] = WinWtoi(text);
    return 1;
}
