// Texts of points and point lists: ints in decimal, floats with FloatToText
// (7 decimals), doubles with DoubleToText (15 decimals), trailing zeros
// dropped. The list texts put the item separator after every item, the last
// one included.
#pragma once

#include <string>
#include <vector>

#include "system/P3.h"

std::wstring IntTextSep(const Vector2<int>& v, const std::wstring& sep);
std::wstring FloatTextSep(const Vector2<float>& v, const std::wstring& sep);
std::wstring DoubleTextSep(const Vector2<double>& v, const std::wstring& sep);
std::wstring Int3Text(const Vector3<int>& v, const std::wstring& sep);
std::wstring Float3Text(const Vector3<float>& v, const std::wstring& sep);
std::wstring Double3Text(const Vector3<double>& v, const std::wstring& sep);
std::wstring UShort4Text(const Vector4<unsigned short>& v, const std::wstring& sep);
std::wstring Double4Text(const Vector4<double>& v, const std::wstring& sep);

std::wstring Vector2ListText(const std::vector<Vector2<double>>& list, const std::wstring& sep,
                             const std::wstring& itemSep);
std::wstring Vector3ListText(const std::vector<Vector3<double>>& list, const std::wstring& sep,
                             const std::wstring& itemSep);
std::wstring Double4ListText(const std::vector<Vector4<double>>& list, const std::wstring& sep,
                             const std::wstring& itemSep);
// Every value followed by sep.
std::wstring IntListText(const std::vector<int>& list, const std::wstring& sep);

// x sep y sep z, each through DoubleToWStr with width and precision.
std::wstring FormatP3(const P3& p, const std::wstring& sep, int width, int precision);
