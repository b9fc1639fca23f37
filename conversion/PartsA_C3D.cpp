#include "conversion/PartsA_C3D.h"

#include <utility>

#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "platform/SettingsSnapshot.h"
#include "system/Message.h"

PartsA_C3D& PartsA_C3D::operator=(const PartsA& other)
{
    if (&other == this)
        return *this;
    RemoveAll();
    PartsA::operator=(other);
    return *this;
}

PartsA_C3D& PartsA_C3D::operator=(PartsA&& other)
{
    if (&other == this)
        return *this;
    const bool cleaned = other.IsCleaned();
    RemoveAll();
    // The parts' array taken whole: a second array beside it would double
    // the model (a part holds about 1.8 KB before its lists, and a model may
    // have a part per facet). Each part then holds what a fresh part given
    // its lists and fields (TakeParts1) would: no stored extent, no marked
    // lines.
    const int autoGrow = m_parts.GetAutoGrow();
    m_parts = std::move(other.m_parts);
    m_parts.SetAutoGrow(autoGrow);
    m_parts.SetGrowBy(1);
    Message progress(L"部品の複写中 ...");
    progress.SetTotal(m_parts.GetSize());
    for (Parts1& part : m_parts) {
        part.m_extent = Box3{};
        part.UnmarkLine(-1);
        progress.Step();
    }
    SetName(other.GetName());
    if (cleaned)
        MarkCleaned();
    return *this;
}

bool PartsA_C3D::RemoveAll()
{
    return PartsA::RemoveAll();
}

bool IsUncleanedSolid(const PartsA& model)
{
    const Box3 box = model.GetExtent();
    return box.max.x - box.min.x != 0 && box.max.y - box.min.y != 0 && box.max.z - box.min.z != 0
        && model.GetEdgeCount() == 0;
}

void PartsA_CleanSolid(PartsA& model)
{
    // Every part's steps read the same settings.
    const SettingsSnapshot settings;
    // With a limited search window the clean-up need not give its own
    // result back: nothing is marked or left then.
    const bool repeatable = FaceCleanupReadsCornersAlone();
    if (repeatable && model.IsCleaned())
        return;
    PartsA_JoinFaces(model);
    PartsA_MakeEdges(model, 'w');
    PartsA_ClearFaceAttr(model);
    if (repeatable)
        model.MarkCleaned();
}

namespace {

// Whether the clean-up of model would give cleaned's parts.
bool CleansLike(const PartsA& model, const PartsA& cleaned)
{
    if (!cleaned.IsCleaned() || !FaceCleanupReadsCornersAlone() || model.GetCount() != cleaned.GetCount())
        return false;
    const Parts1* ours = std::as_const(model.m_parts).GetData();
    const Parts1* theirs = std::as_const(cleaned.m_parts).GetData();
    for (int i = 0; i < model.GetCount(); ++i)
        if (!Parts_SameCleanupInput(ours[i], theirs[i]))
            return false;
    return true;
}

// PartsA_CleanSolidLike, each part's contents taken by take(model's part, i).
template <typename Take> bool CleanSolidLike(PartsA& model, const PartsA& cleaned, Take take)
{
    if (&model == &cleaned || !CleansLike(model, cleaned)) {
        PartsA_CleanSolid(model);
        return false;
    }
    // The clean-up keeps what Parts::Copy keeps: the marked lines and the
    // part's own pen, brush, hatch and name.
    for (int i = 0; i < model.GetCount(); ++i)
        take(static_cast<Parts&>(model.At(i)), i);
    model.MarkCleaned();
    return true;
}

} // namespace

bool PartsA_CleanSolidLike(PartsA& model, const PartsA& cleaned)
{
    const Parts1* theirs = std::as_const(cleaned.m_parts).GetData();
    return CleanSolidLike(model, cleaned, [theirs](Parts& ours, int i) { ours.Parts::Copy(theirs[i]); });
}

bool PartsA_CleanSolidLike(PartsA& model, PartsA&& cleaned)
{
    return CleanSolidLike(model, cleaned, [&cleaned](Parts& ours, int i) {
        // Non-const access only once taken: a cleaned list not taken keeps its mark.
        ours.Parts::MoveFrom(cleaned.m_parts.GetData()[i]);
    });
}

bool PartsA_C3D::CleanFaces(bool force)
{
    if (!force && !IsUncleanedSolid(*this))
        return true;
    if (GetFaceCount() == 0)
        return false;
    PartsA_CleanSolid(*this);
    return true;
}

int PartsA_C3D::MakeOutlineLines()
{
    if (GetLineCount() >= 1 || GetEdgeCount() >= 1)
        return 1;
    Message progress;
    progress.SetTextRange(L"稜線情報生成中 ...", GetFaceCount(), 0x00C08080);
    for (int i = 0; i < GetCount(); ++i) {
        Parts1& part = At(i);
        for (int f = 0; f < part.GetFaceCount(); ++f) {
            progress.Step();
            P3A p = part.GetFacePolygon(f);
            if (p.IsEmpty())
                continue;
            p.Add(p.GetAt(0));
            for (int k = 1; k < p.GetSize(); ++k)
                part.AddLine(p.GetAt(k - 1), p.GetAt(k));
        }
    }
    return 1;
}

PartsA_C3M& PartsA_C3M::operator=(const PartsA_C3M& other)
{
    if (&other == this)
        return *this;
    PartsA_C3D::operator=(other);
    Unit = kNoUnit;
    return *this;
}

bool PartsA_C3M::RemoveAll()
{
    PartsA_C3D::RemoveAll();
    Unit = kNoUnit;
    return true;
}
