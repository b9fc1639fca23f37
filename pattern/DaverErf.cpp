/*
 * Constructs and copies a placed part's record, answers questions about its colour, names and
 * drawn layers, and turns geometry with a compound. Both copy routes take the BInf members first
 * and then CopyLinks, so a new field that copies should carry has to be added there.
 */
#include "pattern/DaverErf.h"

#include <cmath>

#include "draw2d/Color16.h"

DaverErf::DaverErf()
{
    DimCount = 3;
    DimNames[0] = L"CX";
    DimNames[1] = L"CY";
    DimNames[2] = L"CZ";
}

DaverErf::DaverErf(const DaverErf& other) : BInf(other)
{
    CopyLinks(other);
}

DaverErf& DaverErf::operator=(const DaverErf& other)
{
    if (&other == this)
        return *this;
    BInf::operator=(other);
    CopyLinks(other);
    return *this;
}

DaverErf::~DaverErf() = default;

void DaverErf::CopyLinks(const DaverErf& other)
{
    PartNo = other.PartNo;
    CompoundNo = other.CompoundNo;
    CompoundId = other.CompoundId;
    SymmetryId = other.SymmetryId;
    Balloon = other.Balloon;
    Linkable = other.Linkable;
    CostUnitPrice = other.CostUnitPrice;
    CostAmount = other.CostAmount;
    PriceUnitPrice = other.PriceUnitPrice;
    PriceAmount = other.PriceAmount;
    Colors = other.Colors;
    TextureName = other.TextureName;
}

COLORREF DaverErf::GetColorRGB() const
{
    return Color32ToRGB(Color);
}

CString DaverErf::GetColorName() const
{
    return Color32ToName(Color);
}

CString DaverErf::GetNameText(int i) const
{
    return i >= 0 && i < int(NameTexts.size()) ? NameTexts[size_t(i)] : CString();
}

bool DaverErf::HasFirstDrawnParts() const
{
    // Const access reads an unmade layer as empty, so asking does not create it.
    return Drawn[0]->GetVertexCount() > 0;
}

bool DaverErf::HasDrawnParts() const
{
    return Drawn[1]->GetVertexCount() > 0;
}

int DaverErf::TurnWithCompound(const DaverErf& compound, Parts& parts) const
{
    // Membership is judged by this record's CompoundId, while the angles and flips come from the
    // compound passed in.
    if (CompoundId < 0)
        return 1;
    const P3 degrees = compound.GetRotation();
    const bool turned = std::fabs(degrees.x) >= 1e-7 || std::fabs(degrees.y) >= 1e-7 || std::fabs(degrees.z) >= 1e-7;
    const bool mirrored = compound.MirrorX || compound.MirrorY || compound.MirrorZ;
    if (!turned && !mirrored)
        return 1;
    const P3 mid = GetPlaceMid();
    // Rotation and mirroring work about the origin, so the midpoint is brought there first and
    // moved back last. Rotating before mirroring matches the order in MakeParts; swapping them
    // changes the result.
    parts.Move(-mid);
    parts.Rotate(DegreesToRadians(degrees));
    parts.Mirror(compound.MirrorX, compound.MirrorY, compound.MirrorZ);
    parts.Move(mid);
    return 1;
}
