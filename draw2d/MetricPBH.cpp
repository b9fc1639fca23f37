/*
 * Copies and compares the pen, brush and hatch settings of a drawn element and turns hatch codes
 * into padded text. CopyOut in each class hands the object to the target's CopyFrom, so the list
 * of copied members stands in one place per class. MetricPBH has no values of its own and passes
 * the work to its three bases. A new member has to go into both CopyFrom and Equals of its class,
 * or copies lose it and comparisons overlook it.
 */
#include "draw2d/MetricPBH.h"

#include <iterator>

MetricP& MetricP::CopyOut(MetricP& out) const
{
    // Only pen values are written: when out is the pen part of a MetricPBH, its brush and hatch
    // stay as they were.
    out.CopyFrom(*this);
    return out;
}

bool MetricP::CopyFrom(const MetricP& other)
{
    m_style = other.m_style;
    m_width = other.m_width;
    m_color = other.m_color;
    m_unitWidth = other.m_unitWidth;
    m_unitLength = other.m_unitLength;
    return true;
}

bool MetricP::Equals(const MetricP& other) const
{
    // The doubles are compared without tolerance, so a width computed as 0.1 + 0.2 differs from
    // 0.3.
    return m_style == other.m_style && m_width == other.m_width && m_color == other.m_color &&
           m_unitWidth == other.m_unitWidth && m_unitLength == other.m_unitLength;
}

MetricB& MetricB::CopyOut(MetricB& out) const
{
    out.CopyFrom(*this);
    return out;
}

bool MetricB::CopyFrom(const MetricB& other)
{
    m_style = other.m_style;
    m_color = other.m_color;
    m_hatch = other.m_hatch;
    return true;
}

bool MetricB::Equals(const MetricB& other) const
{
    return m_style == other.m_style && m_color == other.m_color && m_hatch == other.m_hatch;
}

MetricH& MetricH::CopyOut(MetricH& out) const
{
    out.CopyFrom(*this);
    return out;
}

bool MetricH::CopyFrom(const MetricH& other)
{
    m_width = other.m_width;
    m_angle = other.m_angle;
    m_interval = other.m_interval;
    return true;
}

bool MetricH::Equals(const MetricH& other) const
{
    return m_width == other.m_width && m_angle == other.m_angle && m_interval == other.m_interval;
}

MetricPBH& MetricPBH::CopyOut(MetricPBH& out) const
{
    // Picks the overload for whole records, so brush and hatch go along with the pen.
    out.CopyFrom(*this);
    return out;
}

bool MetricPBH::CopyFromParts(const MetricP& pen, const MetricB& brush, const MetricH& hatch)
{
    // Each call names its base, since a plain CopyFrom here would mean the pen's or the whole
    // record's. The parts may come from three different records.
    MetricP::CopyFrom(pen);
    MetricB::CopyFrom(brush);
    MetricH::CopyFrom(hatch);
    return true;
}

// The same record is passed three times, and each parameter binds to its own base part.
bool MetricPBH::CopyFrom(const MetricPBH& other) { return CopyFromParts(other, other, other); }

bool MetricPBH::Equals(const MetricPBH& other) const
{
    return MetricP::Equals(other) && MetricB::Equals(other) && MetricH::Equals(other);
}

namespace {

struct HatchName {
    int code;
    const wchar_t* name;
    const wchar_t* picture;
};

// Searched from the top by code, so gaps and order do not matter, but of a code entered twice only
// the first name would show.
constexpr HatchName kHatchNames[] = {
    {0, L"HS_HORIZONTAL", L"- - - "},  {1, L"HS_VERTICAL", L"||||||"},   {2, L"HS_FDIAGONAL", L"\\\\\\"},
    {3, L"HS_BDIAGONAL", L"//////"},   {4, L"HS_CROSS", L"++++++"},      {5, L"HS_DIAGCROSS", L"xxxxxx"},
    {11, L"PBH::HS_Hollow", L""},      {12, L"PBH::HS_Solid", L""},      {16, L"PBH::HS_Para", L""},
    {17, L"PBH::HS_Cross", L""},       {18, L"PBH::HS_Net", L""},        {21, L"HS_SlDs", L""},
    {22, L"HS_Sl__", L""},             {23, L"HS_Ds__", L""},            {41, L"HS_SlSlSl__", L""},
    {42, L"HS_SlSl____", L""},         {43, L"HS_Sl______", L""},        {44, L"HS_SlSlDs__", L""},
    {45, L"HS_SlDsDs__", L""},         {46, L"HS_SlDs____", L""},        {47, L"HS_DsSlSl__", L""},
    {48, L"HS_DsSl____", L""},         {49, L"HS_Ds______", L""},        {50, L"HS_DsSlDs__", L""},
    {51, L"HS_DsDsDs__", L""},         {52, L"HS_DsDs____", L""},        {53, L"HS_SlDsSl__", L""},
    {81, L"HS_XCirc_2", L""},          {82, L"HS_XCirc_F", L""},         {83, L"HS_XCirc_B", L""},
    {84, L"HS_XCirc_H", L""},          {85, L"HS_XRectB", L""},          {86, L"HS_XRectH", L""},
    {87, L"HS_XDotB", L""},            {88, L"HS_XDotM", L""},           {89, L"HS_XDotS", L""},
    {105, L"HS_Circ__5", L""},         {107, L"HS_Circ__7", L""},        {110, L"HS_Circ_10", L""},
    {114, L"HS_Circ_14", L""},         {120, L"HS_Circ_20", L""},        {150, L"HS_Diag_10", L""},
    {152, L"HS_Diag_12", L""},         {155, L"HS_Diag_15", L""},        {157, L"HS_Diag_17", L""},
    {160, L"HS_Diag_20", L""},         {165, L"HS_Diag_25", L""},        {170, L"HS_Diag_30", L""},
};

// The longest name in the table, PBH::HS_Hollow, has exactly 14 characters, so the tabs follow at
// the same column.
constexpr size_t kHatchNameWidth = 14;

std::wstring Padded(const wchar_t* name)
{
    std::wstring text = name;
    // resize would cut a longer name, so it is called only for shorter ones.
    if (text.size() < kHatchNameWidth)
        text.resize(kHatchNameWidth, L' ');
    return text + L'\t';
}

} // namespace

// Code 4 gives HS_CROSS, six blanks, a tab and ++++++. Code 99 is not in the table and gives
// HS_....., six blanks, a tab and 99.
std::wstring HatchCodeName(int code)
{
    for (const HatchName& h : kHatchNames)
        if (h.code == code)
            return Padded(h.name) + h.picture;
    return Padded(L"HS_.....") + std::to_wstring(code);
}
