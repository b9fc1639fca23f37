/*
 * Makes pictures with a transparent background out of renderings that carry no alpha, and plays
 * pictures into device contexts and EMF files. RenderPgons fills a grey and a white rendering, and
 * MakeImage keeps the pixels on which both agree. Prepare has to come before the drawing, and the
 * image has to be made before Release deletes the renderings. MakeThumbnailEMF sends the result
 * through WriteImageEMF, which chooses between stretching, masked runs and alpha blending. An
 * i_DIB holds its rows bottom-up, so loops that meet a top-down surface count one side backwards.
 */
#include "image/ImageAlpha.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "geometry/Eye.h"
#include "geometry/d3D_Polygons.h"
#include "gl/RenderPgonsGL.h"
#include "platform/MetaFileDC.h"
#include "platform/Rle8.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/TempFolders.h"

ImageAlpha::ImageAlpha(int size)
{
    if (size > 0)
        m_width = m_height = size;
}

ImageAlpha::ImageAlpha(const RECT& rect)
{
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w > 0) {
        m_width = w;
        m_height = h < 1 ? w : h;
    }
}

ImageAlpha::~ImageAlpha()
{
    Release();
    m_image.FreeBits();
}

// Call it before Prepare or after Release, because MakeImage walks the existing renderings by
// these sides.
bool ImageAlpha::SetSize(int width, int height)
{
    if (width < 1)
        return false;
    m_width = width;
    m_height = height >= 1 ? height : width;
    return true;
}

CDC* ImageAlpha::GetDCGrey()
{
    Prepare();
    return m_grey.GetCDC();
}

CDC* ImageAlpha::GetDCWhite()
{
    Prepare();
    return m_white.GetCDC();
}

i_DIB ImageAlpha::GetDIB()
{
    // The image is built anew on each call, so it shows what has been drawn up to now.
    MakeImage();
    return m_image;
}

bool ImageAlpha::Prepare()
{
    // Both context getters come through here, so a second call must not clear what was already
    // drawn.
    if (m_ready)
        return true;
    if (m_width < 1)
        m_width = 10;
    if (m_height < 1)
        m_height = 10;
    // When the second rendering fails the first one exists already; Release deletes it, so there
    // is never one without the other.
    if (!m_grey.Create(m_width, m_height, 32) || !m_white.Create(m_width, m_height, 32)) {
        Release();
        return false;
    }
    // One pixel wider than the rendering on each side, so that the fill reaches the edges.
    const CRect all(-1, -1, m_width + 2, m_height + 2);
    CDC* grey = m_grey.GetCDC();
    grey->Rectangle(&all);
    grey->FillSolidRect(&all, kGrey);
    m_white.GetCDC()->FillSolidRect(&all, kWhite);
    // Set last, so that m_ready stands only for two renderings that exist and are filled.
    m_ready = true;
    return true;
}

bool ImageAlpha::Release()
{
    m_grey.Delete();
    m_white.Delete();
    m_ready = false;
    return true;
}

bool ImageAlpha::MakeImage()
{
    // Release leaves no bits behind, so a call after it, or before the first Prepare, ends here.
    if (!m_grey.GetBits() || !m_white.GetBits()) {
        // Nothing was rendered: no picture rather than one of zeros.
        m_image.Clear();
        return true;
    }
    m_image.Create(m_width, m_height);
    Message progress;
    progress.SetTextRange(L"画像の作成中 ...", m_height);
    const size_t w = size_t(m_width);
    for (int y = 0; y < m_height; ++y) {
        // The renderings keep their rows top-down, the image bottom-up.
        const auto* grey = reinterpret_cast<const uint32_t*>(m_grey.GetRow(m_height - 1 - y));
        const auto* white = reinterpret_cast<const uint32_t*>(m_white.GetRow(m_height - 1 - y));
        uint32_t* out = m_image.Pixels().data() + size_t(y) * w;
        // An untouched pixel is 0x00646464 on one side and 0x00FFFFFF on the other and becomes 0.
        // One drawn as 0x00102030 in both becomes 0xFF102030. A pixel that was mixed with its
        // background differs between the two and is dropped as well. Opaque black stays apart from
        // transparent, as 0xFF000000 against 0.
        for (size_t x = 0; x < w; ++x)
            out[x] = grey[x] == white[x] ? grey[x] | 0xFF000000u : 0;
        progress.Step();
    }
    return true;
}

