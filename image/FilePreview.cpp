// File previews: fitting, the shell's thumbnails and icons, the drawers.
#include "image/FilePreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "draw2d/MemoryDC.h"
#include "draw2d/MetaFile.h"
#include "draw2d/PreviewCache.h"
#include "draw2d/TitleCache.h"
#include "image/ImageAlpha.h"
#include "image/ImageDMF.h"
#include "image/ImageLimits.h"
#include "image/i_DIB.h"
#include "platform/MetaFileDC.h"
#include "platform/ShellIcons.h"
#include "platform/ShellThumbnail.h"
#include "platform/SysColors.h"
#include "platform/Wnd.h"
#include "system/EnvKAVO.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TimeText.h"

namespace {

// Draws previews of files into a box on a device context and makes thumbnail images on disk.
// Bitmaps and icons share one placement computation, whose result this struct carries to the blit
// or the icon call; EMF files drawn directly go through an aspect fit of their own. A drawer gets
// its path first, fetches a thumbnail or else an icon at its first draw, and reuses it until it is
// reset. Thumbnails on disk are tied to their source by modification time: an outdated one is
// deleted before the check that makes a missing one.
struct Placement {
    int x, y, w, h;
    bool stretched;
};

// Where a picture of bw x bh goes in the box; w and h 0 mean its own size.
Placement Place(int x1, int y1, int x2, int y2, int bw, int bh, int fit, int stretch)
{
    // The corners may come in any order; the box is normalised to its top left corner and positive
    // sides.
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int W = std::abs(x2 - x1), H = std::abs(y2 - y1);
    if (fit && stretch && W >= 1 && H >= 1)
        return {left, top, W, H, true};
    // A zero side takes the picture's own length, so a box that is a single point draws the
    // picture at its own size from there.
    const int w = W ? W : bw, h = H ? H : bh;
    if (!fit && bw <= w && bh <= h)
        return {left + (w - bw) / 2, top + (h - bh) / 2, bw, bh, false};
    if (bw > 0 && bh > 0) {
        // The smaller of h / bh and w / bw, compared by cross multiplication in 64 bits so that
        // large sides do not overflow. A 200 x 100 picture in a 100 x 100 box: 20000 is not below
        // 10000, so s = 100 / 200 = 0.5, giving 100 x 50 placed 25 below the top. Small pictures
        // are enlarged the same way when fit is set.
        const double s = int64_t(bw) * h < int64_t(bh) * w ? double(h) / bh : double(w) / bw;
        const int dw = int(bw * s), dh = int(bh * s);
        return {left + (w - dw) / 2, top + (h - dh) / 2, dw, dh, false};
    }
    return {left, top, 0, 0, false};
}

CSize BitmapSize(HBITMAP bitmap)
{
    // The height is taken without its sign, and a null or unreadable bitmap counts as 0 x 0, which
    // Place answers with an empty size.
    BITMAP info{};
    return bitmap && bitmap->GetBitmap(&info) ? CSize(info.bmWidth, std::abs(info.bmHeight)) : CSize(0, 0);
}

bool PlayFitted(CDC* dc, const wchar_t* emf, const RECT& r)
{
    HENHMETAFILE mf = GetEnhMetaFileW(emf);
    const CRect fitted = FitEMFRect(emf, r);
    if (mf) {
        PlayEnhMetaFile(dc->GetSafeHdc(), mf, &fitted);
        DeleteEnhMetaFile(mf);
    }
    // True even when the metafile could not be opened, so the result does not tell whether
    // anything was played.
    return true;
}

bool IsEmf(const std::wstring& path)
{
    return GetExtLowerCS(path.c_str()) == L"emf";
}

// A metafile played onto white at its picture's aspect within the size.
HBITMAP MetaFileThumbnail(const wchar_t* path, int width, int height)
{
    const CSize picture = MetaFilePictureSize(path);
    if (picture.cx <= 0 || picture.cy <= 0)
        return nullptr;
    MemoryDC memory;
    if (!memory.Create(width, height, 32))
        return nullptr;
    const RECT all{0, 0, width, height};
    memory.GetCDC()->FillSolidRect(&all, RGB(255, 255, 255));
    if (!MetaFile(path).Draw(memory.GetCDC(), all))
        return nullptr;
    // The pixels are gathered row by row into one block, so nothing here relies on the rows of the
    // memory DC lying next to each other. The caller owns the bitmap made from them.
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(memory.GetRow(y)), width, &pixels[size_t(y) * width]);
    return BitmapFromPixels(width, height, pixels.data());
}

} // namespace

