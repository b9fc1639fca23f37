/*
 * Keeps the parts of a layout document consistent as a whole: copying, emptying, totals, prices,
 * vertex search and fitting the site. Calls on single parts and dimensions pass straight to the
 * lists, while the totals and the vertex search walk the part list and take only non-null records
 * that pass HasColorAndSizes. The totals and counts stored in the fence are a snapshot that
 * RefreshFenceBL renews. The display flag says whether display data was built for the present
 * content; copying and clearing set it to 0.
 */
#include "blocklayout/BlockLay.h"

#include <cmath>

#include "platform/SysTime.h"
#include "system/Paths.h"
#include "productdata/Master_S.h"

namespace {

// Distance of the part box's maximum corner from the origin.
double PartBoxDiagonal(const FenceBL& fence) { return fence.GetPartBox().max.Length(); }

// Position and view centre of every eye multiplied by the factor.
void ScaleEyes(EyeBL& eyes, double factor)
{
    // Each eye is fetched as a copy and must be stored back. Scaling position and centre alike
    // keeps the view direction and changes the distance: with factor 2 an eye at (1, 1, 1) looking
    // at the origin moves to (2, 2, 2).
    for (int i = 0; i < eyes.GetEyeCount(); ++i) {
        EyeV eye = eyes.GetEye(i);
        eye.m_pos = eye.m_pos * factor;
        eye.m_center = eye.m_center * factor;
        eyes.SetEye(eye, i);
    }
}

bool IsZeroSize(const Box3& box)
{
    // The sides are compared exactly, and one side with a length is enough: a flat box with width
    // and depth is not zero.
    return box.max.x == box.min.x && box.max.y == box.min.y && box.max.z == box.min.z;
}

// The default common dimensions: fewer than three, or three with one "M".
bool OnlyDefaultCommonDims(const ParamBL& params)
{
    if (params.GetCount() < 3)
        return true;
    // Three entries without an "M" count as the user's own content.
    return params.GetCount() == 3 && params.Find(L"M") >= 0;
}

} // namespace

BlockLay::BlockLay()
{
    // The default eyes are unit directions; a zero part box keeps them so.
    const double diagonal = PartBoxDiagonal(m_fence);
    if (diagonal != 0.0)
        ScaleEyes(m_eyes, diagonal);
}

// m_displayReady is left out on purpose of the list and starts at 0, so the copy builds its own
// display data.
BlockLay::BlockLay(const BlockLay& other)
    : CObject(other), m_fence(other.m_fence), m_eyes(other.m_eyes), m_params(other.m_params),
      m_verts(other.m_verts), m_size3(other.m_size3), m_parts(other.m_parts), m_fileInf(other.m_fileInf),
      m_filePath(other.m_filePath), m_messagesShown(other.m_messagesShown), m_siteParts(other.m_siteParts)
{
}

BlockLay& BlockLay::operator=(const BlockLay& other)
{
    // Returning here also keeps the ready flag, which the end of the assignment would otherwise
    // clear.
    if (this == &other)
        return *this;
    m_fence = other.m_fence;
    m_eyes = other.m_eyes;
    m_params = other.m_params;
    m_verts = other.m_verts;
    m_size3 = other.m_size3;
    m_parts = other.m_parts;
    m_fileInf = other.m_fileInf;
    m_filePath = other.m_filePath;
    m_messagesShown = other.m_messagesShown;
    m_siteParts = other.m_siteParts;
    m_displayReady = 0;
    return *this;
}

BlockLay::~BlockLay() { Clear(); }

int BlockLay::Clear()
{
    // The file information and path are not touched either, so an emptied layout still knows its
    // file.
    m_params.Clear();
    m_verts.RemoveAll();
    m_size3.RemoveAll();
    m_parts.RemoveAll();
    m_messagesShown = 0;
    m_displayReady = 0;
    m_siteParts.RemoveAll();
    return 1;
}

