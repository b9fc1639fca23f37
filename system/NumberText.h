// Numbers as text and back: integers in any radix from 2 to 36 (lower-case
// digits; a radix outside is clamped), doubles in the notations the file
// writers use, byte sizes, number lists and length-unit names. The wide set
// works on std::wstring, the framework set on CString. Nothing here keeps
// state or throws; a malformed number reads as 0 or as its readable front.
#pragma once

#include <array>
#include <cstdint>
#include <ios>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

template <typename T> struct Vector2;
template <typename T> struct Vector3;

// Integers, framework set. LongToStringBase writes a negative value with "-"
// in radix 10 and as its unsigned 32 bits in any other radix.
CString LongToStringBase(LONG value, int radix);
CString IntToCStr(int value);
CString LongToCStr(LONG value);
CString UlongToStringBase(ULONG value, int radix);
CString UlongToString(ULONG value);
CString IntToCStrR(int value, int radix);
CString Int64ToDecString(int64_t value);
// Right-aligned in a field of the width, filled with "0", or with blanks when
// the radix is 10 and the text has a "-"; never cut.
CString IntToCStrPad(int value, int radix, int width);
// Display text of a byte count: "%6.2f P/T/G/M/K" above each unit,
// otherwise "%6d  " of the low 32 bits.
CString ByteSizeTextCS(int64_t count);

// Integers, wide set. With the negative flag: "-" and the digits of the
// negated value; without: the digits of the value as unsigned.
std::wstring FormatRadix(int32_t value, int radix, bool negative);
std::wstring FormatRadixU(int32_t value, int radix);
// The flag set exactly when the radix is 10 and the value negative.
std::wstring FormatRadixS(int32_t value, int radix);
std::wstring FormatRadix64Sign(int64_t value, int radix, bool negative);
std::wstring FormatRadix64U(int64_t value, int radix);
std::wstring FormatRadix64(int64_t value, int radix);
std::wstring UCharToWStr(unsigned char value, int radix = 10);
std::wstring UShortToWStr(unsigned short value, int radix = 10);
std::wstring UIntToWStr(unsigned value, int radix = 10);
std::wstring ShortToWStr(short value, int radix = 10);
std::wstring IntToWStr(int value, int radix = 10);
// 64-bit digits of the sign-extended value: -1 in radix 16 has sixteen "f".
std::wstring LongToWStr(LONG value, int radix = 10);
std::wstring IntToWStrDec(int value);
std::wstring LongToWStrDec(LONG value);
// FormatRadixU filled on the left with "0" up to the width; never cut.
std::wstring IntToWStrPad0(int value, int radix, int width);

// Doubles. DoubleToCStr: magnitudes below 1 (not zero) in fixed notation with
// precision decimals, trailing zeros dropped (the point stays); others as
// "%g" with precision significant digits. -0.0 gives "-0".
CString DoubleToCStr(double value, int precision);
CString DoubleToCStr20g(double value);
// A wide stream with the width and precision; flags other than 0 replace
// the stream's, a value beyond +-1e50 is then written in scientific form.
std::wstring DoubleToWStrFmt(double value, int width, int precision, std::ios_base::fmtflags flags);
std::wstring DoubleToWStrFixed(double value, int width, int precision);
// Trailing zeros and a bare point of a fixed decimal text become the fill;
// a NUL fill drops them. Texts with an exponent or no point, and a fill of
// "0", come back unchanged.
std::wstring TrimZeros(const std::wstring& text, wchar_t fill);
std::wstring DoubleToWStr(double value, int width = 0, int precision = 6);
std::wstring DoubleToWStrFill(double value, wchar_t fill, int width, int precision);
std::wstring FloatToText(float value);
std::wstring DoubleToText(double value);

// Parsing with the C run time's rules at Windows widths (32-bit long,
// clamped), the decimal point always '.'.
double ToDouble(const wchar_t* text);
int ToInt(const std::wstring& text);
int ToIntSz(const wchar_t* text);
unsigned ToUInt(const std::wstring& text, int base);

// Number lists: the text split with SplitTokens at the delimiter characters
// (quote rule, empty tokens dropped), each token read with ToDouble or ToInt,
// so a token that is not a number gives 0. A short list gives zeros; an
// incomplete last group is dropped.
Vector2<double> ToDouble2(const std::wstring& text, const std::wstring& delimiters);
Vector3<double> ToDouble3(const std::wstring& text, const std::wstring& delimiters);
std::array<int, 3> ToInt3(const std::wstring& text, const std::wstring& delimiters);
std::vector<double> ToDoubleArray(const std::wstring& text, const std::wstring& delimiters);
std::vector<int> ToIntArray(const std::wstring& text, const std::wstring& delimiters);
std::vector<Vector2<double>> ToDouble2Array(const std::wstring& text, const std::wstring& delimiters);
std::vector<Vector3<double>> ToDouble3Array(const std::wstring& text, const std::wstring& delimiters);

// Length-unit names: 0 "Ｍ", 1 "尺", 2 "mm", 3 "cm", 4 "寸", 5 "分",
// 0x7FFF "未", any other code "？".
std::wstring UnitName(int unit);
CString UnitNameCS(int unit);