CRect FitEMFRect(const wchar_t* emf, const RECT& r)
{
    // Starting from r's own size means that an unreadable file or header yields r's aspect, and so
    // a rectangle filling r.
    CSize picture(r.right - r.left, r.bottom - r.top);
    if (HENHMETAFILE mf = GetEnhMetaFileW(emf)) {
        ENHMETAHEADER header;
        if (GetEnhMetaFileHeader(mf, sizeof header, &header))
            picture = CSize(header.rclBounds.right - header.rclBounds.left,
                            header.rclBounds.bottom - header.rclBounds.top);
        DeleteEnhMetaFile(mf);
    }
    if (picture.cx == 0 || picture.cy == 0)
        return CRect(r);
    double w = r.right - r.left, h = r.bottom - r.top;
    // The side with room to spare is shortened. Bounds of 200 x 100 in a 100 x 100 rectangle at
    // the origin: 0.5 is not above 1, so h becomes 100 * 100 / 200 = 50 and the result is (0,
    // 25)-(100, 75).
    if (w / picture.cx > h / picture.cy)
        w = h * picture.cx / picture.cy;
    else
        h = w * picture.cy / picture.cx;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Both halves are truncated toward zero by the same amount, so the rectangle stays symmetric
    // about the centre: a width of 101 gives 50 on either side.
    return CRect(cx - int(w * 0.5), cy - int(h * 0.5), cx - int(w * -0.5), cy - int(h * -0.5));
}

bool StretchBlitBitmap(CDC* dc, int x, int y, HBITMAP bitmap, int width, int height)
{
    if (!bitmap || !dc)
        return false;
    const CSize source = BitmapSize(bitmap);
    // One zero side is enough to replace both, so a caller cannot fix one side and have the other
    // follow.
    if (width == 0 || height == 0) {
        width = source.cx;
        height = source.cy;
    }
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return false;
    CBitmap* old = memory.SelectObject(bitmap);
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(x, y, width, height, &memory, 0, 0, source.cx, source.cy, SRCCOPY);
    // The bitmap must leave the DC before the caller deletes it, since GDI does not delete a
    // bitmap that is still selected.
    memory.SelectObject(old);
    memory.DeleteDC();
    return true;
}

bool DrawBitmapFit(CDC* dc, int x1, int y1, int x2, int y2, HBITMAP bitmap, int fit, int stretch)
{
    if (!bitmap)
        return false;
    const CSize size = BitmapSize(bitmap);
    const Placement p = Place(x1, y1, x2, y2, size.cx, size.cy, fit, stretch);
    return StretchBlitBitmap(dc, p.x, p.y, bitmap, p.w, p.h);
}

bool DrawIconFit(CDC* dc, int x1, int y1, int x2, int y2, HICON icon, int fit, int stretch)
{
    if (!icon || !dc)
        return false;
    const CSize size = GetIconSize(icon);
    const Placement p = Place(x1, y1, x2, y2, size.cx, size.cy, fit, stretch);
    return DrawIconEx(dc->GetSafeHdc(), p.x, p.y, icon, p.w, p.h, 0, nullptr, DI_NORMAL) != FALSE;
}

