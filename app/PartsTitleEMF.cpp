/*
 * Draws a model file's title image and writes it as an EMF. PartsTitleEMF picks the cache name and
 * hands it to WritePartsTitleEMF, which exports what PartsTitleDrawing returns, seen from the eye
 * PartsTitleEyeCode gives. Both go by the model's extent, where an axis counts as flat only at
 * exactly zero.
 */
#include "app/PartsTitleEMF.h"

#include "conversion/PartsA_To.h"
#include "draw2d/TitleCache.h"
#include "parts/Parts1.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/Paths.h"

namespace {

bool IsFlat(const Box3& box)
{
    return box.max.x - box.min.x == 0 || box.max.y - box.min.y == 0 || box.max.z - box.min.z == 0;
}

// A light pen has every byte at 190 or more.
bool IsDarkLined(const Parts1& part)
{
    if (part.GetVertexCount() == 0 || part.GetPenStyle() == 5)
        return false;
    const COLORREF c = part.GetPenColor();
    // One byte under 190 is enough: 0xBEBEBE is light, 0xBDFFFF is dark (0xBD is 189). A value
    // above 0xFFFFFF is dark whatever its low bytes.
    return c > 0xFFFFFF || (c & 0xFF) < 190 || (c >> 8 & 0xFF) < 190 || (c >> 16 & 0xFF) < 190;
}

bool HasDarkLinedPart(const PartsA& model)
{
    for (int i = 0; i < model.GetSize(); ++i)
        if (IsDarkLined(model.GetAt(i)))
            return true;
    return false;
}

// The model behind a box of one part with the pen and brush colours.
PartsA OverBox(const PartsA& model, const P3& a, const P3& b, COLORREF pen, COLORREF brush)
{
    Parts1 box;
    box.SetPenColor(pen);
    box.Brush().SetStyle(0);
    box.Brush().SetColor(brush);
    box.AddBox(a, b);
    PartsA drawing;
    drawing.Add(box);
    drawing.Append(model);
    return drawing;
}

} // namespace

int PartsTitleEyeCode(const std::wstring& path, const Box3& box)
{
    if (GetExtLower(path) == L"txf")
        return 'f';
    if (box.max.x - box.min.x == 0)
        return 'r';
    if (box.max.y - box.min.y == 0)
        return 'f';
    if (box.max.z - box.min.z == 0)
        return 'n';
    return 'R';
}

PartsA PartsTitleDrawing(const PartsA& model)
{
    const Box3 box = model.GetExtent();
    // Tested first, so a flat model gets the white box even when it has dark pens.
    if (IsFlat(box))
        return OverBox(model, box.min, box.max, 0xFFFFFF, 0xFFFFFF);
    if (!HasDarkLinedPart(model)) {
        // Taken per axis: a side of 200 grows by 5 at each end, to 210.
        const P3 margin = (box.max - box.min) * 0.025;
        return OverBox(model, box.min - margin, box.max + margin, 0, 0x200000);
    }
    return model;
}

CString WritePartsTitleEMF(const std::wstring& path, const std::wstring& emf, const PartsA& model)
{
    PartsA_To drawing;
    static_cast<PartsA&>(drawing) = PartsTitleDrawing(model);
    {
        // The inner scope destroys attributes before CopyModTime runs, so nothing its destructor
        // does can follow the time copy.
        UndoAttribute attributes(emf);
        attributes.ClearRHS();
        EyeM eye;
        eye.SetPresetCode(PartsTitleEyeCode(path, model.GetExtent()));
        drawing.ExportEMF(emf.c_str(), eye, 1000, 1000);
    }
    CopyModTime(emf.c_str(), path.c_str());
    return CString(emf.c_str());
}

CString PartsTitleEMF(const std::wstring& path, const PartsA& model)
{
    const CString emf = TitleMFCacheNameImage(path.c_str(), 0);
    WritePartsTitleEMF(path, emf.GetString(), model);
    return emf;
}