bool ImageAlpha::CopyReachedToWhite(const CRect& rect, const std::vector<uint8_t>& reached)
{
    const int w = rect.Width(), h = rect.Height();
    // The signs are tested before the product, since a negative side would turn into a huge
    // unsigned number. Prepare stands last, so a list that does not fit creates no renderings.
    if (w < 0 || h < 0 || reached.size() != size_t(w) * size_t(h) || !Prepare())
        return false;
    // Clips the columns to the rendering. For rect.left = -3, w = 10 and m_width = 5 this gives 3
    // to 8, which are columns 0 to 4 of the rendering; the loop below clips the rows in the same
    // way.
    const int left = std::max(0, -rect.left), right = std::min(w, m_width - rect.left);
    for (int y = std::max(0, -rect.top); y < h && rect.top + y < m_height; ++y) {
        const auto* grey = reinterpret_cast<const uint32_t*>(m_grey.GetRow(rect.top + y));
        auto* white = reinterpret_cast<uint32_t*>(m_white.GetRow(rect.top + y));
        // Indexed by the unclipped width, because the list covers the whole rectangle, hidden
        // parts included.
        const uint8_t* drawn = reached.data() + size_t(y) * size_t(w);
        for (int x = left; x < right; ++x)
            if (drawn[x])
                white[rect.left + x] = grey[rect.left + x];
    }
    return true;
}

i_DIB i_DIB::RenderPgons(const d3D_PgonsA& sets, const CRect& rect, const EyeM& eye)
{
    ImageAlpha alpha(rect);
    alpha.Prepare();
    // The drawing gives every pixel it reaches the same colour on any
    // background: the rendering on white is the grey one where it reached.
    std::vector<uint8_t> reached;
    RenderPgonsGLReached(sets, alpha.GetDCGrey(), rect, eye, 0x808080, reached);
    // Without a usable list of reached pixels the scene is drawn a second time on white, which
    // gives MakeImage the same pair to compare.
    if (reached.empty() || !alpha.CopyReachedToWhite(rect, reached))
        RenderPgonsGL(sets, alpha.GetDCWhite(), rect, eye, 0xFFFFFF);
    // Taken before Release, which deletes the renderings the image is made from; the image itself
    // is not touched by it.
    const i_DIB image = alpha.GetDIB();
    alpha.Release();
    return TrimDIB(image, 5);
}

namespace {

// Whether the path lies inside the folder (compared without regard to the
// separator's kind or a trailing one).
bool IsInside(std::wstring path, std::wstring folder)
{
    // Both texts get the same separators first, since the comparison below is character by
    // character.
    for (std::wstring* s : {&path, &folder})
        for (wchar_t& c : *s)
            if (c == L'/')
                c = L'\\';
    folder = DelLastSep(folder);
    // The character after the folder must be a separator, so "C:\Temp2\a" is not inside "C:\Temp".
    // The length test asks for at least one character behind that separator, so the folder is not
    // inside itself.
    return !folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0
           && path[folder.size()] == L'\\';
}

bool IsProgramFolderPath(const std::wstring& path)
{
    return IsInside(path, GetTempFolder()) || IsInside(path, std::wstring(GetProductCacheFolderCS()));
}

constexpr DWORD kProtectedBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

} // namespace

std::wstring MakeThumbnailEMF(const std::wstring& source, const std::wstring& emfPath, const d3D_PgonsA& sets,
                              const P3& direction)
{
    // Lives until the function returns, so it outlasts both the writing of the file and the
    // copying of its time.
    UndoAttribute attributes(emfPath);
    if (!attributes.IsError() && attributes.Has(kProtectedBits)) {
        // Only the program's own files lose their protection for the write.
        if (!IsProgramFolderPath(emfPath) || !attributes.ClearRHS())
            return std::wstring();
    }
    const CRect rect(0, 0, 500, 500);
    const Box3 box = sets.GetExtent();
    const P3 diagonal = box.max - box.min;
    // The box's diagonal scales the eye's distance with the model. A box of 3 x 4 x 0 has d = 5,
    // which puts the eye of the default direction at (-3000, -5000, 3500) from the centre.
    const double d = std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z);
    const P3 center((box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, (box.min.z + box.max.z) / 2);
    const EyeM eye = EyeM::EyeM_Pos(P3(direction.x * d, direction.y * d, direction.z * d), 'P', center);
    const i_DIB image = i_DIB::RenderPgons(sets, rect, eye);
    if (!WriteImageEMF(image, emfPath))
        return std::wstring();
    // Has to follow the write, which gives the file a new modification time.
    CopyModTime(emfPath.c_str(), source.c_str());
    return emfPath;
}

