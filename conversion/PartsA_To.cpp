/*
 * Fits a whole model into a picture and sends it to a window, an off-screen bitmap, an enhanced
 * metafile or a numbered text dump. MakeFit settles the eye, the projected extent, the picture
 * size and the mapping in that order, since each step needs the one before. A dump runs from
 * DumpEfw through SaveWithTitleImage to ExportEMF, and the dump counter is the state kept between
 * calls.
 */
#include "conversion/PartsA_To.h"

#include <algorithm>
#include <cmath>

#include "draw2d/MemoryDC.h"
#include "draw2d/MetaFile.h"
#include "draw2d/TitleCache.h"
#include "geometry/Map2D.h"
#include "platform/CDC.h"
#include "platform/Wnd.h"
#include "system/DelFiles.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/TempFolders.h"
#include "system/TextArchive.h"
#include "system/TimeText.h"

namespace {

constexpr int kMinSide = 10;
constexpr int kMaxSide = 10000;
constexpr int kEmfDefaultSide = 500;
constexpr int kOffscreenDefaultSide = 100;
constexpr double kEmfPenWidth = 0.5;

// Raised before each dump: the first dump of a run gets 1.
int g_dumpCounter = 0;

} // namespace

struct PartsA_To::Fit {
    EyeM eye;
    int width = 0;
    int height = 0;
    Map2D map;
};

EyeM PartsA_To::FittedEye(const EyeM& eye) const
{
    const Box3 box = GetExtent();
    const double d = (box.max - box.min).Length();
    EyeM fitted(eye);
    // The position grows with the diagonal, which keeps the eye's distance in proportion to the
    // model: an extent of 3 by 4 by 12 multiplies it by 13.
    fitted.SetPosKind(eye.m_pos * d, 'P');
    fitted.SetCenterMid(box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
    return fitted;
}

int PartsA_To::TitleEyeCode() const
{
    const Box3 box = GetExtent();
    if (box.max.x - box.min.x == 0)
        return 'r';
    if (box.max.y - box.min.y == 0)
        return 'f';
    return box.max.z - box.min.z != 0 ? 'R' : 'n';
}

void PartsA_To::FitPictureSize(int& width, int& height, const Box2& extent, int defaultSize)
{
    if (width == 0 && height == 0)
        width = height = defaultSize;
    // A missing side copies the other: 0 by 300 becomes 300 by 300, and 5 by 4 becomes 10 by 10.
    if (width < kMinSide)
        width = height = std::max(height, kMinSide);
    else if (height < kMinSide)
        height = width;
    const double a = (extent.maxY - extent.minY) / (extent.maxX - extent.minX);
    // A projection without width or height has no aspect to fit to.
    if (std::isfinite(a) && a > 0) {
        // A wide extent keeps the width, a tall one the height: 500 by 500 becomes 500 by 250 for
        // a = 0.5 and 250 by 500 for a = 2.
        if (a < 1.0)
            height = int(std::clamp(width * a, 0.0, double(kMaxSide)));
        else
            width = int(std::clamp(height / a, 0.0, double(kMaxSide)));
    }
    width = std::clamp(width, kMinSide, kMaxSide);
    height = std::clamp(height, kMinSide, kMaxSide);
}

PartsA_To::Fit PartsA_To::MakeFit(const EyeM& eye, int width, int height, int defaultSize) const
{
    Fit fit;
    fit.eye = FittedEye(eye);
    const Box3 box = GetExtent();
    Box2 extent;
    fit.eye.ProjectBox(box.min, box.max, extent);
    fit.width = width;
    fit.height = height;
    FitPictureSize(fit.width, fit.height, extent, defaultSize);
    // Needs the final size; the height stands before the 0 so that the extent's minY is paired
    // with the bottom of the picture.
    fit.map.SetRects(0, fit.height, fit.width, 0, extent.minX, extent.minY, extent.maxX, extent.maxY);
    return fit;
}

bool PartsA_To::DrawFit(CWnd* wnd)
{
    if (!wnd)
        return true;
    EyeM preset;
    preset.SetPresetCode(DefaultEyeCode());
    return DrawInWnd(wnd, FittedEye(preset));
}

bool PartsA_To::RenderOffscreen(const wchar_t*, const EyeM& eye, int width, int height)
{
    Fit fit = MakeFit(eye, width, height, kOffscreenDefaultSide);
    MemoryDC picture;
    if (!picture.Create(fit.width, fit.height, 24))
        return true;
    CDC* dc = picture.GetCDC();
    // The rectangle overhangs the picture on each side, so its outline falls outside and only its
    // fill shows.
    dc->Rectangle(-1, -1, fit.width + 2, fit.height + 2);
    dc->SetStretchBltMode(HALFTONE);
    MakeDisplayData(dc, fit.eye, fit.map);
    picture.Delete();
    return true;
}

bool PartsA_To::ExportEMF(const wchar_t* path, const EyeM& eye, int width, int height)
{
    Fit fit = MakeFit(eye, width, height, kEmfDefaultSide);
    // Declared ahead of the metafile and so destroyed after it: the attributes come back once the
    // file is closed.
    UndoAttribute attributes(path);
    attributes.ClearRHS();
    EnhMetaF metafile;
    if (!metafile.Create(path))
        return false;
    CDC* dc = metafile.GetDC();
    if (!dc) {
        metafile.Close();
        return false;
    }
    // The pen width is set on a copy, which leaves this list's own pens alone.
    PartsA drawn(*this);
    for (int i = 0; i < drawn.GetCount(); ++i)
        drawn.At(i).MetricP::SetWidth(kEmfPenWidth);
    drawn.MakeDisplayData(dc, fit.eye, fit.map);
    metafile.Close();
    return true;
}

bool PartsA_To::SaveWithTitleImage(const wchar_t* path)
{
    SaveTextFileCS(path, CString(ToText().c_str()), false);
    const CString image = TitleMFCacheNameImage(path, 0);
    EyeM eye;
    eye.SetPresetCode(TitleEyeCode());
    ExportEMF(image, eye, 0, 0);
    // Comes last, because writing the image gives it a new time.
    CopyModTime(image, path);
    return true;
}

bool PartsA_To::DumpTagged(const wchar_t* tag)
{
    return DumpEfw(1, tag);
}

std::wstring PartsA_To::DumpFileName(const wchar_t* tag, int counter)
{
    const std::wstring given = tag ? tag : L"";
    // The tag "ab" gives "ab___" and "abcdefg" gives "abcde"; with counter 7 the first file is
    // "ab___07.efw".
    const std::wstring stem = given.empty() ? NowToText(L"%H%M_") : (given + L"______").substr(0, 5);
    CString name;
    name.Format(L"%s%02d.efw", stem.c_str(), counter);
    return std::wstring(name);
}

bool PartsA_To::DumpEfw(int flag, const wchar_t* tag)
{
    // After 99 comes 0, so a tag's names repeat after 100 dumps.
    g_dumpCounter = (g_dumpCounter + 1) % 100;
    const std::wstring path = GetDatedWorkFolder() + DumpFileName(tag, g_dumpCounter);
    if (flag) {
        DelFF_E_DeleteShared(path);
        DelFF_E_DeleteShared(std::wstring(TitleMFCacheNameImage(path.c_str(), 0)));
        CleanToolTempFolder();
    }
    return SaveWithTitleImage(path.c_str());
}
