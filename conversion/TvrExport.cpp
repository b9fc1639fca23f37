/*
 * Gives the parts of a block layout their pattern files, named by a running base-36 code, and the
 * formulas of their sizes. TvrPartPattern leads: a box part shares the box file, and another part
 * takes the next free code and goes to the caller's saver, while SaveTvrPattern converts and saves
 * one part. The stored counter is read and written by calls of its own, so codes taken here reach
 * the setting only through WriteTvrCounter.
 */
#include "conversion/TvrExport.h"

#include <cwctype>

#include "conversion/EdgeModes.h"
#include "conversion/PartsA_CTVK.h"
#include "parts/Parts1.h"
#include "platform/SpecialFolders.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"

namespace {

const wchar_t* const kCounterSection = L"PartsCnvTV\\2010_09_30";
const wchar_t* const kCounterKey = L"PostNo_CnvKAVO";

// The terminating zero gives -1 like any other non-digit, which is what ends the loop in
// ParseTvrCode.
int DigitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    return -1;
}

// The half area vectors of a quadrilateral are equal and along an axis.
bool IsAxisRectangle(P3A polygon)
{
    const int n = polygon.GetSize();
    if (n >= 2 && polygon.GetAt(n - 1) == polygon.GetAt(0))
        polygon.SetSize(n - 1);
    if (polygon.GetSize() != 4)
        return false;
    const P3 p0 = polygon.GetAt(0), p1 = polygon.GetAt(1), p2 = polygon.GetAt(2), p3 = polygon.GetAt(3);
    // Cut along p0 to p2, each half gives a vector with its area as length and its normal as
    // direction. A unit square in the XY plane gives 0.5 along the same Z direction twice; a
    // quadrilateral that crosses itself can give opposite vectors and fails.
    const P3 u = (p0 - p1).Cross(p2 - p1) * 0.5;
    const P3 v = (p2 - p3).Cross(p0 - p3) * 0.5;
    if (!u.IsNear(v))
        return false;
    switch (u.AxisCode()) {
    case AXIS_PX: case AXIS_MX: case AXIS_PY: case AXIS_MY: case AXIS_PZ: case AXIS_MZ:
        return true;
    default:
        return false;
    }
}

} // namespace

CString SizeVarLW() { return L"LW"; }
CString SizeVarLD() { return L"LD"; }
CString SizeVarLH() { return L"LH"; }

int ParseTvrCode(const wchar_t* text)
{
    long long value = 0;
    for (const wchar_t* p = text ? text : L""; DigitValue(*p) >= 0; ++p) {
        // "AAA" runs through 10 and 370 to 13330. Reducing on the way does not change the final
        // remainder, and "zzz" comes out as 0.
        value = value * 36 + DigitValue(*p);
        // Longer texts than any code cannot count past the limit.
        if (value > kTvrCodeLimit * 36LL)
            value %= kTvrCodeLimit;
    }
    return int(value % kTvrCodeLimit);
}

CString FormatTvrCode(int code)
{
    return IntToCStrPad(code, 36, 3);
}

int NextTvrCode(int last)
{
    int code = (last + 1) % kTvrCodeLimit;
    // The remainder keeps the sign of a negative last: -5 gives -4 and then 46651.
    if (code < 0)
        code += kTvrCodeLimit;
    const CString text = FormatTvrCode(code);
    int digits = 0;
    int leading = 0;
    while (digits < text.GetLength() && std::iswdigit(wint_t(text[digits])))
        leading = leading * 10 + (text[digits++] - L'0');
    // Code 5 reads "005" and becomes 15, "00f"; code 10 reads "00a", whose leading digits give 0,
    // and stays. A wrap from 46654 to 0 therefore yields 10.
    if (digits > 0 && leading == code)
        code += 10;
    return code;
}

int ReadTvrCounter()
{
    EnvKAVO env(KAVO_ProfileName());
    return ParseTvrCode(env.GetString(kCounterSection, kCounterKey, L"AAA"));
}

void WriteTvrCounter(int code)
{
    EnvKAVO(KAVO_ProfileName()).WriteString(kCounterSection, kCounterKey, FormatTvrCode(code));
}

CString TvrPatternFolder(const wchar_t* layoutPath)
{
    const CString folder = GetFolderCS(layoutPath);
    // A bare name lies in the current folder, never at the root.
    if (folder.IsEmpty() || folder == L"\\")
        return CString(GetCurrentDirectoryW());
    return folder;
}

CString TvrPatternPath(const CString& folder, int prefix, int code)
{
    CString name;
    name.Format(L"%04d@%s.tvk", prefix, FormatTvrCode(code).GetString());
    name.MakeUpper();
    return folder.IsEmpty() ? name : DelLastSepCS(folder) + L"\\" + name;
}

int NextFreeTvrCode(int last, const CString& folder, int prefix)
{
    int code = last;
    // As many tries as there are codes cover the full round, wrap included, before giving up.
    for (int tries = 0; tries < kTvrCodeLimit; ++tries) {
        code = NextTvrCode(code);
        if (!FileExists(TvrPatternPath(folder, prefix, code).GetString()))
            return code;
    }
    return -1;
}

bool IsUsableTvrPart(const Parts& part, bool flat)
{
    if (part.GetVertexCount() < 2)
        return false;
    return part.GetFaceCount() > 0 || (flat && part.GetLineCount() > 0);
}

bool IsBoxPart(const Parts& part)
{
    if (part.GetFaceCount() != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        if (!IsAxisRectangle(part.GetFacePolygon(i)))
            return false;
    return true;
}

CString TvrSizeFormula(const CString& var, double part, double whole)
{
    // Written as a negation so that a NaN is turned away too; 450 of 900 gives "LW*450/900".
    if (!(whole > 0))
        return CString();
    return var + L"*" + DoubleToCStr(part, 15) + L"/" + DoubleToCStr(whole, 15);
}

CString TvrPartPattern(const Parts& part, const CString& boxFile, int& code, const CString& folder, int prefix,
                       const TvrPatternSaver& save)
{
    if (!boxFile.IsEmpty() && IsBoxPart(part))
        return boxFile;
    const int next = NextFreeTvrCode(code, folder, prefix);
    if (next < 0)
        return CString();
    // The code is used up even when the save fails: it is never handed out twice.
    code = next;
    const CString path = TvrPatternPath(folder, prefix, next);
    return save(part, path) ? path : CString();
}

bool SaveTvrPattern(const Parts& part, WORD unit, const CString& path)
{
    Parts1 prepared;
    static_cast<Parts&>(prepared) = part;
    // The edges must exist before their modes are set, and both must be done before the converter
    // is given the part. The work is on a copy, as the caller's part is const.
    prepared.MakeEdges();
    Parts_SetEdgeModes(prepared, 'w');
    PartsA_CTVK converter;
    converter.Add(prepared);
    MaPat pattern(converter.Convert());
    pattern.SetUnit(unit);
    return pattern.Save(path);
}
