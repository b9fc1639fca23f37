// A part with its pen, brush and hatch and its name.
#include "parts/Parts1.h"
#include "parts/PartsTake.h"

// Keeps a part's pen, brush, hatch and name together and carries them through construction,
// assignment and handover. The pen accessors forward to the pen base, while SetColor changes pen
// and brush at once. Assignment copies the fields group by group, and TakeParts1 builds on it to
// pass a part on with its element lists moved.
Parts1::Parts1()
{
    MetricP::SetStyle(0);
    MetricP::SetWidth(0.3);
    MetricP::SetColor(0x7F7F7F);
    MetricP::SetUnitWidth(1.5);
    MetricP::SetUnitLength(1.5);
    MetricB::SetStyle(1);
    MetricB::SetColor(0xFFFFFF);
    MetricB::SetHatch(11);
    MetricH::SetWidth(0.2);
    MetricH::SetAngle(0);
    MetricH::SetInterval(2.5);
}

Parts1::Parts1(const Parts1& other) = default;

Parts1::Parts1(const Parts& parts, COLORREF color, int16_t penStyle, const wchar_t* name)
    : Parts(parts), m_name(name ? name : L"")
{
    MetricP::SetColor(color);
    MetricP::SetStyle(penStyle);
}

Parts1& Parts1::operator=(const Parts1& other)
{
    Parts::Copy(other);
    m_name = other.m_name;
    m_type = other.m_type;
    m_param = other.m_param;
    MetricPBH::CopyFrom(other);
    return *this;
}

Parts1::~Parts1() = default;

void TakeParts1(Parts1& to, Parts1& from)
{
    if (&to == &from)
        return;
    // The lists set aside, the part's own fields copied with the lists
    // emptied, then the lists moved in.
    Parts lists;
    // Must come before the assignment, which would otherwise copy the lists of from.
    lists.MoveFrom(from);
    to = from;
    to.MoveFrom(lists);
}

bool Parts1::SetName(const wchar_t* name)
{
    m_name = name ? name : L"";
    return true;
}

CString Parts1::GetName() const { return m_name; }
// The qualified call reaches the pen alone; a bare SetColor would find SetColor(int), which
// changes the brush too.
bool Parts1::SetPenColor(COLORREF color) { return MetricP::SetColor(color); }
COLORREF Parts1::GetPenColor() const { return MetricP::GetColor(); }
bool Parts1::SetPenStyle(int style) { return MetricP::SetStyle(style); }
int Parts1::GetPenStyle() const { return MetricP::GetStyle(); }

bool Parts1::SetColor(int color)
{
    MetricP::SetColor(COLORREF(color));
    MetricB::SetColor(COLORREF(color));
    // A default part's brush is hollow, so the colour alone would not fill.
    MetricB::SetStyle(0);
    return true;
}