int BlockLay::SetFenceBL(const FenceBL& fence)
{
    // The old diagonal has to be read before m_fence is replaced. A box corner going from (3, 4,
    // 0) to (6, 8, 0) changes the diagonal from 5 to 10, so the eyes move out by a factor of 2.
    const double oldDiagonal = PartBoxDiagonal(m_fence);
    // Without an old size there is no ratio; the eyes stay.
    if (oldDiagonal != 0.0)
        ScaleEyes(m_eyes, PartBoxDiagonal(fence) / oldDiagonal);
    m_fence = fence;
    return 1;
}

int BlockLay::RefreshFenceBL()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // An identification already set is kept. Year 2000, month 5, day 17, hour 14 give (2000 + 5 +
    // 17) * 100 + 14 = 202214.
    if (m_fence.GetId() < 0)
        m_fence.SetId((now.wYear + now.wMonth + now.wDay) * 100 + now.wHour);
    // The values go into m_fence directly, not through SetFenceBL, so the eyes are not rescaled.
    m_fence.SetCutCount(TotalCutCount());
    m_fence.SetVolume(TotalVolume());
    m_fence.SetCost(TotalCost());
    m_fence.SetEstimate(TotalEstimate());
    m_fence.SetUpdated(Time64Now());
    m_fence.SetEyeCount(m_eyes.GetEyeCount());
    m_fence.SetPartCount(GetPartCount());
    m_fence.SetParamCount(m_params.GetCount());
    m_fence.SetSize3Count(CountSize3());
    return 1;
}

EyeV BlockLay::GetEye(int i) const { return m_eyes.GetEye(i); }

int BlockLay::SetEye(int i, const EyeV& eye) { return m_eyes.SetEye(eye, i); }

int BlockLay::SetSize3BL(const Size3BL& size3)
{
    m_size3 = size3;
    return 1;
}

int BlockLay::ResetDisplayData()
{
    m_displayReady = 0;
    return 1;
}

// Index checks, null results and exceptions of these calls are the lists' own; a negative index in
// SetPartAtGrow throws from BLInf. None of them changes the display flag; ResetDisplayData does
// that.
int BlockLay::UsesPattern2007() const { return m_parts.UsesPattern2007(); }
int BlockLay::CountPartsOfColour(int colour) const { return m_parts.CountPartsOfColour(colour); }
int BlockLay::GetPartCount() const { return m_parts.GetPartCount(); }
DaverErf* BlockLay::GetPart(int i) const { return m_parts.GetPart(i); }
DaverErf* BlockLay::FindCompositeHead(int id) const { return m_parts.FindCompositeHead(id); }
int BlockLay::SetPartAtGrow(int i, std::unique_ptr<DaverErf> part) { return m_parts.SetPartAtGrow(i, std::move(part)); }
int BlockLay::AddPart(std::unique_ptr<DaverErf> part) { return m_parts.AddPart(std::move(part)); }
Parts BlockLay::GetPartParts(int i) const { return m_parts.GetPartParts(i); }
int BlockLay::SetPartParts(int i, const Parts& parts) { return m_parts.SetPartParts(i, parts); }
Box3 BlockLay::GetPartExtent(int i) const { return m_parts.GetPartExtent(i); }
int BlockLay::CountSize3OfColour(int colour) const { return m_size3.CountOfColour(colour); }
int BlockLay::CountSize3() const { return m_size3.GetCount(); }
Size3D* BlockLay::GetSize3(int i) const { return m_size3.GetAt(i); }

int BlockLay::TotalCost() const
{
    int sum = 0;
    for (const auto& p : m_parts.GetArray())
        if (p && p->HasColorAndSizes())
            sum += p->GetCost();
    return sum;
}

int BlockLay::TotalEstimate() const
{
    int sum = 0;
    for (const auto& p : m_parts.GetArray())
        if (p && p->HasColorAndSizes())
            sum += p->GetPrice();
    return sum;
}

