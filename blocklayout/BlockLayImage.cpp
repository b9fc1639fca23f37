// The layout's image as an EMF file: the GDI drawing as vector records, or
// an OpenGL picture with alpha.
#include "blocklayout/BlockLay.h"

#include "blocklayout/BlockLayer.h"
#include "draw2d/MetaFile.h"
#include "geometry/Map2D.h"
#include "image/ImageAlpha.h"
#include "platform/CDC.h"
#include "platform/MessageBox.h"
#include "system/EnvKAVO.h"
#include "system/SettingsLocations.h"

namespace {

// The box of the picture: a flat layout gets a height of a quarter of its
// width and depth together, so that it is seen from above at an angle.
Box3 ImageBox(const Box3& extent)
{
    Box3 box = extent;
    const double raised = (box.max.x + box.max.y) * 0.25;
    if (raised > box.max.z)
        box.max.z = raised;
    return box;
}

} // namespace

int BlockLay::SaveImage(const wchar_t* path, int kind)
{
    const CPoint size = EnvKAVO(KAVO_ProfileName()).GetPointXY(L"BlockLay", L"EMFImageSize", CPoint(700, 700));
    const CRect rect(0, 0, size.x, size.y);
    MetaFile picture(0);
    if (!picture.Create(AfxGetMainWnd(), &rect, path))
        return 0;
    CDC* dc = picture.GetDC();
    const Box3 box = ImageBox(GetExtent());
    EyeV eye = GetEye(0);
    eye.m_center = (box.min + box.max) * 0.5;
    const EyeM eyeM = EyeM::EyeM_Copy(eye);
    Box2 projected;
    eyeM.ProjectBox(box.min, box.max, projected);
    // The device rectangle goes to the map as (left, bottom, right, top), so
    // that the view's up is the picture's up and the fit centres it.
    Map2D map;
    map.SetRects(rect.left, rect.bottom, rect.right, rect.top, projected.minX, projected.minY, projected.maxX,
                 projected.maxY);
    BlockLyL layers;
    dc->IntersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
    // An invisible frame of the whole picture: the header's bounds are the
    // image size whatever the drawing reaches.
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    if (kind == 2) {
        ImageAlpha alpha(rect);
        if (alpha.Prepare()) {
            const CRect inside(0, 0, alpha.GetWidth(), alpha.GetHeight());
            RenderLayoutGL(*this, alpha.GetDCGrey(), eye, map, layers, inside, RGB(128, 128, 128));
            RenderLayoutGL(*this, alpha.GetDCWhite(), eye, map, layers, inside, RGB(255, 255, 255));
            DrawImageToDC(dc, rect, alpha.GetDIB());
        }
    } else {
        layers.Hide(L"LayerName");
        Draw(dc, eyeM, map, layers);
    }
    picture.Close();
    return 1;
}
