/*
 * Builds display texts from vectors of two, three or four components and from lists of them. Each
 * text of a single vector turns its components into strings first and hands them to Joined, which
 * puts the separator between them. The list texts run a per-item function through ListText, which
 * ends each item with the item separator instead. P3::ToText goes its own way, with a printf-style
 * pattern that pads the components to a width.
 */
#include "geometry/PointText.h"

#include <initializer_list>

#include "platform/MsvcFormat.h"
#include "system/NumberText.h"

namespace {

// The separator goes before each part but the first, so {"1", "2", "3"} with "," gives "1,2,3" and
// a single part stands without one.
std::wstring Joined(std::initializer_list<std::wstring> parts, const std::wstring& sep)
{
    std::wstring out;
    bool first = true;
    for (const std::wstring& p : parts) {
        if (!first)
            out += sep;
        out += p;
        first = false;
    }
    return out;
}

// itemText is called once per item in list order. {1, 2, 3} with "," gives "1,2,3,", and an empty
// list gives an empty text.
template <typename V, typename F>
std::wstring ListText(const std::vector<V>& list, const std::wstring& itemSep, F itemText)
{
    std::wstring out;
    for (const V& v : list)
        out += itemText(v) + itemSep;
    return out;
}

} // namespace

std::wstring IntTextSep(const Vector2<int>& v, const std::wstring& sep)
{
    return Joined({IntToWStrDec(v.x), IntToWStrDec(v.y)}, sep);
}

std::wstring FloatTextSep(const Vector2<float>& v, const std::wstring& sep)
{
    return Joined({FloatToText(v.x), FloatToText(v.y)}, sep);
}

std::wstring DoubleTextSep(const Vector2<double>& v, const std::wstring& sep)
{
    return Joined({DoubleToText(v.x), DoubleToText(v.y)}, sep);
}

std::wstring Int3Text(const Vector3<int>& v, const std::wstring& sep)
{
    return Joined({IntToWStrDec(v.x), IntToWStrDec(v.y), IntToWStrDec(v.z)}, sep);
}

std::wstring Float3Text(const Vector3<float>& v, const std::wstring& sep)
{
    return Joined({FloatToText(v.x), FloatToText(v.y), FloatToText(v.z)}, sep);
}

std::wstring Double3Text(const Vector3<double>& v, const std::wstring& sep)
{
    return Joined({DoubleToText(v.x), DoubleToText(v.y), DoubleToText(v.z)}, sep);
}

std::wstring UShort4Text(const Vector4<unsigned short>& v, const std::wstring& sep)
{
    return Joined({IntToWStrDec(v.x), IntToWStrDec(v.y), IntToWStrDec(v.z), IntToWStrDec(v.w)}, sep);
}

std::wstring Double4Text(const Vector4<double>& v, const std::wstring& sep)
{
    return Joined({DoubleToText(v.x), DoubleToText(v.y), DoubleToText(v.z), DoubleToText(v.w)}, sep);
}

std::wstring Vector2ListText(const std::vector<Vector2<double>>& list, const std::wstring& sep,
                             const std::wstring& itemSep)
{
    // The lambda holds sep by reference, which is enough because ListText calls it only before
    // returning.
    return ListText(list, itemSep, [&](const auto& v) { return DoubleTextSep(v, sep); });
}

std::wstring Vector3ListText(const std::vector<Vector3<double>>& list, const std::wstring& sep,
                             const std::wstring& itemSep)
{
    return ListText(list, itemSep, [&](const auto& v) { return Double3Text(v, sep); });
}

std::wstring Double4ListText(const std::vector<Vector4<double>>& list, const std::wstring& sep,
                             const std::wstring& itemSep)
{
    return ListText(list, itemSep, [&](const auto& v) { return Double4Text(v, sep); });
}

std::wstring IntListText(const std::vector<int>& list, const std::wstring& sep)
{
    return ListText(list, sep, [](int v) { return IntToWStrDec(v); });
}

std::wstring FormatP3(const P3& p, const std::wstring& sep, int width, int precision)
{
    return Joined({DoubleToWStr(p.x, width, precision), DoubleToWStr(p.y, width, precision),
                   DoubleToWStr(p.z, width, precision)},
                  sep);
}

// Each %*s takes two arguments, the width and then the text, so width has to be repeated before
// every component. The width is a minimum: shorter texts are padded and longer ones are kept
// whole.
std::wstring P3::ToText(const P3& p, int width)
{
    return FormatText(L"(%*s,%*s,%*s)", width, DoubleToCStr(p.x, 15), width, DoubleToCStr(p.y, 15), width,
                      DoubleToCStr(p.z, 15));
}
