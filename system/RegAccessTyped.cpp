// The typed values of RegAccess: suffixed REG_SZ texts and REG_DWORD halves.
#include "platform/CrtNumbers.h"
#include "platform/MsvcFormat.h"
#include "system/RegAccess.h"
#include "system/ValueText.h"

namespace {

// The name must not be null, since a string cannot be built from a null pointer; the callers here
// test it first.
std::wstring SuffixedName(const wchar_t* name, const wchar_t* suffix)
{
    return std::wstring(name) + suffix;
}

} // namespace

int64_t RegAccess::GetInt64Pair(HKEY root, const wchar_t* path, const wchar_t* name, int64_t def)
{
    if (!path || !name)
        return def;
    // Each half falls back on its own to the matching half of def, so with both values missing the
    // two halves join to def again.
    const int high = GetInt(root, path, SuffixedName(name, L"_H").c_str(), Int64High(def));
    return Int64FromHalves(high, GetInt(root, path, SuffixedName(name, L"_L").c_str(), Int64Low(def)));
}

int RegAccess::WriteInt64Pair(HKEY root, const wchar_t* path, const wchar_t* name, int64_t value)
{
    if (!path || !name)
        return 0;
    // The result of the high half is dropped: a return of 1 vouches for the low half alone.
    SetInt(root, path, SuffixedName(name, L"_H").c_str(), Int64High(value));
    return SetInt(root, path, SuffixedName(name, L"_L").c_str(), Int64Low(value));
}

int64_t RegAccess::GetInt64(HKEY root, const wchar_t* path, const wchar_t* name, int64_t def)
{
    // Reads the two REG_DWORD halves, not the "_I64_" text that WriteInt64 stores beside them.
    return GetInt64Pair(root, path, name, def);
}

int RegAccess::WriteInt64(HKEY root, const wchar_t* path, const wchar_t* name, int64_t value)
{
    if (!path || !name)
        return 0;
    // The text is an additional decimal form whose result is not looked at; the answer comes from
    // the pair written next.
    SetString(root, path, SuffixedName(name, L"_I64_").c_str(), Int64ToText(value, 10).c_str());
    return WriteInt64Pair(root, path, name, value);
}

double RegAccess::GetDouble(HKEY root, const wchar_t* path, const wchar_t* name, double def)
{
    if (!path || !name)
        return def;
    // The default travels as text, so a stored value and a fallback take the same way through the
    // parser. Twenty significant digits exceed the 17 that a double needs to come back unchanged.
    const std::wstring defText = FormatText(L"%.20g", def);
    return WinWcstod(GetString(root, path, SuffixedName(name, L"_Flt_").c_str(), defText.c_str()).c_str());
}

int RegAccess::WriteDouble(HKEY root, const wchar_t* path, const wchar_t* name, double value)
{
    if (!path || !name)
        return 0;
    return SetString(root, path, SuffixedName(name, L"_Flt_").c_str(), FormatText(L"%.20g", value).c_str());
}

CRect RegAccess::GetRect(HKEY root, const wchar_t* path, const wchar_t* name, const CRect& def)
{
    if (!path || !name)
        return def;
    // FormatRect and ParseRect must stay inverse to each other: a missing value hands the
    // formatted default to the parser, so a format changed on one side alone would alter defaults
    // as well as stored rectangles.
    return ParseRect(GetString(root, path, SuffixedName(name, L"_LTRB").c_str(), FormatRect(def).c_str()));
}

int RegAccess::WriteRect(HKEY root, const wchar_t* path, const wchar_t* name, const CRect& value)
{
    if (!path || !name)
        return 0;
    return SetString(root, path, SuffixedName(name, L"_LTRB").c_str(), FormatRect(value).c_str());
}

Vector3<double> RegAccess::GetPoint3(HKEY root, const wchar_t* path, const wchar_t* name, const Vector3<double>& def)
{
    if (!path || !name)
        return def;
    // The fallback relies on the same round trip as in GetRect, here through FormatPoint3 and
    // ParsePoint3.
    return ParsePoint3(GetString(root, path, SuffixedName(name, L"_P_3_").c_str(), FormatPoint3(def).c_str()));
}

CPoint RegAccess::GetPointXY(HKEY root, const wchar_t* path, const wchar_t* name, const CPoint& def)
{
    if (!path || !name)
        return def;
    // The suffix must match the one in WritePointXY, or the stored point would not be found and
    // the default would be returned without a sign to the caller.
    return ParsePointXY(GetString(root, path, SuffixedName(name, L"_L_XY").c_str(), FormatPointXY(def).c_str()));
}

int RegAccess::WritePoint3(HKEY root, const wchar_t* path, const wchar_t* name, const Vector3<double>& value)
{
    if (!path || !name)
        return 0;
    return SetString(root, path, SuffixedName(name, L"_P_3_").c_str(), FormatPoint3(value).c_str());
}

int RegAccess::WritePointXY(HKEY root, const wchar_t* path, const wchar_t* name, const CPoint& value)
{
    if (!path || !name)
        return 0;
    // An empty or missing key is no obstacle, as SetString creates the key; its 1 or 0 is passed
    // on.
    return SetString(root, path, SuffixedName(name, L"_L_XY").c_str(), FormatPointXY(value).c_str());
}
