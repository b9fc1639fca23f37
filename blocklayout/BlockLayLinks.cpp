// The link drawing of a layout: join routes, symmetry groups and the marks
// at incomplete joins.
#include <unordered_map>
#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/BlockLayer.h"
#include "blocklayout/LayoutLinks.h"
#include "draw2d/Layer.h"
#include "draw2d/TempObjects.h"
#include "platform/CDC.h"

namespace {

// Turns the placement references between parts into lines and marks and draws them one layer at a
// time. DrawLinks hands a point lookup to MakeLinkRoutes, where each join of a valid, shown part
// is put into one of three route sets and drawn as a path to the part's box centre. Symmetry lines
// and error marks are made apart, when their layer is on. Centres are taken before routes are
// sorted, because a part joined to itself needs its layer 0 built by then.
bool IsValid(const DaverErf* p) { return p && p->HasColorAndSizes(); }

P3 Centre(DaverErf& p)
{
    const Box3 box = p.GetExtent();
    return (box.min + box.max) * 0.5;
}

// The centres of the valid parts' boxes, each taken once (others unset).
std::vector<P3> ValidCentres(const BlockLay& layout)
{
    // One slot for every part index, so a caller tests IsValid before it reads a slot.
    std::vector<P3> centres(size_t(layout.GetPartCount()));
    for (int i = 0; i < layout.GetPartCount(); ++i)
        if (DaverErf* p = layout.GetPart(i); IsValid(p))
            centres[size_t(i)] = Centre(*p);
    return centres;
}

bool IsShown(DaverErf& p, Layer& layers) { return layers.IsOnColor(p.GetColor()) != 0; }

// One join of a placed part: the part it is placed on and where.
struct Join {
    int part;
    int vertex;
    P3 position;
};

// The geometry the route of the join goes into, decided rule after rule;
// a part joined to itself also puts its whole geometry there.
Parts& RouteTarget(DaverErf& p, DaverErf* target, const Join& join, LinkRoutes& routes,
                   const LayoutPointLookup& point)
{
    // A later rule overrides an earlier one, so the order counts: error to begin with, then
    // normal, then compo, and error again for a part joined to itself.
    Parts* into = &routes.error;
    P3 at;
    // The join is normal when its vertex is found and still lies within 1e-7 of the stored place
    // point. A negative part is not refused here: FindPointPos takes it as the site geometry.
    if (join.vertex >= 0 && point(join.part, join.vertex, at) && at.IsNear(join.position, 1e-7))
        into = &routes.normal;
    if (p.HasCompoundId() && target && target->InCompound() && target->GetCompoundNo() == p.GetCompoundId())
        into = &routes.compo;
    // For a part in a compound an own target keeps the choice made so far. A null target is not
    // own, so a join to the site goes to compo.
    if (p.InCompound()) {
        const int link = p.GetCompoundNo();
        // A copy joined to its own source or to a fellow copy is no link line.
        const bool own = target && (target->GetCompoundId() == link || target->GetCompoundNo() == link);
        if (!own)
            into = &routes.compo;
    }
    if (target == &p) {
        into = &routes.error;
        // Layer 0 is built: the centre of the box was taken from it.
        routes.error += p.GetDrawnLayer(0);
    }
    return *into;
}

void AddRoute(Parts& into, const P3& from, const P3& c)
{
    // The path runs along the axes, x first, then y, then z: from (0,0,0) to c (3,4,5) it bends at
    // (3,0,0) and (3,4,0).
    const P3 a{c.x, from.y, from.z};
    const P3 b{c.x, c.y, from.z};
    into.AddLine(from, a);
    into.AddLine(a, b);
    into.AddLine(b, c);
}

void DrawInLayerColour(CDC* dc, const EyeM& eye, const Map2D& map, Parts& lines, Layer& layers,
                       const wchar_t* layer)
{
    // The text colour stays changed on return; DrawLinks puts the old one back after the last
    // layer.
    const COLORREF colour = COLORREF(layers.GetRGB(layer));
    dc->SetTextColor(colour);
    TempPen pen(dc, MakeLogPen(PS_SOLID, 2, colour));
    lines.DrawDC(dc, eye, map, -1);
}

Parts1 MarkPart(const P3& join, const P3* centre, COLORREF pen, COLORREF brush)
{
    Parts geometry;
    geometry.AddPoint(join);
    // A null centre leaves the mark as a bare point without a line.
    if (centre)
        geometry.AddLine(join, *centre);
    Parts1 mark(geometry, pen, PS_SOLID, L"");
    mark.MetricP::SetWidth(0.6);
    mark.MetricB::SetStyle(0);
    mark.MetricB::SetColor(brush);
    mark.m_draw[Parts::kDrawPoints] = 1;
    return mark;
}

} // namespace

