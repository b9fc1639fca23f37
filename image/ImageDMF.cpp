// Metafile images: loading by playing, saving as metafile or raster, the
// alpha of a metafile and the drawing routes.
#include "image/ImageDMF.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "draw2d/MemoryDC.h"
#include "draw2d/MetaFile.h"
#include "draw2d/TitleCache.h"
#include "image/ImageLimits.h"
#include "platform/MessageBox.h"
#include "platform/MetaFileDC.h"
#include "system/Paths.h"
#include "system/Profile.h"

namespace {

// "Debug"/"MFtoDIB" and "MFtoDIB_Size", read once per process.
struct MFtoDIBDebug {
    int on;
    // Largest width and height in pixels, applied by MFtoDIB while on is non-zero.
    int size;
};

const MFtoDIBDebug& DebugSettings()
{
    // The profile is read at the first call; a later change to it has no effect until the process
    // starts again.
    static const MFtoDIBDebug settings = [] {
        Profile app(L"");
        return MFtoDIBDebug{app.GetInt(L"Debug", L"MFtoDIB", 0), app.GetInt(L"Debug", L"MFtoDIB_Size", 1000)};
    }();
    return settings;
}

bool HasMetaExt(const CString& path, bool emfOnly)
{
    const CString ext = GetExtLowerCS(path);
    return ext == L"emf" || (!emfOnly && ext == L"wmf");
}

// White over (-1, -1) to (width + 2, height + 2) with the DC's own brush.
void FillWhite(CDC* dc, int width, int height)
{
    const RECT all{-1, -1, width + 2, height + 2};
    dc->FillRect(&all, dc->GetCurrentBrush());
}

// A 32-bit memory picture of the metafile played onto white or black; 0 when
// the picture cannot be made or the file not played.
bool PlayInto(MemoryDC& memory, const wchar_t* path, int width, int height, bool white)
{
    if (!memory.Create(width, height, 32))
        return false;
    // For the black version nothing is painted, and the picture keeps the ground that Create gave
    // it.
    if (white)
        FillWhite(memory.GetCDC(), width, height);
    MetaFile mf(path);
    return mf.Draw(memory.GetCDC(), RECT{0, 0, width, height}) != 0;
}

// The memory picture's pixels into a coder image, top row first.
void ToCoderImage(const MemoryDC& memory, CImage& out)
{
    const int w = memory.GetWidth(), h = memory.GetHeight();
    out.CreateEx(w, h, 32, BI_RGB, nullptr, CImage::createAlphaChannel);
    BYTE* top = static_cast<BYTE*>(out.GetBits());
    // GetBits points at the top row, and the pitch is negative for a bottom-up picture, so the
    // offset must be computed as a signed value.
    for (int y = 0; y < h; ++y)
        std::memcpy(top + ptrdiff_t(y) * out.GetPitch(), memory.GetRow(y), size_t(w) * 4);
}

void NoticeFailure(bool save, HRESULT hr)
{
    if (AfxGetMainWnd())
        ShowImageNotice(CoderFailureText(save, hr), 500);
}

// The memory picture as a bitmap file (debug output).
void SaveMemoryPicture(const MemoryDC& memory, const CString& path)
{
    CImage picture;
    ToCoderImage(memory, picture);
    Image image;
    image.FromCImage(picture);
    image.FileIO(TRUE, path);
}

// to - from of a header's bounds, which the file can set to any values;
// held within int.
int BoundsSpan(LONG from, LONG to)
{
    // Subtracted in 64 bits because the difference can exceed 32: from -2000000000 to 2000000000
    // is 4000000000, which is then held at 2147483647. Reversed bounds give a negative span.
    const int64_t span = int64_t(to) - int64_t(from);
    return int(std::clamp<int64_t>(span, INT_MIN, INT_MAX));
}

} // namespace

