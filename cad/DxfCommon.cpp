// The DXF entity records: value texts, world coordinates, extents.
#include "cad/DxfCommon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "draw2d/Color16.h"
#include "system/ExactDecimal.h"

namespace {

// Plain comparisons with ASCII characters serve bytes and wide text alike and ask no locale; a
// character outside ASCII just does not match.
template <typename C> bool IsBlank(C c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

template <typename C> bool IsDigit(C c)
{
    return c >= '0' && c <= '9';
}

// Past white space and an optional sign; negative tells the sign.
template <typename C> size_t SkipLead(std::basic_string_view<C> text, bool& negative)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    negative = false;
    // Only one sign is taken, so in "+-5" the minus stands where a digit is due and both number
    // readers give 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    return i;
}

template <typename C> int IntOf(std::basic_string_view<C> text)
{
    bool negative = false;
    size_t i = SkipLead(text, negative);
    int64_t value = 0;
    // One more than the largest int, because the sign is applied after the digits: "-2147483648"
    // must reach 2147483648 before it is negated. Without the minus that value is clamped to
    // 2147483647 at the end.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    // Capping at every digit keeps value * 10 + 9 far inside 64 bits, however long the digit run
    // is.
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(kLimit, value * 10 + (text[i] - '0'));
    value = negative ? -value : value;
    return int(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Past the digits from i; their value is added to mantissa (wrapping past
// 19 digits, where it is not used).
template <typename C> size_t Digits(std::basic_string_view<C> text, size_t i, uint64_t& mantissa)
{
    for (; i < text.size() && IsDigit(text[i]); ++i)
        mantissa = mantissa * 10 + uint64_t(text[i] - '0');
    return i;
}

// std::from_chars over the matched span, which is ASCII: bytes are read in
// place, wide text narrows one unit per character.
bool FromChars(std::string_view span, double& value)
{
    // On an error value is left untouched, so the caller has to test the result. The end pointer
    // needs no check, as the span was cut to the number beforehand.
    const auto [end, error] = std::from_chars(span.data(), span.data() + span.size(), value);
    return error == std::errc();
}

bool FromChars(std::wstring_view span, double& value)
{
    std::string narrow(span.size(), '0');
    // Cutting each unit to a char loses nothing here: the span holds only digits, a point, an
    // exponent letter and its sign.
    std::transform(span.begin(), span.end(), narrow.begin(), [](wchar_t c) { return char(c); });
    return FromChars(std::string_view(narrow), value);
}

// The text is scanned first and converted after, so only a matched number reaches the conversion.
// "-12.50mm" gives mantissa 1250 with 2 fraction digits, hence 12.5, and the sign is put back
// last.
template <typename C> double RealOf(std::basic_string_view<C> text)
{
    bool negative = false;
    const size_t start = SkipLead(text, negative);
    uint64_t mantissa = 0;
    size_t i = Digits(text, start, mantissa);
    size_t mantissaDigits = i - start, fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        // The fraction goes on in the same mantissa; fractionDigits remembers where the point was.
        // ".5" counts one digit and is a number, and "5." is 5.
        const size_t fraction = Digits(text, i + 1, mantissa);
        fractionDigits = fraction - (i + 1);
        mantissaDigits += fractionDigits;
        i = fraction;
    }
    // Digits are counted rather than the mantissa tested, which tells "0" from a text without a
    // number such as "." or "nan".
    if (mantissaDigits == 0)
        return 0;
    bool exponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        uint64_t unused = 0;
        // The digits are read only to find their end. Without any, as in "3e+", i stays before the
        // letter and the text reads as 3.
        const size_t end = Digits(text, e, unused);
        exponent = end > e;
        if (exponent)
            i = end;
    }
    // The span for FromChars begins after the sign, since std::from_chars accepts no leading plus.
    double value = 0;
    // Up to 15 digits the quotient is exact (ExactDecimal).
    if (!exponent && mantissaDigits <= 15)
        value = ExactDecimal(mantissa, int(fractionDigits));
    else if (!FromChars(text.substr(start, i - start), value) || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

} // namespace

int DxfIntOf(std::wstring_view text)
{
    return IntOf(text);
}

int DxfIntOf(std::string_view text)
{
    return IntOf(text);
}

double DxfRealOf(std::wstring_view text)
{
    return RealOf(text);
}

double DxfRealOf(std::string_view text)
{
    return RealOf(text);
}

// ---- Run-time classes ----

const CRuntimeClass* DxfCommon::RuntimeClass() { return DxfRuntimeClass<DxfCommon>("DxfCommon", nullptr); }
// The base's record is fetched as an argument, so it is registered before the derived one,
// whichever class is asked for first. The base named here has to follow the C++ base class.
const CRuntimeClass* DxfPoint::RuntimeClass() { return DxfRuntimeClass<DxfPoint>("DxfPoint", DxfCommon::RuntimeClass()); }
const CRuntimeClass* DxfCircle::RuntimeClass() { return DxfRuntimeClass<DxfCircle>("DxfCircle", DxfPoint::RuntimeClass()); }
const CRuntimeClass* DxfArc::RuntimeClass() { return DxfRuntimeClass<DxfArc>("DxfArc", DxfCircle::RuntimeClass()); }
const CRuntimeClass* DxfVertex::RuntimeClass() { return DxfRuntimeClass<DxfVertex>("DxfVertex", DxfPoint::RuntimeClass()); }
const CRuntimeClass* DxfInsert::RuntimeClass() { return DxfRuntimeClass<DxfInsert>("DxfInsert", DxfPoint::RuntimeClass()); }
const CRuntimeClass* DxfLine::RuntimeClass() { return DxfRuntimeClass<DxfLine>("DxfLine", DxfCommon::RuntimeClass()); }
const CRuntimeClass* DxfSolid::RuntimeClass() { return DxfRuntimeClass<DxfSolid>("DxfSolid", DxfLine::RuntimeClass()); }
const CRuntimeClass* Dxf3dface::RuntimeClass() { return DxfRuntimeClass<Dxf3dface>("Dxf3dface", DxfSolid::RuntimeClass()); }
const CRuntimeClass* DxfText::RuntimeClass() { return DxfRuntimeClass<DxfText>("DxfText", DxfLine::RuntimeClass()); }
const CRuntimeClass* DxfSeqend::RuntimeClass() { return DxfRuntimeClass<DxfSeqend>("DxfSeqend", DxfCommon::RuntimeClass()); }
const CRuntimeClass* DxfEndblk::RuntimeClass() { return DxfRuntimeClass<DxfEndblk>("DxfEndblk", DxfCommon::RuntimeClass()); }
const CRuntimeClass* DxfPolyline::RuntimeClass() { return DxfRuntimeClass<DxfPolyline>("DxfPolyline", DxfCommon::RuntimeClass()); }

// ---- Common fields ----

void DxfCommon::CopyFrom(const DxfCommon& other)
{
    // A field added to DxfCommon has to be listed here too, or DxfPolyline::Assign and SetSeqend
    // will drop it.
    m_layer = other.m_layer;
    m_linetype = other.m_linetype;
    m_color = other.m_color;
    m_handle = other.m_handle;
    m_extrusion = other.m_extrusion;
    m_thickness = other.m_thickness;
}

COLORREF DxfCommon::GetColor() const
{
    // The cast keeps the low 16 bits: 256 stays 256, while 65537 becomes 1.
    return AciToRGB(int16_t(m_color));
}

P3 DxfCommon::ToWorld(double x, double y, double z) const
{
    const P3& n = m_extrusion;
    // The general path gives the same point for this extrusion, with a = (1, 0, 0) and b = (0, 1,
    // 0); the test only saves the work for the common case.
    if (n == P3(0, 0, 1))
        return {x, y, z};
    // The x axis is the Y axis crossed with n when n is close to the Z axis, else the Z axis
    // crossed with n. Near the Z axis the second product shrinks towards zero length and would
    // give no usable direction.
    const P3 a = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? P3(n.z, 0, -n.x) : P3(-n.y, n.x, 0)).Unit();
    // For n = (0, 0, -1), a is (-1, 0, 0) and b is (0, 1, 0), so (2, 3, 4) becomes (-2, 3, -4).
    const P3 b = n.Cross(a);
    return a * x + b * y + n * z;
}

// ---- Extents and the insert transform ----

bool DxfPoint::GetMinMax(P3& min, P3& max) const
{
    min = max = m_point;
    return true;
}

bool DxfLine::GetMinMax(P3& min, P3& max) const
{
    // Only the two stored points count; thickness and extrusion do not widen the box.
    min = {std::min(m_start.x, m_end.x), std::min(m_start.y, m_end.y), std::min(m_start.z, m_end.z)};
    max = {std::max(m_start.x, m_end.x), std::max(m_start.y, m_end.y), std::max(m_start.z, m_end.z)};
    return true;
}

bool Dxf3dface::GetMinMax(P3& min, P3& max) const
{
    // The qualified call starts the box with the first two corners; an unqualified one would call
    // this override again without end.
    DxfLine::GetMinMax(min, max);
    for (const P3& p : {m_third, m_fourth}) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    return true;
}

P3 DxfInsert::TransformPoint(const P3& p) const
{
    const double r = m_rotation * 3.141592653589793 / 180;
    // The cosine and sine of a zero angle (its sign kept) without the library.
    const double c = r == 0 ? 1 : std::cos(r), s = r == 0 ? r : std::sin(r);
    // The scales act on the axes after the turn: with rotation 90 and scales (1, 3, 1), (1, 0, 0)
    // turns to (0, 1, 0) and ends at (0, 3, 0) plus the insertion point.
    return {(p.x * c - p.y * s) * m_scale.x + m_point.x, (p.y * c + p.x * s) * m_scale.y + m_point.y,
            p.z * m_scale.z + m_point.z};
}

// ---- Polyline ----

void DxfPolyline::Assign(const DxfPolyline& other)
{
    // Without this test, assigning a polyline to itself would clear the vertices before they are
    // copied.
    if (this == &other)
        return;
    RemoveVertices();
    CopyFrom(other);
    m_elev = other.m_elev;
    m_follow = other.m_follow;
    m_flags = other.m_flags;
    m_mCount = other.m_mCount;
    m_nCount = other.m_nCount;
    m_vertexCount = other.m_vertexCount;
    m_vertices = other.m_vertices;
    m_seqend = other.m_seqend;
}

void DxfPolyline::RemoveVertices()
{
    m_vertices.clear();
    m_vertexCount = 0;
}

void DxfPolyline::AddVertex(const DxfVertex& vertex)
{
    m_vertices.push_back(vertex);
    // The count is taken from the list, so the two agree after every append.
    m_vertexCount = int(m_vertices.size());
}
