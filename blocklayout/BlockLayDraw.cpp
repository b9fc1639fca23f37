// The layout's own drawing geometry, the site, the axis cross and the GDI
// drawing of the whole layout.
#include "blocklayout/BlockLay.h"

#include "blocklayout/BlockLayer.h"
#include "draw2d/Color16.h"
#include "draw2d/TempObjects.h"
#include "platform/CDC.h"
#include "system/EnvKAVO.h"
#include "system/Message.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"

namespace {

const wchar_t* const kSection = L"BlockLay\\2006_08_16";

bool HasSize(const Box3& box)
{
    return box.max.x != box.min.x || box.max.y != box.min.y || box.max.z != box.min.z;
}

P3 Corner(const Box3& b, int i)
{
    const bool x1 = i == 1 || i == 2 || i == 5 || i == 6;
    const bool y1 = i == 2 || i == 3 || i == 6 || i == 7;
    return {x1 ? b.max.x : b.min.x, y1 ? b.max.y : b.min.y, i >= 4 ? b.max.z : b.min.z};
}

// The site: its ground face, its corners as point elements 0..7 and its
// ground edges.
void AddSite(Parts& g, const Box3& b)
{
    g.AddQuad(Corner(b, 0), Corner(b, 1), Corner(b, 2), Corner(b, 3));
    for (int i = 0; i < 8; ++i)
        g.AddPoint(Corner(b, i));
    // The ground face is filled in the brush's own colour, not shaded.
    g.m_draw[Parts::kDrawShade] = 0;
    for (int i = 0; i < 4; ++i)
        g.AddLine(Corner(b, i), Corner(b, (i + 1) % 4));
}

// No site: the origin as the only point element, and the extent's lines
// when "DrawExtent" asks for them.
void AddExtentLines(Parts& g, const Box3& b)
{
    g.AddPoint(P3{});
    if (!Profile(L"").GetInt(kSection, L"DrawExtent", 1))
        return;
    g.AddLine(Corner(b, 0), Corner(b, 1));
    g.AddLine(Corner(b, 0), Corner(b, 3));
    g.AddLine(P3{}, P3{b.max.x, 0, 0});
    g.AddLine(P3{}, P3{0, b.max.y, 0});
    g.AddLine(P3{}, P3{0, 0, b.max.z});
}

// Plotters and raster printers get no filled faces.
bool FillsFaces(const CDC* dc)
{
    if (!dc->GetSafeHdc())
        return true;
    const int technology = dc->GetDeviceCaps(TECHNOLOGY);
    return technology != DT_PLOTTER && technology != DT_RASPRINTER;
}

// Palette colour 7 halved (a dark stand-in for black), complemented.
COLORREF SiteFillColour()
{
    const COLORREF c = Color32ToRGB(7);
    BYTE r = BYTE(GetRValue(c) / 2);
    BYTE g = BYTE(GetGValue(c) / 2);
    BYTE b = BYTE(GetBValue(c) / 2);
    if (r == 0 && g == 0 && b == 0) {
        r = 40;
        g = 20;
        b = 0;
    }
    return RGB(255 - r, 255 - g, 255 - b);
}

bool AllJoinNumbersSet(const DaverErf& p)
{
    return p.GetPlace1Vertex() >= 0 && p.GetPlace2Vertex() >= 0 && p.GetPart1Vertex() >= 0 &&
           p.GetPart2Vertex() >= 0;
}

} // namespace

int BlockLay::MakeSiteGeometry()
{
    const Box3 partBox = m_fence.GetPartBox();
    Parts geometry;
    if (HasSize(partBox))
        AddSite(geometry, partBox);
    else
        AddExtentLines(geometry, GetExtent());
    m_siteParts = geometry;
    return 1;
}