namespace {

// An image as palette indices: index 0 is black and every transparent
// pixel, the others its opaque colours.
struct IndexedImage {
    // Starts with the entry for index 0, so the first opaque colour gets index 1.
    std::vector<uint32_t> colours{0};
    std::vector<uint8_t> indices;
};

// False when a pixel is neither opaque nor clear black, or the image has
// more than 255 opaque colours.
bool IndexImage(const i_DIB& image, IndexedImage& out)
{
    std::unordered_map<uint32_t, uint8_t> index;
    out.indices.reserve(image.Pixels().size());
    for (uint32_t p : image.Pixels()) {
        // Only a pixel that is 0 in all 32 bits counts as transparent; opaque black, 0xFF000000,
        // gets an index of its own and is painted.
        if (p == 0) {
            out.indices.push_back(0);
            continue;
        }
        if (p >> 24 != 0xFF)
            return false;
        // At 256 entries the cast wraps to 0, but a colour added at that point is refused just
        // below, so the wrapped index is never used.
        const auto [at, added] = index.try_emplace(p, uint8_t(out.colours.size()));
        if (added) {
            if (out.colours.size() == 256)
                return false;
            // The palette entry drops the alpha byte, while the map keeps the whole pixel as its
            // key.
            out.colours.push_back(p & 0xFFFFFFu);
        }
        out.indices.push_back(at->second);
    }
    return true;
}

// An image of clear and opaque pixels as two run-length coded copies, where
// they come out smaller than its 32-bit pixels: a mask ANDed onto the
// target blacks out the opaque pixels, the colours ORed onto it fill them.
// Windows tools play both; the picture's size grows with the runs it holds.
bool DrawMaskedRuns(CDC& dc, const i_DIB& image)
{
    IndexedImage indexed;
    if (!IndexImage(image, indexed))
        return false;
    const int w = image.Width(), h = image.Height();
    // i_DIB rows are bottom-up, as the coded rows are stored.
    const std::vector<uint8_t> coded = EncodeRle8(indexed.indices.data(), w, h);
    // Both copies carry the coded bytes and a palette of 4 bytes a colour. At 100 x 100 with 3000
    // coded bytes and 11 palette entries that is 6088 bytes against 40000, so runs are used.
    if (2 * (coded.size() + 4 * indexed.colours.size()) >= image.Pixels().size() * 4)
        return false;
    // In the mask, index 0 is white, which leaves the target as it is under AND, and every other
    // index is black, which clears it.
    std::vector<uint32_t> mask(indexed.colours.size(), 0);
    mask[0] = 0xFFFFFF;
    const std::vector<uint32_t> maskInfo = Rle8DibInfo(w, h, coded.size(), mask);
    // The two pictures share the same coded indices and differ only in their palettes.
    const std::vector<uint32_t> colourInfo = Rle8DibInfo(w, h, coded.size(), indexed.colours);
    const int error = int(GDI_ERROR);
    // The order matters: the mask has to clear the opaque pixels before the colours are ORed in,
    // or they would mix with the old target. Where the image is transparent, AND with white and OR
    // with black change nothing. If the mask fails the colours are not drawn, and the caller turns
    // to alpha blending.
    return dc.StretchDIBits(0, 0, w, h, 0, 0, w, h, coded.data(), reinterpret_cast<const BITMAPINFO*>(maskInfo.data()),
                            DIB_RGB_COLORS, SRCAND) != error
           && dc.StretchDIBits(0, 0, w, h, 0, 0, w, h, coded.data(),
                               reinterpret_cast<const BITMAPINFO*>(colourInfo.data()), DIB_RGB_COLORS, SRCPAINT)
                  != error;
}

} // namespace

bool WriteImageEMF(const i_DIB& image, const std::wstring& path)
{
    const std::wstring folder = GetFolder(path);
    // A path without a folder part needs no folder made. Otherwise the folder must also be found
    // afterwards, whatever CreateFolders reports.
    if (!folder.empty() && (!CreateFolders(folder) || !FolderExistsW(folder)))
        return false;
    CMetaFileDC mf;
    // With no rectangle given, GDI takes the picture's bounds from what is drawn.
    if (!mf.CreateEnhanced(nullptr, path.c_str(), nullptr, nullptr))
        return false;
    // An empty image still yields a valid EMF file, one with no drawing in it.
    if (!image.IsEmpty()) {
        const CRect rect(0, 0, image.Width(), image.Height());
        if (!image.HasAlpha())
            DrawDIB_Stretch(mf.GetSafeHdc(), rect, image);
        else if (!DrawMaskedRuns(mf, image))
            DrawDIB_AlphaBlend(mf.GetSafeHdc(), rect, image);
    }
    HENHMETAFILE picture = mf.CloseEnhanced();
    if (!picture)
        return false;
    // Frees only the handle; the picture stays in the file named at creation.
    DeleteEnhMetaFile(picture);
    return true;
}