// A file with the emf extension answers with its header's bounds; others are opened as WMF and
// answer from the placeable header. A failure gives (0, 0), which Load passes on to
// CheckImageSize.
CSize MetaFilePictureSize(const wchar_t* path)
{
    if (HasMetaExt(path, true)) {
        HENHMETAFILE emf = GetEnhMetaFileW(path);
        ENHMETAHEADER header;
        // The header is copied out, so the handle can be deleted before the bounds are used.
        const bool read = emf && GetEnhMetaFileHeader(emf, sizeof header, &header) != 0;
        if (emf)
            DeleteEnhMetaFile(emf);
        if (!read)
            return CSize(0, 0);
        return CSize(BoundsSpan(header.rclBounds.left, header.rclBounds.right),
                     BoundsSpan(header.rclBounds.top, header.rclBounds.bottom));
    }
    MetaFile mf(path);
    HMETAFILE wmf = mf.GetMetaFile(path);
    if (!wmf)
        return CSize(0, 0);
    DeleteMetaFile(wmf);
    const PlaceableHeader& p = mf.GetPlaceableHeader();
    if (p.key == 0 || p.inch == 0)
        return CSize(0, 0);
    // Converts to pixels at 96 per inch: 2880 units at 1440 per inch give 2880 * 96 / 1440 = 192.
    // Multiplying before dividing keeps the fraction until the end, and inch was checked above
    // because it is the divisor.
    return CSize(int(int64_t(p.right - p.left) * 96 / p.inch), int(int64_t(p.bottom - p.top) * 96 / p.inch));
}

ImageDMF::ImageDMF(const ImageDMF& other) : ImageRoot(other), Image(other), m_metaPath(other.m_metaPath) {}

ImageDMF::~ImageDMF()
{
    ImageRoot::FreeData();
    m_metaPath.Empty();
}

int ImageDMF::FreeData()
{
    m_metaPath.Empty();
    return Image::FreeData();
}

ImageDMF* ImageDMF::CopyFrom(const ImageDMF& other)
{
    ImageRoot::FreeData();
    Image::CopyFrom(&other);
    m_metaPath = other.m_metaPath;
    return this;
}

int ImageDMF::RememberMetaFilePath()
{
    m_metaPath = GetPath();
    return 1;
}

// A null or empty path stands for the image's own path. The extension decides; the file is not
// opened.
bool ImageDMF::IsMetaFile(const wchar_t* path) const
{
    return HasMetaExt(path && *path ? CString(path) : GetPath(), false);
}

bool ImageDMF::IsEMF(const wchar_t* path) const
{
    return HasMetaExt(path && *path ? CString(path) : GetPath(), true);
}

int ImageDMF::Load(const wchar_t* path)
{
    const CString target = path && *path ? CString(path) : GetPath();
    if (target.IsEmpty())
        return 0;
    if (!IsMetaFile(target)) {
        if (!Image::Load(target))
            return 0;
    } else {
        // A metafile the player cannot read, or too large a picture, fails
        // (rather than loading without pixels).
        const CSize size = MetaFilePictureSize(target);
        MemoryDC memory;
        // The size test stands first, so a refused size ends the condition before PlayInto creates
        // a picture.
        if (!CheckImageSize(size.cx, size.cy).IsEmpty() || !PlayInto(memory, target, size.cx, size.cy, true))
            return 0;
        CImage picture;
        ToCoderImage(memory, picture);
        FromCImage(picture);
    }
    // A metafile that failed has returned before its path is recorded. RememberMetaFilePath copies
    // GetPath and so has to follow SetPath.
    SetPath(target);
    RememberMetaFilePath();
    return 1;
}

int ImageDMF::Save(const wchar_t* path)
{
    const CString target = path && *path ? CString(path) : GetPath();
    if (target.IsEmpty())
        return 0;
    // Load played the metafile onto white, which loses its transparency, so a raster copy is made
    // by playing the original again. MFtoDIB returns an Image, so this Save is not a call back
    // into ImageDMF::Save.
    if (IsMetaFile(m_metaPath) && !IsMetaFile(target))
        return MFtoDIB(*this, target).Save(target);
    if (GetPixelCount() > 0) {
        // The picture gets at least 24 bits: a depth of 8 becomes 24, while 32 stays and adds the
        // alpha channel.
        const int bits = std::max(24, GetBitDepth());
        CImage picture;
        // Starts as a failure, so that a failed CreateEx takes the same way as a failed Save.
        HRESULT hr = E_FAIL;
        if (picture.CreateEx(GetWidth(), GetHeight(), bits, BI_RGB, nullptr,
                             bits == 32 ? CImage::createAlphaChannel : 0)) {
            ToCImage(picture);
            hr = picture.Save(target);
        }
        if (SUCCEEDED(hr))
            return 1;
        NoticeFailure(true, hr);
    }
    // Reached without pixels or after the encoder failed: a raster target goes to FileIO, and a
    // metafile target is made by drawing the image into a new metafile.
    if (!IsMetaFile(target))
        return FileIO(TRUE, target);
    MetaFile mf(target);
    const RECT rect{0, 0, GetWidth(), GetHeight()};
    if (!mf.Create(nullptr, &rect, target))
        return 0;
    ImageRoot::Draw(mf.GetDC(), 0, 0, GetWidth(), GetHeight());
    mf.Close();
    return 1;
}