bool FillClientRect(CWnd* window, COLORREF color)
{
    if (!window)
        return false;
    if (!IsWindow(window->GetSafeHwnd()))
        return true;
    CRect rect;
    window->GetClientRect(&rect);
    CClientDC dc(window);
    dc.FillSolidRect(&rect, color == COLORREF(-1) ? GetSysColor(COLOR_WINDOW) : color);
    return true;
}

HBITMAP ShellThumbnailBitmap(const wchar_t* path, int width, int height)
{
    if (!path || !FileExistsW(path))
        return nullptr;
    const CString ext = GetExtLowerCS(path);
    // Metafiles are rendered here into a buffer of width x height pixels, so the size is checked
    // first; an empty message means it is accepted.
    if (ext == L"emf" || ext == L"wmf")
        return CheckImageSize(width, height).IsEmpty() ? MetaFileThumbnail(path, width, height) : nullptr;
    return ExtractPictureThumbnail(path, width, height, ImagePixelLimit());
}

HICON ShellIcon(const wchar_t* path)
{
    SHFILEINFOW info;
    SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_ICON);
    return info.hIcon;
}

D_Image::~D_Image()
{
    // Within a destructor the virtual call binds to D_Image's own Reset, even when the object is a
    // derived drawer.
    Reset();
}

bool D_Image::Reset()
{
    if (m_thumbnail)
        DeleteObject(m_thumbnail);
    if (m_icon)
        DestroyIcon(m_icon);
    m_thumbnail = nullptr;
    m_icon = nullptr;
    m_width = m_height = 512;
    m_path.clear();
    return true;
}

bool D_Image::SetPath(const std::wstring& path)
{
    // The held thumbnail and icon belong to the old path; without this, Draw would find them and
    // show the previous file.
    Reset();
    m_path = path;
    return true;
}

bool DrawFilePreview(CWnd* window, const wchar_t* path)
{
    FillClientRect(window, COLORREF(-1));
    const std::wstring file = path ? path : L"";
    std::wstring candidate = ChangeExt(file, L"emf");
    if (!FileExistsW(candidate))
        candidate = GetPreviewCacheName(file);
    // The drawer lives for this call only, so its thumbnail or icon is made anew each time and
    // freed on return. When neither EMF exists, it is given the file itself.
    D_I_E drawer;
    drawer.SetPath(FileExistsW(candidate) ? candidate : file);
    drawer.DrawInWindow(window);
    return true;
}

bool D_Image::DrawInWindow(CWnd* window)
{
    if (m_path.empty() || !window)
        return false;
    CRect rect;
    window->GetClientRect(&rect);
    CClientDC dc(window);
    // Draw is virtual, so a D_I_E reaches its metafile playing through this same function.
    return Draw(&dc, rect.left, rect.top, rect.right, rect.bottom);
}

bool D_Image::Draw(CDC* dc, int left, int top, int right, int bottom)
{
    if (m_path.empty())
        return false;
    // The picture is made once, at the size of the first box but at least 32 a side. A later draw
    // into another box scales that same picture: one made for 400 x 300 is enlarged for 800 x 600
    // until Reset. If neither thumbnail nor icon was obtained, the next draw tries again.
    if (!m_thumbnail && !m_icon) {
        if (!FileExistsW(m_path))
            return false;
        m_width = std::max(32, std::abs(right - left));
        m_height = std::max(32, std::abs(bottom - top));
        m_thumbnail = ShellThumbnailBitmap(m_path.c_str(), m_width, m_height);
        if (!m_thumbnail)
            m_icon = ShellIcon(m_path.c_str());
    }
    if (m_thumbnail)
        return DrawBitmapFit(dc, left, top, right, bottom, m_thumbnail, 1, 0);
    if (m_icon)
        return DrawIconFit(dc, left, top, right, bottom, m_icon, 1, 0);
    return false;
}

bool D_I_E::Draw(CDC* dc, int left, int top, int right, int bottom)
{
    if (m_path.empty())
        return false;
    // EMF files bypass the base class, so no thumbnail or icon is held for them; a WMF takes the
    // base route.
    if (IsEmf(m_path))
        return PlayFitted(dc, m_path.c_str(), RECT{left, top, right, bottom});
    return D_Image::Draw(dc, left, top, right, bottom);
}

