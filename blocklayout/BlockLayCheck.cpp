// The consistency check of the placed parts' references: each reference is
// checked against its stored position and repaired from the vertex found
// there, through a spatial index of the placed vertices.
#include <optional>
#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/PlacedVertexIndex.h"
#include "platform/SysColors.h"
#include "system/Message.h"

namespace {

const wchar_t kCheckText[] = L"頂点チェック中．．．";
const COLORREF kCheckBar = RGB(0, 128, 0);
// The system colour of window text (Windows' index), black by default.
constexpr int kWindowTextColour = 8;

bool IsValid(const DaverErf* part) { return part && part->HasColorAndSizes(); }

// On each axis the box has no extent there or holds the value.
bool InBox(const Box3& box, const P3& p)
{
    auto axis = [](double lo, double hi, double v) { return lo == hi || (lo <= v && v <= hi); };
    return axis(box.min.x, box.max.x, p.x) && axis(box.min.y, box.max.y, p.y) && axis(box.min.z, box.max.z, p.z);
}

// The first point element of the geometry near the point, else -1.
int FirstNear(const Parts& geometry, const P3& point)
{
    for (int i = 0; i < geometry.GetPointCount(); ++i)
        if (geometry.GetPointPos(i).IsNear(point, PlacedVertexIndex::kNear))
            return i;
    return -1;
}

// Whether placed part `other` may take a reference of `q` for its
// composite: a member's references go only to the head of its composite
// or to a member of it; a head's never go to its own members.
bool CompositeAllows(const DaverErf& q, const DaverErf& other)
{
    if (q.HasCompoundId() && other.InCompound() && other.GetCompoundNo() == q.GetCompoundId())
        return false;
    if (!q.InCompound())
        return true;
    const int id = q.GetCompoundNo();
    return (other.HasCompoundId() && other.GetCompoundId() == id) || (other.InCompound() && other.GetCompoundNo() == id);
}

// A member's reference to a part outside its composite is broken.
bool CompositeKeeps(const DaverErf& q, const DaverErf* target)
{
    if (!q.InCompound())
        return true;
    const int id = q.GetCompoundNo();
    return target && ((target->HasCompoundId() && target->GetCompoundId() == id) ||
                      (target->InCompound() && target->GetCompoundNo() == id));
}

// What the repair searches: the valid placed parts' vertices and their boxes
// scaled by 1.1 about their centres.
struct RepairIndex {
    PlacedVertexIndex vertices;
    std::vector<Box3> boxes;
    std::vector<char> valid;
};

} // namespace

int BlockLay::CheckVertices()
{
    CheckPatUnit();
    const int n = GetPartCount();
    Message progress;
    if (n > 50)
        progress.SetTextRange(kCheckText, n, kCheckBar);
    // Built at the first repair: a sound layout never pays for it.
    std::optional<RepairIndex> index;
    auto buildIndex = [&] {
        index.emplace();
        index->boxes.resize(size_t(n));
        index->valid.assign(size_t(n), 0);
        for (int m = 0; m < n; ++m) {
            DaverErf* part = GetPart(m);
            if (!IsValid(part))
                continue;
            index->valid[size_t(m)] = 1;
            Box3 box = part->GetExtent();
            box.ScaleAbout(1.1, (box.min + box.max) * 0.5);
            index->boxes[size_t(m)] = box;
            const Parts& geometry = PlacedGeometry(*part);
            for (int i = 0; i < geometry.GetPointCount(); ++i)
                index->vertices.Add(m, i, geometry.GetPointPos(i));
        }
    };

    int result = 1;
    for (int k = 0; k < n; ++k) {
        if (n > 50)
            progress.SetPos(k);
        DaverErf* q = GetPart(k);
        if (!IsValid(q))
            continue;
        const P3 r1 = q->GetPlacePoint1(), r2 = q->GetPlacePoint2();
        const int a1 = q->GetPlace1Part(), a2 = q->GetPlace2Part();
        int c1 = q->GetPlace1Vertex(), c2 = q->GetPlace2Vertex();
        // A reference to a part or point that does not exist is broken, also
        // when its stored position happens to be a stand-in's.
        P3 at;
        if (c1 >= 0 && !(FindPointPos(a1, c1, at) && at.IsNear(r1, PlacedVertexIndex::kNear)))
            c1 = -1;
        if (c2 >= 0 && !(FindPointPos(a2, c2, at) && at.IsNear(r2, PlacedVertexIndex::kNear)))
            c2 = -1;
        auto target = [&](int a) { return a >= 0 && a < n ? GetPart(a) : nullptr; };
        if (!CompositeKeeps(*q, target(a1)))
            c1 = -1;
        if (!CompositeKeeps(*q, target(a2)))
            c2 = -1;

        if (c1 < 0 || c2 < 0) {
            CString text;
            text.Format(L"%s %d/%d", kCheckText, k + 1, n);
            progress.SetText(text, GetSysColor(kWindowTextColour));
            if (!index)
                buildIndex();
            auto accept = [&](int m) {
                return m != k && index->valid[size_t(m)] && CompositeAllows(*q, *GetPart(m)) &&
                       (InBox(index->boxes[size_t(m)], r1) || InBox(index->boxes[size_t(m)], r2));
            };
            int p1 = a1, p2 = a2;
            bool ok1 = c1 >= 0, ok2 = c2 >= 0;
            if (!ok1)
                ok1 = index->vertices.FindFirst(r1, accept, p1, c1);
            if (!ok2)
                ok2 = index->vertices.FindFirst(r2, accept, p2, c2);
            if (!ok1 && (c1 = FirstNear(m_siteParts, r1)) >= 0) {
                p1 = -1;
                ok1 = true;
            }
            if (!ok2 && (c2 = FirstNear(m_siteParts, r2)) >= 0) {
                p2 = -1;
                ok2 = true;
            }
            q->SetPlace1(p1, ok1 ? c1 : -1);
            q->SetPlace2(p2, ok2 ? c2 : -1);
            progress.SetTextRange(kCheckText, n, kCheckBar);
            if (!ok1 || !ok2)
                result = 0;
        }

        int o1 = q->GetPart1Vertex(), o2 = q->GetPart2Vertex();
        if (o1 < 0 || o2 < 0) {
            const Parts& own = PlacedGeometry(*q);
            if (own.GetPointCount() == 0)
                continue;
            if (o1 < 0)
                o1 = FirstNear(own, r1);
            if (o2 < 0)
                o2 = FirstNear(own, r2);
            const P3 v0 = own.GetPointPos(0);
            if (o1 < 0)
                o1 = FirstNear(own, q->GetPartPoint1() + v0);
            if (o2 < 0)
                o2 = FirstNear(own, q->GetPartPoint2() + v0);
            q->SetPartVertices(o1, o2);
            if (o1 < 0 || o2 < 0)
                result = 0;
        }
    }
    return result;
}
