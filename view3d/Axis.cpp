/*
 * Keeps a small axis figure in step with a box: the setters store a value and rebuild the lines
 * and labels, so Draw only has to pick a pen and paint what is already there. Reset empties the
 * figure, which stays empty until the next setter or Build. Whether anything is painted is one
 * profile setting, shared by all Axis objects.
 */
#include "view3d/Axis.h"

#include <cmath>

#include "draw2d/Color16.h"
#include "geometry/BoxViewAngle.h"
#include "parts/Parts.h"
#include "platform/CDC.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

namespace {

Env& AxisEnv()
{
    static Env env(KAVO_ProfileName());
    return env;
}

} // namespace

int IsDrawAxis() { return AxisEnv().GetInt(L"Axis", L"DrawAxis", 1); }
int SetDrawAxis(int value) { return AxisEnv().WriteInt(L"Axis", L"DrawAxis", value); }
int ToggleDrawAxis() { return SetDrawAxis(!IsDrawAxis()); }

Axis::Axis() : m_figure(std::make_unique<Parts>())
{
    Reset();
}

Axis::~Axis() = default;

int Axis::Reset()
{
    m_size = 0.1;
    m_offset = P3(-0.02, -0.02, 0);
    m_box = Box3{};
    m_figure->RemoveAll();
    return 1;
}

int Axis::SetSize(double size)
{
    m_size = size;
    return Build();
}

int Axis::SetOffset(double x, double y, double z)
{
    m_offset = P3(x, y, z);
    return Build();
}

int Axis::SetBox(const Box3& box)
{
    m_box = box;
    return Build();
}

int Axis::Build()
{
    m_figure->RemoveAll();
    // With a box diagonal of 100 and the default size and offset, the lines start at (-2, -2, 0)
    // and the X line ends at (8, -2, 0), before the move to the box minimum.
    const double d = (m_box.max - m_box.min).Length();
    const P3 o = m_offset * d;
    const double l = m_size * d;
    const P3 ends[3] = {o + P3(l, 0, 0), o + P3(0, l, 0), o + P3(0, 0, l)};
    for (const P3& end : ends)
        m_figure->AddLine(o, end);
    m_figure->AddText(ends[0], L"X");
    m_figure->AddText(ends[1], L"Y");
    m_figure->AddText(ends[2], L"Z");
    m_figure->Move(m_box.min);
    return 1;
}

int Axis::Draw(CDC* dc, const EyeM& eye, const Map2D& map)
{
    if (!IsDrawAxis())
        return 0;
    CPen pen(PS_SOLID, 1, Color16ToRGB(6));
    CPen* previous = dc->SelectObject(&pen);
    m_figure->DrawDC(dc, eye, map, -1);
    // The old pen must go back before the local pen is destroyed, since a pen may not be deleted
    // while selected.
    dc->SelectObject(previous);
    return 1;
}

double V_eye::ViewAngleOfBox(const Box3& box) const
{
    // From the eye's real point: the position is relative to the centre.
    return BoxViewAngle(m_center, EyePoint(), box);
}
