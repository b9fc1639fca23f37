// Point positions of placed parts and the totals over them.
#include <algorithm>

#include "blocklayout/BlockLay.h"

namespace {

// Looks up points of placed parts by part and point index and sums cut counts and volumes over the
// valid parts. Both lookups read a part's layer 0 through PlacedGeometry, which builds it on
// demand, and take a negative part index as the site geometry.
const P3 kMissingPart{-100, -100, -100};

bool Listed(const std::vector<int>* list, int i)
{
    // A null or empty list selects every part.
    return !list || list->empty() || std::find(list->begin(), list->end(), i) != list->end();
}

} // namespace

const Parts& BlockLay::PlacedGeometry(DaverErf& part)
{
    // GetExtent is called for its side effect of building layer 0; its result is not needed.
    if (part.GetDrawnLayer(0).GetVertexCount() == 0)
        part.GetExtent();
    return part.GetDrawnLayer(0);
}

P3 BlockLay::GetPointPos(int i, int k) const
{
    // An index past the end gives (-100,-100,-100), while a null entry within the range gives a
    // default P3.
    if (i >= GetPartCount())
        return kMissingPart;
    if (i < 0)
        return m_siteParts.GetPointPos(k);
    DaverErf* part = GetPart(i);
    return part ? PlacedGeometry(*part).GetPointPos(k) : P3();
}

bool BlockLay::FindPointPos(int i, int k, P3& out) const
{
    // Unlike GetPointPos this tells a missing point from a found one; on false, out is left
    // untouched.
    if (i >= GetPartCount() || k < 0)
        return false;
    DaverErf* part = i < 0 ? nullptr : GetPart(i);
    if (i >= 0 && !part)
        return false;
    const Parts& geometry = part ? PlacedGeometry(*part) : m_siteParts;
    if (k >= geometry.GetPointCount())
        return false;
    out = geometry.GetPointPos(k);
    return true;
}

template <typename Calc> double BlockLay::SumOverValidParts(const std::vector<int>* list, Calc calc) const
{
    double sum = 0;
    for (int i = 0; i < GetPartCount(); ++i) {
        const DaverErf* p = GetPart(i);
        if (p && p->HasColorAndSizes() && Listed(list, i))
            sum += calc(*p, m_fence.GetJoint(), m_fence.GetConversion(), m_fence.GetPartUnit());
    }
    return sum;
}

double BlockLay::TotalCutCount(const std::vector<int>* list) const
{
    return SumOverValidParts(list, [](const DaverErf& p, int joint, int conversion, int unit) {
        return p.CalcCutCount(joint, conversion, unit, nullptr, 0x7FFF, -1, 9, 0);
    });
}

double BlockLay::TotalVolume(const std::vector<int>* list) const
{
    return SumOverValidParts(list, [](const DaverErf& p, int joint, int conversion, int unit) {
        return p.CalcVolume(joint, conversion, unit, nullptr, 0x7FFF, -1, 9, 0);
    });
}
