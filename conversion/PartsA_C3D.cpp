#include "conversion/PartsA_C3D.h"

#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "parts/PartsTake.h"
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
    RemoveAll();
    const int count = other.GetSize();
    m_parts.SetSize(count, 1);
    Message progress(L"PartsA::operator= ...");
    progress.SetTotal(count);
    for (int i = 0; i < count; ++i) {
        TakeParts1(m_parts.GetData()[i], other.m_parts.GetData()[i]);
        progress.Step();
    }
    SetName(other.GetName());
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
    PartsA_JoinFaces(model);
    PartsA_MakeEdges(model, 'w');
    PartsA_ClearFaceAttr(model);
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
