// The typed values of Profile: the suffixed and the plain stored forms.
#include "platform/CrtNumbers.h"
#include "platform/MsvcFormat.h"
#include "system/Profile.h"
#include "system/ValueText.h"

namespace {

// The suffixes are part of the stored format: changing one makes values already saved under it
// unreachable.
CString Suffixed(const wchar_t* key, const wchar_t* suffix)
{
    return CString(key) + suffix;
}

// Only the first blank-separated piece is converted, so "1.5 mm" gives 1.5.
double FirstDouble(const std::wstring& text)
{
    CStringArray tokens;
    SplitAtBlanks(text, tokens);
    return WinWcstod(tokens[0]);
}

} // namespace

// ---- plain forms ----------------------------------------------------------------

int64_t Profile::GetInt64Pair(const wchar_t* section, const wchar_t* key, int64_t def)
{
    if (!section || !key)
        return def;
    const uint64_t bits = static_cast<uint64_t>(def);
    // Each half has its own default, so if just one is stored, the other comes from def and the
    // result mixes the two.
    const int high = GetInt(section, Suffixed(key, L"_H"), static_cast<int>(static_cast<uint32_t>(bits >> 32)));
    const int low = GetInt(section, Suffixed(key, L"_L"), static_cast<int>(static_cast<uint32_t>(bits)));
    // The low half must pass through uint32_t: a stored -1 would otherwise be sign-extended and
    // set all the upper 32 bits too.
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32)
                                | static_cast<uint32_t>(low));
}

// 4294967298 is stored as 1 under "_H" and 2 under "_L"; -1 is stored as -1 under both. The result
// is that of the low half's write.
int Profile::WriteInt64Pair(const wchar_t* section, const wchar_t* key, int64_t value)
{
    if (!section || !key)
        return 0;
    const uint64_t bits = static_cast<uint64_t>(value);
    WriteInt(section, Suffixed(key, L"_H"), static_cast<int>(static_cast<uint32_t>(bits >> 32)));
    return WriteInt(section, Suffixed(key, L"_L"), static_cast<int>(static_cast<uint32_t>(bits)));
}

double Profile::GetDoubleText(const wchar_t* section, const wchar_t* key, double def)
{
    if (!section || !key)
        return def;
    // The default takes the same way through text as a stored value, so it is rounded as well:
    // 0.1234567 comes back as 0.123457.
    return FirstDouble(GetString(section, key, FormatText(L"%g", def).c_str()).Std());
}

int Profile::WriteDoubleText(const wchar_t* section, const wchar_t* key, double value)
{
    if (!section || !key)
        return 0;
    return WriteString(section, key, FormatText(L"%g", value).c_str());
}

CRect Profile::GetRectText(const wchar_t* section, const wchar_t* key, const CRect& def)
{
    if (!section || !key)
        return def;
    // The order is left, top, right, bottom. Nine is the least width, sign included: 12 becomes
    // "000000012" and -5 becomes "-00000005", while longer numbers are not cut.
    const std::wstring text = FormatText(L"%09d %09d %09d %09d", def.left, def.top, def.right, def.bottom);
    return ParseRectPlain(GetString(section, key, text.c_str()).Std());
}

int Profile::WriteRectText(const wchar_t* section, const wchar_t* key, const CRect& value)
{
    if (!section || !key)
        return 0;
    const std::wstring text = FormatText(L"%09d %09d %09d %09d", value.left, value.top, value.right, value.bottom);
    return WriteString(section, key, text.c_str());
}

Vector3<double> Profile::GetPoint3Text(const wchar_t* section, const wchar_t* key, const Vector3<double>& def)
{
    if (!section || !key)
        return def;
    // The default is rounded to six decimals here, so a coordinate of 0.0000001 goes in as
    // "0.000000".
    const std::wstring text = FormatText(L"%f %f %f", def.x, def.y, def.z);
    return ParsePoint3Plain(GetString(section, key, text.c_str()).Std());
}

int Profile::WritePoint3Text(const wchar_t* section, const wchar_t* key, const Vector3<double>& value)
{
    if (!section || !key)
        return 0;
    return WriteString(section, key, FormatText(L"%f %f %f", value.x, value.y, value.z).c_str());
}