// An image whose own path is a metafile is drawn directly. Otherwise memoryDC = 0 composes on
// white first, and print matters only when memoryDC is non-zero: 0 draws with alpha, another value
// goes through a temporary metafile.
bool ImageDMF::Draw(CDC* dc, const RECT& rect, int memoryDC, int print)
{
    if (IsMetaFile(nullptr))
        return ImageRoot::Draw(dc, rect.left, rect.top, rect.right, rect.bottom) != 0;
    if (memoryDC == 0)
        return DrawViaMemoryDC(dc, rect);
    if (print == 0)
        return DrawAlpha(dc, rect.left, rect.top, rect.right, rect.bottom) != 0;
    return Print(dc, rect);
}

bool ImageDMF::DrawViaMemoryDC(CDC* dc, const RECT& rect)
{
    if (Pixels().empty() || !UpdateHeader() || GetPixelCount() == 0)
        return false;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    MemoryDC memory;
    if (!memory.Create(std::max(w, 1), std::max(h, 1), 32))
        return false;
    // Both sides are at least 1, so an empty or mirrored rect still gets a usable memory picture;
    // the final Draw receives the original corners.
    const RECT all{0, 0, std::max(w, 1), std::max(h, 1)};
    memory.GetCDC()->FillSolidRect(&all, RGB(255, 255, 255));
    ImageRoot::Draw(memory.GetCDC(), 0, 0, all.right, all.bottom);
    memory.Draw(dc, rect.left, rect.top, rect.right, rect.bottom, GetRasterOpSetting());
    return true;
}

bool ImageDMF::Print(CDC* dc, const RECT& rect)
{
    if (Pixels().empty() || !UpdateHeader() || GetPixelCount() == 0)
        return false;
    const CString name = (GetPath().IsEmpty() ? CString(L".\\PrintTmp.dib") : GetPath()) + L".tmp";
    MetaFileSE temp;
    temp.SetFileName(TitleMFCacheNameImage(name, 0));
    // The recording is made in image pixels, and scaling to rect is left to the playback below.
    const RECT frame{0, 0, GetWidth(), GetHeight()};
    if (CDC* record = temp.CreateTemp(nullptr, &frame, false)) {
        DrawAlpha(record, 0, 0, GetWidth(), GetHeight());
        temp.Close();
    }
    const CString emf = temp.GetFileName();
    MetaFile(emf).Draw(dc, rect);
    // The temporary file still exists on return; its name is just added to m_toDelete after the
    // playback.
    m_toDelete.Add(emf);
    return true;
}

// Finds the transparent parts by playing the metafile twice, onto white and onto black. Where the
// drawing covers a pixel both pictures agree; where the ground shows through they differ.
Image MFtoDIB(const ImageDMF& image, const wchar_t* output)
{
    int w = 500, h = 500;
    if (image.GetPixelCount() > 0) {
        w = image.GetWidth();
        h = image.GetHeight();
    }
    const MFtoDIBDebug& debug = DebugSettings();
    if (debug.on) {
        w = std::min(w, debug.size);
        h = std::min(h, debug.size);
    }
    const CString meta = image.GetMetaFilePath();
    MemoryDC white, black;
    PlayInto(white, meta, w, h, true);
    PlayInto(black, meta, w, h, false);
    const CString out = output ? output : L"";
    if (debug.on) {
        SaveMemoryPicture(white, out + L"1.dib");
        SaveMemoryPicture(black, out + L"2.dib");
    }
    Image result(image);
    result.Create(w, h);
    result.SetBitDepth(32);
    // Rows are tested for null in both pictures, so a picture without rows ends the loop before
    // any comparison.
    for (int y = 0; y < h && white.GetRow(y) && black.GetRow(y); ++y) {
        const uint32_t* a = reinterpret_cast<const uint32_t*>(white.GetRow(y));
        const uint32_t* b = reinterpret_cast<const uint32_t*>(black.GetRow(y));
        // Memory rows run from the top, image rows from the bottom.
        const int row = h - 1 - y;
        // Red in both pictures, 0x00FF0000, becomes 0xFFFF0000; bare ground, 0x00FFFFFF against
        // 0x00000000, becomes 0. A partly covered edge pixel differs as well, so a pixel ends up
        // either opaque or empty.
        for (int x = 0; x < w; ++x)
            result.SetPixelXY(x, row, a[x] == b[x] ? (a[x] | 0xFF000000u) : 0u);
    }
    if (debug.on)
        result.FileIO(TRUE, out + L"i.bmp");
    return result;
}