int BlockLay::CountValidParts() const
{
    int n = 0;
    for (const auto& p : m_parts.GetArray())
        if (p && p->HasColorAndSizes())
            ++n;
    return n;
}

int BlockLay::UpdatePrices()
{
    // The tables and fence values are fetched once before the loop, so the threads share plain
    // references and numbers.
    Master_S& masters = GetMaster_S();
    const MastersC& types = masters.GetMastersC();
    const MastersM& materials = masters.GetMastersM();
    const MastersG& goods = masters.GetMastersG();
    const int joint = m_fence.GetJoint();
    const int conversion = m_fence.GetConversion();
    const int unit = m_fence.GetPartUnit();
    BLInf::Records& parts = m_parts.GetArray();
    const long n = long(parts.size());
    // Each iteration touches its own record; the tables and the management
    // information are only read.
#pragma omp parallel for schedule(static)
    for (long i = 0; i < n; ++i)
        if (DaverErf* p = parts[size_t(i)].get())
            p->LookUpMasters(joint, conversion, unit, types, materials, goods);
    return 1;
}

bool BlockLay::IsNewAndEmpty() const
{
    // The path counts as well as the content: an empty layout whose path has another extension is
    // not new.
    const bool newPath = m_filePath.IsEmpty() || GetExtLowerCS(m_filePath) == L"tvr";
    return newPath && GetPartCount() == 0 && CountSize3() == 0 && OnlyDefaultCommonDims(m_params);
}

bool BlockLay::FindVertexAt(const P3& point, int* part, int* vertex)
{
    // With a null output nothing is written, not even the -2 values.
    if (!part || !vertex)
        return false;
    *part = -2;
    *vertex = -2;
    for (int i = 0; i < GetPartCount(); ++i) {
        DaverErf* p = GetPart(i);
        if (!p || !p->HasColorAndSizes())
            continue;
        // Reading the geometry may build it first, which changes the record; this is why the
        // search is not const.
        const Parts& geometry = PlacedGeometry(*p);
        for (int k = 0; k < geometry.GetPointCount(); ++k)
            if (geometry.GetPointPos(k).IsNear(point, 1e-7)) {
                *part = i;
                *vertex = k;
                return true;
            }
    }
    // The drawing geometry comes last, so a point shared with a placed part is reported as the
    // part's.
    for (int k = 0; k < m_siteParts.GetPointCount(); ++k)
        if (m_siteParts.GetPointPos(k).IsNear(point, 1e-7)) {
            *part = -1;
            *vertex = k;
            return true;
        }
    return false;
}

int BlockLay::FitSiteToParts(int keepWidthDepth)
{
    // This test precedes every change, so a return of 0 leaves units, common dimensions and site
    // box alone.
    const Box3 partBox = m_fence.GetPartBox();
    if (IsZeroSize(partBox))
        return 0;
    Box3 b{};
    if (GetPartCount() > 0)
        b = GetPartExtent(0);
    // The parts must share one unit before their boxes are joined, or the union would mix scales.
    CheckPatUnit();
    for (int i = 0; i < GetPartCount(); ++i) {
        const DaverErf* p = GetPart(i);
        if (p && p->HasColorAndSizes())
            b = Box3::Union(b, GetPartExtent(i));
    }
    // The common dimensions receive the part box, not the fitted box computed below.
    m_params.SetSiteBox(partBox);
    Box3 site{};
    // Only the maximum is set; the minimum stays at the origin. With a part box up to (10, 8, 0)
    // and parts up to (6, 5, 3), the site reaches (10, 8, 3) when keepWidthDepth is set and (6, 5,
    // 3) otherwise.
    site.max.x = keepWidthDepth ? partBox.max.x : b.max.x;
    site.max.y = keepWidthDepth ? partBox.max.y : b.max.y;
    site.max.z = b.max.z;
    return m_fence.SetSiteBox(site);
}
