// New 3D dimensions made from a layout: calculation, line and parallel
// dimensions of placed parts and the eight edges of the site box.
#include <array>

#include "blocklayout/BlockLay.h"
#include "blocklayout/Size3BL.h"
#include "blocklayout/Size3D.h"
#include "pattern/DaverErf.h"

namespace {

// The placed part i when i is in range, else null.
DaverErf* PartInRange(const BlockLay& layout, int i)
{
    return i >= 0 && i < layout.GetPartCount() ? layout.GetPart(i) : nullptr;
}

struct SiteEdge {
    int from;
    int to;
    std::array<int, 4> views; // external, plan, front, side
};

// Corners 0..3 of the drawing geometry are the bottom of the part box, 4..7
// its top: four bottom edges in the site's own views, then the four
// vertical edges, each seen from one side or the front.
const std::array<SiteEdge, 8> kSiteEdges{{
    {0, 1, {1, 1, 0, 0}},
    {1, 2, {1, 1, 0, 0}},
    {2, 3, {1, 1, 0, 0}},
    {3, 0, {1, 1, 0, 0}},
    {0, 4, {0, 0, 0, 1}},
    {1, 5, {0, 0, 1, 0}},
    {2, 6, {1, 0, 0, 1}},
    {3, 7, {1, 0, 1, 0}},
}};

// The order in which the made edges join the site group.
constexpr std::array<int, 8> kSiteFiling{0, 2, 3, 1, 4, 5, 6, 7};

} // namespace

int Size3BL::AddCalculation(BlockLay& layout, int i)
{
    DaverErf* part = PartInRange(layout, i);
    if (!part)
        return 0;
    const FenceBL fence = layout.GetFenceBL();
    auto d = std::make_unique<S3Expr>(fence.GetPartUnit(), part->GetPartUnit(), fence.GetSiteUnit());
    d->AttachToPart(*part, i);
    Refresh(layout, *d);
    return m_groups[kOnePart].Add(std::move(d));
}

int Size3BL::AddLineDimension(BlockLay& layout, int i, int e1, int e2)
{
    DaverErf* part = PartInRange(layout, i);
    if (!part)
        return 0;
    const FenceBL fence = layout.GetFenceBL();
    auto d = std::make_unique<S3Line>(fence.GetPartUnit(), part->GetPartUnit(), fence.GetSiteUnit());
    d->AttachPoints(*part, i, e1, e2);
    Refresh(layout, *d);
    return m_groups[kOnePart].Add(std::move(d));
}

int Size3BL::AddParallel(BlockLay& layout, int ia, int ea, int ib, int eb)
{
    DaverErf* a = PartInRange(layout, ia);
    DaverErf* b = PartInRange(layout, ib);
    if (!a || !b)
        return 0;
    const FenceBL fence = layout.GetFenceBL();
    const int second = a->GetPartUnit() == b->GetPartUnit() ? a->GetPartUnit() : fence.GetPartUnit();
    auto d = std::make_unique<S3Para>(fence.GetPartUnit(), second, fence.GetSiteUnit());
    if (ia == ib)
        d->AttachPoints(*a, ia, ea, eb);
    else
        d->AttachTwoParts(*a, ia, ea, *b, ib, eb);
    Refresh(layout, *d);
    return m_groups[ia == ib ? kOnePart : kSeveralParts].Add(std::move(d));
}

int Size3BL::ToggleSiteDimensions(BlockLay& layout)
{
    Size3A& site = m_groups[kSite];
    if (site.GetCount() > 0)
        return site.RemoveAll();
    const FenceBL fence = layout.GetFenceBL();
    std::array<std::unique_ptr<Size3D>, 8> made;
    for (size_t k = 0; k < kSiteEdges.size(); ++k) {
        const SiteEdge& edge = kSiteEdges[k];
        auto d = std::make_unique<S3Site>(fence.GetPartUnit(), fence.GetSiteUnit());
        d->SetViews(edge.views[0], edge.views[1], edge.views[2], edge.views[3]);
        d->SetRef1(-1, edge.from);
        d->SetRef2(-1, edge.to);
        Refresh(layout, *d);
        made[k] = std::move(d);
    }
    for (int k : kSiteFiling)
        site.Add(std::move(made[size_t(k)]));
    return 1;
}