LinkRoutes MakeLinkRoutes(const BlockLay& layout, Layer& layers, const LayoutPointLookup& point)
{
    LinkRoutes routes;
    const std::vector<P3> centres = ValidCentres(layout);
    for (int i = 0; i < layout.GetPartCount(); ++i) {
        DaverErf* p = layout.GetPart(i);
        if (!IsValid(p) || !IsShown(*p, layers))
            continue;
        const P3& c = centres[size_t(i)];
        const Join joins[2] = {{p->GetPlace1Part(), p->GetPlace1Vertex(), p->GetPlacePoint1()},
                               {p->GetPlace2Part(), p->GetPlace2Vertex(), p->GetPlacePoint2()}};
        DaverErf* targets[2];
        Parts* into[2];
        for (int k = 0; k < 2; ++k) {
            targets[k] = layout.GetPart(joins[k].part);
            into[k] = &RouteTarget(*p, targets[k], joins[k], routes, point);
        }
        // A hidden target gets its name at its centre, in the set its line goes into. It may be
        // invalid and have no centre stored, so Centre is called afresh.
        for (int k = 0; k < 2; ++k)
            if (targets[k] && !IsShown(*targets[k], layers))
                into[k]->AddText0(Centre(*targets[k]), targets[k]->GetName());
        for (int k = 0; k < 2; ++k) {
            // The path starts at the centre of a valid target, otherwise at the stored place
            // point, as for a join to the site.
            const P3 from = IsValid(targets[k]) ? centres[size_t(joins[k].part)] : joins[k].position;
            AddRoute(*into[k], from, c);
        }
    }
    return routes;
}

Parts MakeSymmetryLines(const BlockLay& layout, Layer& layers)
{
    const std::vector<P3> centres = ValidCentres(layout);
    // Every valid part by its group, in part order.
    std::unordered_map<int, std::vector<int>> groups;
    // A negative symmetry id means no group. Hidden parts are entered too, so a shown part still
    // has lines to them.
    for (int i = 0; i < layout.GetPartCount(); ++i)
        if (const DaverErf* p = layout.GetPart(i); IsValid(p) && p->GetSymmetryId() >= 0)
            groups[p->GetSymmetryId()].push_back(i);
    Parts lines;
    for (int i = 0; i < layout.GetPartCount(); ++i) {
        DaverErf* p = layout.GetPart(i);
        if (!IsValid(p) || !IsShown(*p, layers) || p->GetSymmetryId() < 0)
            continue;
        // The members include the part itself. A group of 2, 5 and 7, all shown, gives nine lines,
        // three of them of no length; with 7 hidden it gives six.
        for (int member : groups[p->GetSymmetryId()])
            lines.AddLine(centres[size_t(i)], centres[size_t(member)]);
    }
    return lines;
}

PartsA MakeLinkErrorMarks(const BlockLay& layout)
{
    PartsA marks;
    for (int i = 0; i < layout.GetPartCount(); ++i) {
        DaverErf* p = layout.GetPart(i);
        if (!IsValid(p))
            continue;
        // A part's own unset vertex goes before an unset target vertex: if both are missing, only
        // the marks with a line to the centre are made. Hidden parts are marked as well, since
        // colour is not tested here.
        const bool ownUnset = p->GetPart1Vertex() < 0 || p->GetPart2Vertex() < 0;
        const bool targetUnset = p->GetPlace1Vertex() < 0 || p->GetPlace2Vertex() < 0;
        if (!ownUnset && !targetUnset)
            continue;
        const P3 c = Centre(*p);
        const P3 j1 = p->GetPlacePoint1();
        const P3 j2 = p->GetPlacePoint2();
        if (ownUnset) {
            marks.Add(MarkPart(j2, &c, RGB(160, 64, 64), RGB(0, 127, 0)));
            marks.Add(MarkPart(j1, &c, RGB(160, 64, 64), RGB(127, 0, 0)));
        } else {
            marks.Add(MarkPart(j2, nullptr, RGB(128, 128, 128), RGB(255, 255, 0)));
            marks.Add(MarkPart(j1, nullptr, RGB(128, 128, 128), RGB(255, 0, 0)));
        }
    }
    return marks;
}

int BlockLay::DrawLinks(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers)
{
    if (!dc || !dc->GetSafeHdc())
        return 0;
    const COLORREF oldText = dc->GetTextColor();
    const bool normal = layers.IsOn(kLayerLinkNormal) != 0;
    const bool error = layers.IsOn(kLayerLinkError) != 0;
    const bool compo = layers.IsOn(kLayerLinkCompo) != 0;
    const bool symmet = layers.IsOn(kLayerLinkSymmet) != 0;
    if (normal || error || compo) {
        // One pass sorts the joins for all three layers, so the routes are built once even if only
        // one of the layers is on.
        LinkRoutes routes = MakeLinkRoutes(
            *this, layers, [this](int part, int vertex, P3& out) { return FindPointPos(part, vertex, out); });
        if (normal)
            DrawInLayerColour(dc, eye, map, routes.normal, layers, kLayerLinkNormal);
        if (error)
            DrawInLayerColour(dc, eye, map, routes.error, layers, kLayerLinkError);
        if (compo)
            DrawInLayerColour(dc, eye, map, routes.compo, layers, kLayerLinkCompo);
    }
    if (symmet) {
        Parts lines = MakeSymmetryLines(*this, layers);
        DrawInLayerColour(dc, eye, map, lines, layers, kLayerLinkSymmet);
    }
    dc->SetTextColor(oldText);
    // The marks come last and so lie over the lines; they bring their own pen and brush colours.
    if (error)
        MakeLinkErrorMarks(*this).MakeDisplayData(dc, eye, map);
    return 1;
}
