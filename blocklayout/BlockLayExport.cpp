// The layout as plain parts: its extent, the parts for the converter's
// export and for the display.
#include "blocklayout/BlockLay.h"

#include "draw2d/Color16.h"
#include "draw2d/Layer.h"
#include "parts/Parts1.h"
#include "pattern/DaverErf.h"
#include "platform/MessageBox.h"
#include "system/EnvKAVO.h"
#include "system/Message.h"
#include "system/StrToolsCS.h"

namespace {

bool BoxHasSize(const Box3& box)
{
    return box.max.x != box.min.x || box.max.y != box.min.y || box.max.z != box.min.z;
}

bool IsValidPart(const DaverErf* part)
{
    return part && part->HasColorAndSizes();
}

} // namespace

Box3 BlockLay::GetExtent() const
{
    const Box3 partBox = m_fence.GetPartBox();
    if (BoxHasSize(partBox))
        return partBox;
    const int n = GetPartCount();
    Message progress;
    progress.SetTextRange(L"範囲の計算中．．．", n, 0x8000);
    // An invalid part has no box of its own: joining its zero box would pull
    // the extent to the origin.
    bool found = false;
    Box3 extent{};
    for (int i = 0; i < n; ++i) {
        progress.SetPos(i);
        if (!IsValidPart(GetPart(i)))
            continue;
        const Box3 box = GetPartExtent(i);
        extent = found ? Box3::Union(extent, box) : box;
        found = true;
    }
    if (!found)
        return Box3{P3(0, 0, 0), P3(7, 9, 0)};
    return extent;
}

namespace {

const wchar_t* const kBuildingText = L"表示データを生成しています";

// A part of the export: the geometry as a plain part with the name and the
// line colour; the pen style (which would stipple its lines) and the two
// header integers 0.
Parts1 ExportPart(const Parts& geometry, const CString& name, COLORREF color)
{
    Parts1 part(geometry, 0, 2, L"");
    part.SetName(name);
    part.SetPenColor(color);
    part.SetPenStyle(0);
    part.m_type = 0;
    part.m_param = 0;
    return part;
}

bool LacksDerived(const DaverErf& part, bool joints)
{
    if (!part.HasDrawnParts())
        return true;
    return joints && part.GetDrawnLayer(2).GetVertexCount() == 0;
}

// The first derived geometry (faces and edges); a linked copy has none of
// its own, so its layer is read as it stands rather than rebuilt from the
// pattern, which would undo its turn.
Parts DerivedGeometry(DaverErf& part)
{
    return part.InCompound() ? part.GetDrawnLayer(1) : part.GetFaceEdgeParts();
}

Parts JointGeometry(DaverErf& part)
{
    return part.InCompound() ? part.GetDrawnLayer(2) : part.GetJointParts();
}

} // namespace

PartsA& BlockLay::MakeExportParts(PartsA& parts, int mergeDerived, int withJoints, int colourNames)
{
    const int n = GetPartCount();
    for (int i = 0; i < n; ++i) {
        const DaverErf* part = GetPart(i);
        if (IsValidPart(part) && LacksDerived(*part, true)) {
            if (mergeDerived)
                MakeDisplayDataParallel(1);
            MakeDisplayData();
            break;
        }
    }
    const int mejiOne = EnvKAVO_GetInt(L"DaverErf\\Export", L"LayerMeji1", 1);
    Message progress;
    progress.SetTextRange(kBuildingText, n);
    parts = PartsA();
    for (int i = 0; i < n; ++i) {
        progress.SetPos(i);
        DaverErf* part = GetPart(i);
        if (!IsValidPart(part))
            continue;
        const int colour = part->GetColor();
        const CString name = colourNames ? RemoveSpacesCS(Color32ToName(colour)) : part->DisplayName();
        const COLORREF rgb = Color32ToRGB(colour);
        Parts1 a = ExportPart(part->GetParts(), name, rgb);
        a.Pen().SetWidth(0.3);
        if (mergeDerived)
            a += ExportPart(DerivedGeometry(*part), name, rgb);
        parts.Add(a);
        if (withJoints) {
            const CString jointName = mejiOne ? CString(L"MEJI") : CString(L"MEJI_") + name;
            parts.Add(ExportPart(JointGeometry(*part), jointName, Color16ToRGB(8)));
        }
    }
    return parts;
}

PartsA& BlockLay::MakeParts(PartsA& parts, Layer& layers, int withDerived)
{
    const int n = GetPartCount();
    for (int i = 0; i < n; ++i) {
        const DaverErf* part = GetPart(i);
        if (IsValidPart(part) && layers.IsOnColor(part->GetColor()) && LacksDerived(*part, withDerived != 0)) {
            if (withDerived)
                MakeDisplayDataParallel(1);
            MakeDisplayData();
            break;
        }
    }
    Message progress;
    progress.SetTextRange(kBuildingText, n);
    parts = PartsA();
    for (int i = 0; i < n; ++i) {
        progress.SetPos(i);
        DaverErf* part = GetPart(i);
        if (!IsValidPart(part) || !layers.IsOnColor(part->GetColor()))
            continue;
        const CString name = part->DisplayName();
        const COLORREF rgb = Color32ToRGB(part->GetColor());
        parts.Add(ExportPart(part->GetParts(), name, rgb));
        if (withDerived)
            parts.Add(ExportPart(DerivedGeometry(*part), name, rgb));
    }
    const Box3 box = GetExtent();
    Parts outline;
    outline.AddBoxCorners(box.min, box.max);
    parts.Add(ExportPart(outline, CString(), 0));
    return parts;
}

Parts BlockLay::MakeDisplayParts()
{
    const int n = GetPartCount();
    Message progress;
    progress.SetTextRange(kBuildingText, n, RGB(0, 128, 0));
    Parts merged;
    for (int i = 0; i < n; ++i) {
        progress.SetPos(i);
        DaverErf* part = GetPart(i);
        if (IsValidPart(part))
            merged += part->GetParts();
    }
    return merged;
}

int BlockLay::ExportUnsupported()
{
    PartsA parts;
    MakeExportParts(parts, 1, 0, 0);
    AfxMessageBox(L"UNICODE 版ではサポートしていません");
    return 0;
}