CPoint Profile::GetPointXYText(const wchar_t* section, const wchar_t* key, const CPoint& def)
{
    if (!section || !key)
        return def;
    const std::wstring text = FormatText(L"%09d %09d", def.x, def.y);
    return ParsePointXYPlain(GetString(section, key, text.c_str()).Std());
}

int Profile::WritePointXYText(const wchar_t* section, const wchar_t* key, const CPoint& value)
{
    if (!section || !key)
        return 0;
    return WriteString(section, key, FormatText(L"%09d %09d", value.x, value.y).c_str());
}

// ---- typed values: both forms written ---------------------------------------------

int64_t Profile::GetInt64(const wchar_t* section, const wchar_t* key, int64_t def)
{
    return GetInt64Pair(section, key, def);
}

int Profile::WriteInt64(const wchar_t* section, const wchar_t* key, int64_t value)
{
    if (!section || !key)
        return 0;
    WriteString(section, Suffixed(key, L"_I64_"), Int64ToText(value, 10).c_str());
    return WriteInt64Pair(section, key, value);
}

double Profile::GetDouble(const wchar_t* section, const wchar_t* key, double def)
{
    if (!section || !key)
        return def;
    // The plain "%g" form keeps six digits only: the exact form wins when stored.
    CString exact;
    // Asking for presence, rather than passing a default, is what lets a missing exact form fall
    // through to the plain one. When both are stored, a change made to the plain text alone has no
    // effect.
    if (GetStringIfPresent(section, Suffixed(key, L"_Flt_"), exact))
        return WinWcstod(Unquote(exact.Std()).c_str());
    return GetDoubleText(section, key, def);
}

int Profile::WriteDouble(const wchar_t* section, const wchar_t* key, double value)
{
    if (!section || !key)
        return 0;
    // 17 significant digits are enough to get the same double back, so 20 lose nothing. The exact
    // form has to be renewed together with the plain one: WriteDoubleText alone would leave an
    // older exact value that GetDouble still prefers.
    WriteString(section, Suffixed(key, L"_Flt_"), FormatText(L"%.20g", value).c_str());
    return WriteDoubleText(section, key, value);
}

// The plain text holds whole numbers without loss, so the "_LTRB" form is written but not read
// here.
CRect Profile::GetRect(const wchar_t* section, const wchar_t* key, const CRect& def)
{
    return GetRectText(section, key, def);
}

int Profile::WriteRect(const wchar_t* section, const wchar_t* key, const CRect& value)
{
    if (!section || !key)
        return 0;
    WriteString(section, Suffixed(key, L"_LTRB"), FormatRect(value).c_str());
    return WriteRectText(section, key, value);
}

Vector3<double> Profile::GetPoint3(const wchar_t* section, const wchar_t* key, const Vector3<double>& def)
{
    if (!section || !key)
        return def;
    // "%f" drops everything below a millionth: the exact form wins when stored.
    CString exact;
    // The exact and the plain form have separate parsers, so text written by FormatPoint3 must go
    // to ParsePoint3 and not to ParsePoint3Plain.
    if (GetStringIfPresent(section, Suffixed(key, L"_P_3_"), exact))
        return ParsePoint3(exact.Std());
    return GetPoint3Text(section, key, def);
}

CPoint Profile::GetPointXY(const wchar_t* section, const wchar_t* key, const CPoint& def)
{
    return GetPointXYText(section, key, def);
}

int Profile::WritePoint3(const wchar_t* section, const wchar_t* key, const Vector3<double>& value)
{
    if (!section || !key)
        return 0;
    // As with doubles, both forms must change together, because GetPoint3 takes this one whenever
    // it is present.
    WriteString(section, Suffixed(key, L"_P_3_"), FormatPoint3(value).c_str());
    return WritePoint3Text(section, key, value);
}

// GetPointXY reads back the plain form, so the returned result is that of the write that matters
// to it; the result of the "_L_XY" write is dropped.
int Profile::WritePointXY(const wchar_t* section, const wchar_t* key, const CPoint& value)
{
    if (!section || !key)
        return 0;
    WriteString(section, Suffixed(key, L"_L_XY"), FormatPointXY(value).c_str());
    return WritePointXYText(section, key, value);
}
