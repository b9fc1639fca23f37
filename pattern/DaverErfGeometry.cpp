// The drawn geometry of a placed part, its master lookups, colour and
// texture.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "draw2d/Color16.h"
#include "draw2d/Color32.h"
#include "pattern/DaverErf.h"
#include "productdata/ColorToTexture.h"
#include "productdata/Masters.h"
#include "productdata/TextureCopy.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"

namespace {

// Emptying a drawn layer that was never made leaves it absent.
void EmptyIfMade(OnDemand<Parts>& layer)
{
    if (layer.Made())
        layer->RemoveAll();
}

// The list texts compare names with this same text to recognise a missing one, so both places have
// to change together.
const wchar_t* const kUnregistered = L"未登録";

P3 Centre(const Box3& box)
{
    return (box.min + box.max) * 0.5;
}

// The twelve edges, the bottom diagonals and the ridge lines of a box of
// width w, depth d and height h from the origin, its corners as points.
void AddBox(Parts& parts, double w, double d, double h)
{
    // Corners 0 to 3 go round the bottom and 4 to 7 lie above them in the same order. The edge
    // table and the lines below depend on this numbering.
    const P3 c[8] = {{0, 0, 0}, {w, 0, 0}, {w, d, 0}, {0, d, 0}, {0, 0, h}, {w, 0, h}, {w, d, h}, {0, d, h}};
    for (const P3& p : c)
        parts.AddPoint(p);
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges)
        parts.AddLine(c[e[0]], c[e[1]]);
    parts.AddLine(c[0], c[2]);
    parts.AddLine(c[3], c[1]);
    // The ridge point is the middle of the top edge at y = d, joined to the two bottom corners on
    // that side. A box of 100 by 50 by 20 has it at (50, 50, 20).
    const P3 ridge(w / 2, d, h);
    parts.AddLine(c[3], ridge);
    parts.AddLine(c[2], ridge);
}

// The integer part of value x unit, in 64 bits and within the range of a
// 64-bit integer.
int64_t TimesUnit(double value, int32_t unit)
{
    // The fraction is dropped towards zero: 2.5 times 333 is 832.5 and gives 832.
    const double product = std::trunc(value * double(unit));
    // Only NaN differs from itself. It is caught here because converting it to an integer is
    // undefined.
    if (!(product == product))
        return 0;
    // The bounds lie just inside the 64-bit range (about 9.22e18), which leaves room for the
    // caller to add an int without overflow.
    return int64_t(std::clamp(product, -9.2e18, 9.2e18));
}

int ClampInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

CString NameOr(const Masters& masters, const CString& code)
{
    const Master* row = masters.FindByCode(code);
    return row ? row->GetName() : CString(kUnregistered);
}

MColorToTexture& MasterColorTextures()
{
    // Created on first use and shared by all parts; GetTexture loads it before looking anything
    // up.
    static MColorToTexture table;
    return table;
}

} // namespace

Parts DaverErf::MakeParts()
{
    Parts& body = *Drawn[0];
    // The pattern is taken as it stands. GetParts brings it up to date before calling here, and a
    // direct caller has to do the same if sizes have changed.
    if (!InCompound()) {
        body = Pattern.GetParts();
        *Drawn[2] = Pattern.GetJointParts();
    } else {
        Parts box;
        const P3 reference = GetPartMid();
        const P3 move = GetMove();
        // Added before the turn and move so that it travels with the box. Without rotation or
        // flips, its start ends at the placement midpoint plus the move and its end at the
        // placement midpoint itself.
        box.AddLine(reference, reference - move);
        AddBox(box, GetDimValue(0), GetDimValue(1), GetDimValue(2));
        box.Rotate(DegreesToRadians(GetRotation()));
        box.Mirror(MirrorX, MirrorY, MirrorZ);
        // Shifts by the difference between the two midpoints plus the move, after rotation and
        // flips, so that the move is not itself turned or mirrored.
        box.Move(move + GetPlaceMid() - reference);
        // The placement points are already in layout coordinates, so this line must not go through
        // the transformation above.
        box.AddLine(PlacePoint1, PlacePoint2);
        box.AddText0(Centre(box.GetExtent()), ColorNumberTag());
        body = box;
    }
    DrawBox = body.GetExtent();
    return body;
}

bool DaverErf::SetParts(const Parts& parts)
{
    *Drawn[0] = parts;
    DrawBox = parts.GetExtent();
    // Faces and joints of the former geometry no longer fit the new layer 0; empty layers are
    // built again when next asked for.
    EmptyIfMade(Drawn[1]);
    EmptyIfMade(Drawn[2]);
    return true;
}

Parts& DaverErf::MakeSizePart(Parts& out, int size)
{
    out = Pattern.MakeSizePart(size, true);
    Pattern.PlaceParts(out);
    return out;
}

Parts& DaverErf::MakeJointPart(Parts& out, int joint)
{
    out = Pattern.MakeJointPart(joint, true);
    Pattern.PlaceParts(out);
    return out;
}