int BlockLay::DrawSite(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers)
{
    MakeSiteGeometry();
    m_siteParts.m_draw[Parts::kDrawPoints] = layers.IsOn(kLayerSvtx) ? 1 : 0;
    m_siteParts.m_draw[Parts::kDrawFaces] = FillsFaces(dc) ? 1 : 0;
    TempBrush brush(dc, MakeLogBrush(BS_SOLID, SiteFillColour()));
    m_siteParts.DrawDC(dc, eye, map, -1);
    return 1;
}

int BlockLay::IsAxisDrawn() const { return EnvKAVO_GetInt(kSection, L"DrawAxis", 0); }

int BlockLay::SetAxisDrawn(int value)
{
    return EnvKAVO(KAVO_ProfileName()).WriteInt(kSection, L"DrawAxis", value);
}

int BlockLay::DrawAxis(CDC* dc, const EyeM& eye, const Map2D& map)
{
    if (!IsAxisDrawn())
        return 0;
    MakeSiteGeometry();
    const Box3 box = m_siteParts.GetExtent();
    const double d = (box.max - box.min).Length();
    const double e = d / 10;
    const double f = -(d / 50);
    const P3 o{f, f, 0};
    const P3 ends[3] = {{e + f, f, 0}, {f, e + f, 0}, {f, f, e}};
    const wchar_t* const labels[3] = {L"X", L"Y", L"Z"};
    Parts cross;
    for (int i = 0; i < 3; ++i) {
        cross.AddLine(o, ends[i]);
        cross.AddText(ends[i], labels[i]);
    }
    cross.AddLine(P3{}, P3{box.max.x, 0, 0});
    TempPen pen(dc, MakeLogPen(PS_SOLID, 1, Color32ToRGB(ColorCodeToColor32(6))));
    cross.DrawDC(dc, eye, map, -1);
    return 1;
}

int BlockLay::Draw(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers)
{
    DrawSite(dc, eye, map, layers);
    if (IsDisplayDataStale())
        MakeDisplayData();
    const int names = layers.IsOn(kLayerName) ? 1 : 0;
    const int joints = layers.IsOn(kLayerMeji) ? 1 : 0;
    const int points = layers.IsOn(kLayerSvtx) ? 1 : 0;
    const int link = Profile(L"").GetInt(kSection, L"Link", 0);
    if (EnvKAVO_GetInt(kSection, L"FreeDeleted", 1))
        CheckPatUnit();

    const int n = GetPartCount();
    Message progress;
    progress.SetTextRange(L"表示データ生成中．．．", n, RGB(0, 128, 0));
    for (int i = 0; i < n; ++i) {
        progress.Step();
        DaverErf* p = GetPart(i);
        if (!p)
            continue;
        const int colour = p->GetColor();
        // A linked copy shows no name of its own while its source is there.
        const int ownName = p->InCompound() && FindCompositeHead(p->GetCompoundNo()) ? 0 : names;
        if (layers.IsOnColor(colour)) {
            p->DrawDC(dc, eye, map, ownName, joints, points, link, colour);
            continue;
        }
        // A hidden part still shows, in a colour outside the palette, while
        // its joins are incomplete.
        if (link == 0 || AllJoinNumbersSet(*p))
            continue;
        p->DrawDC(dc, eye, map, names, joints, points, link, 0xFFFF);
    }
    m_size3.Draw(dc, eye, map, layers);
    DrawLinks(dc, eye, map, layers);
    if (points)
        m_verts.DrawDC(dc, eye, map);
    return 1;
}

int BlockLay::DrawFit(CDC* dc, const RECT& rect)
{
    const Box3 box = GetExtent();
    EyeV aimed = GetEye(0);
    aimed.m_center = (box.min + box.max) * 0.5;
    EyeM eye = EyeM::EyeM_Copy(aimed);
    Box2 extent{};
    eye.ProjectBox(box.min, box.max, extent);
    Map2D map;
    map.SetRects(rect, extent);
    BlockLyL layers;
    return Draw(dc, eye, map, layers);
}