bool DrawImageToDC(CDC* dc, const RECT& rect, const i_DIB& image)
{
    if (image.IsEmpty())
        return false;
    HDC handle = dc ? dc->GetSafeHdc() : nullptr;
    return image.HasAlpha() ? DrawDIB_AlphaBlend(handle, rect, image) : DrawDIB_Stretch(handle, rect, image);
}

bool DrawDIB_AlphaBlend(HDC dc, const RECT& rect, const i_DIB& image)
{
    return AlphaBlendDIBRect(dc, FitRectToImage(rect, image), CRect(0, 0, image.Width(), image.Height()), image);
}

bool DrawDIB_Stretch(HDC dc, const RECT& rect, const i_DIB& image)
{
    return StretchDIBRect(dc, FitRectToImage(rect, image), CRect(0, 0, image.Width(), image.Height()), image);
}

namespace {

uint32_t Premultiplied(uint32_t p)
{
    const uint32_t a = p >> 24;
    // Adding 127 rounds the division by 255: c = 200 at a = 128 gives 25727 / 255 = 100. Alpha 255
    // leaves a channel unchanged, alpha 0 makes it 0, and no channel comes out above its alpha, as
    // AlphaBlend requires.
    const auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return a << 24 | mul(p >> 16 & 0xFF) << 16 | mul(p >> 8 & 0xFF) << 8 | mul(p & 0xFF);
}

// The image premultiplied into a section, whose rows lie top-down.
void FillPremultiplied(HBITMAP section, const i_DIB& image)
{
    const int w = image.Width();
    const int h = image.Height();
    for (int y = 0; y < h; ++y) {
        // Image row 0 is the bottom one and goes to the section's last row, h - 1.
        auto* out = reinterpret_cast<uint32_t*>(GetDIBSectionRow(section, h - 1 - y));
        const uint32_t* in = image.Pixels().data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            out[x] = Premultiplied(in[x]);
    }
}

} // namespace

bool AlphaBlendDIBRect(HDC dc, const RECT& dst, const RECT& src, const i_DIB& image)
{
    if (image.IsEmpty())
        return false;
    CDC* target = CDC::FromHandle(dc);
    CDC memory;
    memory.CreateCompatibleDC(target);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(&memory, image.Info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
        memory.DeleteDC();
        return false;
    }
    FillPremultiplied(section, image);
    CBitmap* previous = memory.SelectObject(section);
    // The constant alpha of 255 adds no fading, so each pixel's own alpha alone decides.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const BOOL done = target && target->AlphaBlend(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top,
                                                   &memory, src.left, src.top, src.right - src.left,
                                                   src.bottom - src.top, blend);
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // first and the section is deleted last.
    memory.SelectObject(previous);
    memory.DeleteDC();
    DeleteObject(section);
    return done == TRUE;
}

bool StretchDIBRect(HDC dc, const RECT& dst, const RECT& src, const i_DIB& image)
{
    if (image.IsEmpty() || !dc)
        return false;
    CDC* target = CDC::FromHandle(dc);
    // HALFTONE averages source pixels when shrinking; the mode stays set on the caller's context
    // afterwards.
    target->SetStretchBltMode(HALFTONE);
    return target->StretchDIBits(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, src.left, src.top,
                                 src.right - src.left, src.bottom - src.top, image.Pixels().data(), image.Info(),
                                 DIB_RGB_COLORS, SRCCOPY)
           != int(GDI_ERROR);
}

CRect FitRectToImage(const RECT& rect, const i_DIB& image)
{
    // An empty side counts as 1, which keeps the divisions below away from zero.
    const int w = image.Width() == 0 ? 1 : image.Width();
    const int h = image.Height() == 0 ? 1 : image.Height();
    const int W = rect.right - rect.left;
    const int H = rect.bottom - rect.top;
    if (W == 0 || H == 0)
        return CRect(rect.left, rect.top, w, h);
    // Compares the aspect ratios by cross products, in 64 bits so that large sides do not
    // overflow, and takes the scale of the side that runs out first. An image of 200 x 100 in a
    // 300 x 300 rectangle at the origin gets s = 1.5, so 300 x 150, placed at left 0 and top 75.
    const double s = int64_t(w) * H < int64_t(h) * W ? double(H) / h : double(W) / w;
    const int fw = int(w * s);
    const int fh = int(h * s);
    const int left = rect.left + W / 2 - fw / 2;
    const int top = rect.top + H / 2 - fh / 2;
    return CRect(left, top, left + fw, top + fh);
}