P3A& DaverErf::GetSizeLinePoints(int size, P3A& out)
{
    P3 start, end;
    CString name;
    Pattern.GetSizeLine(size, start, end, name);
    // Emptied first, so the result holds exactly two points, the start at index 0 and the end at
    // index 1.
    out.RemoveAll();
    out.Add(start);
    out.Add(end);
    Pattern.PlacePoints(out);
    return out;
}

bool DaverErf::GetFacePoints(int face, P3A& out)
{
    Pattern.GetFacePoints(face, out);
    out.Rotate(DegreesToRadians(GetRotation()));
    // One flip turns the winding of a face round and a second restores it, hence the 1 here.
    // GetVertexPoints passes 0, because loose vertices have no winding to keep.
    out.Mirror(MirrorX, MirrorY, MirrorZ, 1);
    out.Move(GetMove() + GetPlaceMid() - GetPartMid());
    return true;
}

bool DaverErf::GetVertexPoints(P3A& out)
{
    Pattern.GetVertexPoints(out);
    out.Rotate(DegreesToRadians(GetRotation()));
    out.Mirror(MirrorX, MirrorY, MirrorZ, 0);
    out.Move(GetMove() + GetPlaceMid() - GetPartMid());
    return true;
}

bool DaverErf::ApplyMasters(const MastersC& types, const MastersM& materials, const MastersG& goods)
{
    // A part outside the tally returns before its names, colours and texture are touched.
    if (Tally == 0) {
        CostUnitPrice = CostAmount = PriceUnitPrice = PriceAmount = 0;
        return true;
    }
    NameTexts[0] = NameOr(types, KindCode);
    NameTexts[1] = NameOr(materials, MaterialCode);
    // The cast gives null both for a missing row and for a row of another type, so one null test
    // covers the two cases below.
    const auto* material = dynamic_cast<const MasterM*>(materials.FindByCode(MaterialCode));
    const MasterG* row = GoodsCode.IsEmpty() ? nullptr : goods.FindByCodes(KindCode, MaterialCode, GoodsCode);
    if (row) {
        NameTexts[0] = row->GetTypeName();
        NameTexts[1] = row->GetMaterialName();
        NameTexts[2] = row->GetGoodsName();
        CostUnitPrice = row->GetPurchaseCost();
        // Cleared because a goods row has no separate processing cost here, and a figure from
        // earlier material pricing would otherwise stay.
        CostPrice = 0;
        CostAmount = CostUnitPrice;
        PriceUnitPrice = row->GetSalePrice();
        ProcessingFee = row->GetProcessingCost();
        // Goods are priced by the piece, so the cut count does not enter.
        PriceAmount = ClampInt(int64_t(PriceUnitPrice) + ProcessingFee);
    } else {
        if (!GoodsCode.IsEmpty())
            NameTexts[2] = kUnregistered;
        CostUnitPrice = material ? material->GetPurchaseCost() : 0;
        CostPrice = material ? material->GetProcessingCost() : 0;
        // The product is cut to an integer before the fixed part is added. A cut count of 2.5, a
        // unit cost of 333 and a processing cost of 100 give 832 + 100 = 932.
        CostAmount = ClampInt(int64_t(CostPrice) + TimesUnit(CutValue, CostUnitPrice));
        PriceUnitPrice = material ? material->GetSalePrice() : 0;
        ProcessingFee = material ? material->GetProcessingPrice() : 0;
        PriceAmount = ClampInt(int64_t(ProcessingFee) + TimesUnit(CutValue, PriceUnitPrice));
    }
    // Colours and texture follow the material row even when a goods row set the names and prices.
    if (material) {
        Colors = Color4M(material->GetColor(0), material->GetColor(1), material->GetColor(2), material->GetColor(3));
        TextureName = GetTextureFile(material->GetTextureName().Std());
    } else {
        // Only the first shade is set; the other three take -1, the value Colors starts with.
        Colors = Color4M(int(Color32ToRGB(Color)), -1, -1, -1);
        TextureName.Empty();
    }
    return true;
}

bool DaverErf::GetTexture(CString& texture, Color4M& colors, SHORT t)
{
    const Color32 entry(Color);
    if (t < 1) {
        texture = TextureName;
        colors = Colors;
        bool draw = false;
        if (texture.IsEmpty()) {
            texture = MaterialCode;
            draw = true;
        }
        if (texture.IsEmpty()) {
            texture = GetTextureFile(entry.GetTextureName().Std());
            if (texture.IsEmpty()) {
                texture = entry.GetName();
                colors = entry.GetColor4M();
            } else {
                // The flag was raised when the stored texture proved empty and has to be lowered
                // again now that the palette entry supplies a file.
                draw = false;
            }
        }
        return draw;
    }
    MColorToTexture& table = MasterColorTextures();
    table.EnsureLoaded();
    const int rgb = int(entry.GetRGB());
    colors = Color4M(rgb, rgb, rgb, rgb);
    texture.Empty();
    const std::wstring name = table.GetTexture(Color, t);
    if (!name.empty()) {
        const std::wstring path = CopyTextureOnce(name);
        // A copy that did not come about is not reported; the palette colour set above is used
        // instead.
        if (FileExistsW(path)) {
            texture = CString(path);
            return false;
        }
    }
    return true;
}