bool PlayEMFInWindow(CWnd* window, const wchar_t* emf)
{
    if (!window)
        return false;
    CRect rect;
    window->GetClientRect(&rect);
    CClientDC dc(window);
    return PlayFitted(&dc, emf, rect);
}

i_DIB i_DIB::FromShellIcon(const wchar_t* path, int size)
{
    HICON icon = ShellIcon(path);
    if (!icon)
        return i_DIB();
    MemoryDC memory;
    i_DIB picture;
    if (memory.Create(size, size, 32)) {
        const RECT all{0, 0, size, size};
        memory.GetCDC()->FillSolidRect(&all, RGB(240, 240, 255));
        // A margin of 10 is left on each side and the icon is stretched over the rest: size 100
        // gives an 80 x 80 icon at (10, 10).
        DrawIconFit(memory.GetCDC(), 10, 10, size - 10, size - 10, icon, 1, 1);
        picture = i_DIB::FromMemoryDC(memory);
    }
    DestroyIcon(icon);
    return picture;
}

bool MakeThumbImage(const wchar_t* source, const wchar_t* output, int size)
{
    size = std::max(size, 10);
    i_DIB picture;
    HBITMAP thumbnail = ShellThumbnailBitmap(source, size, size);
    const bool fromShell = thumbnail != nullptr;
    if (fromShell) {
        picture = i_DIB::FromHBITMAP(thumbnail);
        DeleteObject(thumbnail);
    } else {
        picture = i_DIB::FromShellIcon(source, size);
    }
    if (EnvKAVO_GetInt(L"Debug", L"dump_dib", 0) != 0)
        SaveDIB_BMP32(picture, std::wstring(output) + L".dib");
    if (!picture.IsEmpty()) {
        Image image = ImageFromDIB(picture);
        image.Save(output);
        const F_Stat made(output), from(source);
        // Only a shell thumbnail takes the source's time. An icon picture keeps the time of its
        // writing, so DeleteIfTimeDiffers normally removes it at the next call and the shell is
        // asked for a thumbnail again.
        if (fromShell && !made.IsError() && !from.IsError() && made.GetMTime() != from.GetMTime())
            TouchFile(output, from.GetMTime());
    }
    // When no picture could be made, nothing is saved, and a file left from before still gives
    // true.
    return FileExistsW(output);
}

bool DeleteIfTimeDiffers(const std::wstring& thumbnail, const std::wstring& source)
{
    const auto timeOf = [](const std::wstring& path) {
        const F_Stat st(path);
        return st.IsError() ? int64_t(0) : st.GetMTime();
    };
    const int64_t made = timeOf(thumbnail);
    const int64_t from = timeOf(source);
    // A missing source counts as time 0, so a thumbnail dated 4 or later is removed with it.
    if (made != from && made / 4 != from / 4)
        DeleteFileW(thumbnail.c_str());
    return true;
}

bool EnsureThumbImageAt(const std::wstring& source, const std::wstring& thumbnail, int size)
{
    // This must come before the existence test, which would otherwise accept an outdated file. If
    // the deletion fails, the old file stays in use.
    DeleteIfTimeDiffers(thumbnail, source);
    if (!FileExistsW(thumbnail))
        MakeThumbImage(source.c_str(), thumbnail.c_str(), size);
    return FileExistsW(thumbnail);
}

CString MakeImageCacheEMF(const wchar_t* source, const Image& image)
{
    const CString cache = TitleMFCacheNameImage(source, 0);
    {
        UndoAttribute attributes(cache.GetString());
        attributes.ClearReadOnly();
        attributes.ClearHidden();
        attributes.ClearSystem();
        WriteImageEMF(i_DIB::FromImage(image), cache.Std());
    }
    CopyModTimeIfExist(cache, source);
    return cache;
}