Parts DaverErf::GetParts()
{
    Parts& body = *Drawn[0];
    // The labels go on once, when the layer is built (not on every call).
    if (body.GetVertexCount() == 0) {
        // The pattern must match the record before MakeParts reads it. A compound member is drawn
        // as a plain box and needs no pattern.
        if (!InCompound())
            UpdatePattern();
        MakeParts();
        body.AddText0(Centre(body.GetExtent()), ColorNumberTag());
        body.AddText(Centre(body.GetExtent()), JointWidthText());
        // MakeParts took the box before these labels were added, so it is taken once more.
        DrawBox = body.GetExtent();
    }
    return body;
}

Box3 DaverErf::GetExtent()
{
    if (Drawn[0]->GetVertexCount() == 0)
        GetParts();
    return DrawBox;
}

bool DaverErf::FindVertex(const P3& q, int* index)
{
    if (!index)
        return false;
    *index = -2;
    const Parts parts = GetParts();
    for (int i = 0; i < parts.GetVertexCount(); ++i) {
        if (parts.GetVertex(i).IsNear(q, 1e-7)) {
            *index = i;
            return true;
        }
    }
    return false;
}

bool DaverErf::ReapplyFormulas(const VarCnv* variables, int unit)
{
    // Each formula is handed over as a copy, because the setter writes the very member the text
    // comes from.
    for (int i = 0; i < ClampCount(DimCount); ++i)
        SetSizeFormula(i, CString(DimFormulas[size_t(i)]), variables, unit);
    for (int i = 0; i < ClampCount(JointCount); ++i)
        SetJointFormula(i, CString(JointFormulas[size_t(i)]), variables, unit);
    const CString rotations[] = {RotXFormula, RotYFormula, RotZFormula};
    const CString moves[] = {MoveXFormula, MoveYFormula, MoveZFormula};
    for (int axis = 0; axis < 3; ++axis) {
        SetRotationFormula(axis, rotations[axis], variables);
        SetMoveFormula(axis, moves[axis], variables, unit);
    }
    const int shaku = EnvKAVO_GetInt(L"DaverErf\\BlockBAPat", L"UnitCnv3Input", 0);
    // Cut count and volume depend on the sizes and joints, so they come after every other formula
    // has been set.
    SetCutFormula(CString(CutFormula), 1, shaku, unit);
    SetVolumeFormula(CString(VolumeFormula), 1, shaku, unit);
    // The bounding box is left as it was, but GetExtent checks layer 0 first and rebuilds both
    // before returning it.
    for (OnDemand<Parts>& layer : Drawn)
        EmptyIfMade(layer);
    return true;
}

bool DaverErf::LookUpMasters(int jointFlag, int shakuFlag, int unit, const MastersC& types,
                             const MastersM& materials, const MastersG& goods)
{
    // The amounts multiply CutValue by unit prices, so it has to be calculated before ApplyMasters
    // runs.
    CutValue = CalcCutCount(jointFlag, shakuFlag, unit, nullptr, 0x7FFF, -1, 9, 0);
    VolumeValue = CalcVolume(jointFlag, shakuFlag, unit, nullptr, 0x7FFF, -1, 9, 0);
    return ApplyMasters(types, materials, goods);
}

Parts DaverErf::GetEdgeParts(bool withEdges)
{
    Parts& edges = *Drawn[1];
    // For a compound member the layer is the box itself, rebuilt on each call along with layer 0;
    // withEdges has no effect.
    if (InCompound()) {
        edges = MakeParts();
        return edges;
    }
    if (edges.GetVertexCount() == 0) {
        // Taking a pattern over resets sizes, joints, placement and codes:
        // only the copy's load decides, the record keeps its values.
        DaverErf trial(*this);
        // UpdatePattern runs only when the trial load succeeds. If either fails, the layer is
        // returned still empty, so the next call tries again.
        if (!trial.LoadShape(Shape, 0x7FFF) || !UpdatePattern())
            return edges;
    }
    // A filled layer skips the check above, but faces and joints are still taken afresh from the
    // pattern, both at once so that they match.
    edges = Pattern.GetEdgeParts(withEdges);
    *Drawn[2] = Pattern.GetJointParts();
    return edges;
}

Parts DaverErf::GetFaceEdgeParts()
{
    if (Drawn[1]->GetVertexCount() == 0)
        GetEdgeParts(true);
    return *Drawn[1];
}

Parts DaverErf::GetJointParts()
{
    // Layer 1 is tested rather than layer 2, because a part without joints has an empty layer 2
    // even after it has been built.
    if (Drawn[1]->GetVertexCount() == 0)
        GetEdgeParts(false);
    return *Drawn[2];
}

bool DaverErf::SetDrawParams(const EyeM& eye, int names, int points)
{
    if (Drawn[0]->GetVertexCount() == 0)
        GetParts();
    // The state is kept on the layer, not in the record, so the layer has to be built before it is
    // set.
    return Drawn[0]->SetDrawState(eye, names, points);
}
