/*
 * Holds a picture as 32-bit words, alpha in the top byte, then red, green and blue, and gives
 * codecs their shared file, editing and drawing code. FileIO opens an archive and calls the
 * virtual SerializeByExt, which a codec routes through SerializeByExtFrame to its own reader or
 * writer. Drawing passes HasDrawablePixels, which completes the array and the bitmap header, then
 * FittedRect, and goes straight to the device or through a memory bitmap. The sides and the pixel
 * array are set separately and may disagree, for instance after a header-only read, so the methods
 * check indexes against the array.
 */
#include "image/ImageRoot.h"

#include <bit>

#include <algorithm>
#include <climits>
#include <cstring>

#include "draw2d/MemoryDC.h"
#include "image/ImageLimits.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/MemFile.h"
#include "platform/MetaFileDC.h"
#include "platform/SafeReplace.h"
#include "platform/Wnd.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Profile.h"

ImageRoot::ImageRoot()
{
    ResetHeader();
}

ImageRoot::ImageRoot(const ImageRoot& other)
{
    Assign(other);
}

ImageRoot& ImageRoot::operator=(const ImageRoot& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

ImageRoot::~ImageRoot() = default;

// The copy constructor, the assignment and CopyFrom share this list, so a new field has to be
// added here to be copied. The path goes along too, and a later FileIO without a path then uses
// the source's file.
void ImageRoot::Assign(const ImageRoot& other)
{
    m_width = other.m_width;
    m_height = other.m_height;
    m_bitDepth = other.m_bitDepth;
    m_loaded = other.m_loaded;
    m_path = other.m_path;
    m_drawHeader = other.m_drawHeader;
    m_header = other.m_header;
    m_pixels = other.m_pixels;
    m_summary = other.m_summary;
    m_detail = other.m_detail;
}

// Describes the uncompressed 32-bit layout of m_pixels. The sides are filled in later by
// UpdateHeader.
void ImageRoot::ResetHeader()
{
    m_header = BITMAPINFOHEADER{};
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biPlanes = 1;
    m_header.biBitCount = 32;
}

ImageRoot* ImageRoot::CopyFrom(const ImageRoot* other)
{
    FreeData();
    if (other && other != this)
        Assign(*other);
    return this;
}

// The path is kept on purpose of the callers: FileIO and LoadHeaderFrame fall back to it when
// given none, also after the data is freed.
int ImageRoot::FreeData()
{
    m_width = m_height = m_bitDepth = m_loaded = 0;
    m_drawHeader = BITMAPINFO{};
    ResetHeader();
    // Swapping with an empty vector releases the memory, whereas clear would keep the capacity.
    std::vector<uint32_t>().swap(m_pixels);
    m_summary.Empty();
    m_detail.Empty();
    return 1;
}

int ImageRoot::LoadHeaderCached(const wchar_t* path)
{
    const CString asked = path ? path : L"";
    // A size other than 0 x 0 marks the header as read. An earlier try that left no size is
    // therefore repeated, while the same or an empty path otherwise answers from the stored flag.
    if ((asked.IsEmpty() || asked == m_path) && (m_width != 0 || m_height != 0))
        return m_loaded;
    m_loaded = LoadHeader(path);
    return m_loaded;
}

int ImageRoot::LoadHeader(const wchar_t*)
{
    return 0;
}

BOOL ImageRoot::FileIO(BOOL store, const wchar_t* path)
{
    CString target = path ? path : L"";
    if (target.IsEmpty()) {
        if (m_path.IsEmpty())
            return FALSE;
        target = m_path;
    }
    if (store) {
        // The codec writes into memory; the file is replaced whole only when
        // it wrote something, so a refusal or a failed write leaves the old
        // file (or no file) as it was.
        CMemFile memory;
        // The memory file gets the target's name because SerializeByExtFrame chooses by the
        // extension of the archive's file.
        memory.SetFilePath(target);
        CArchive ar(&memory, CArchive::store, 4096);
        SerializeByExt(ar);
        // Closing flushes the archive's buffer. Before that the length could miss the last bytes,
        // or be 0 for a small picture.
        ar.Close();
        const ULONGLONG length = memory.GetLength();
        if (length == 0)
            return FALSE;
        std::string bytes(size_t(length), '\0');
        // Writing left the position at the end, so it has to go back before the bytes are read.
        memory.SeekToBegin();
        memory.Read(bytes.data(), UINT(length));
        if (!SafeReplace(target.Std(), bytes))
            return FALSE;
        SetPath(target);
        return TRUE;
    }
    if (!FileExists(target))
        return FALSE;
    CFile file;
    if (!file.Open(target, CFile::modeRead | CFile::shareDenyWrite))
        return FALSE;
    CArchive ar(&file, CArchive::load, 4096);
    try {
        SerializeByExt(ar);
    } catch (const CException&) {
        // A reader that ran off its data has left what it read.
    }
    ar.Close();
    file.Close();
    SetPath(target);
    return m_loaded != 0;
}

void ImageRoot::SerializeByExt(CArchive&) {}

int ImageRoot::SetPath(const wchar_t* path)
{
    m_path = path ? path : L"";
    return 1;
}

// Past the end of the array this gives 0, while the channel getters throw there. A negative index
// throws in both.
uint32_t ImageRoot::GetPixel(int64_t index) const
{
    if (index < 0)
        throw CInvalidArgException(L"ImageRoot::GetPixel");
    return index < GetDataCount() ? m_pixels[size_t(index)] : 0;
}

uint32_t ImageRoot::GetColor(int64_t index) const
{
    const uint32_t p = GetPixel(index);
    // Swaps red and blue and keeps alpha and green: 0xFF112233 becomes 0xFF332211. SetColor makes
    // the same swap, so a colour set and read back is unchanged.
    return (p & 0xFF00FF00u) | (p >> 16 & 0xFF) | (p & 0xFF) << 16;
}

void ImageRoot::CheckChannelIndex(int64_t index) const
{
    if (index < 0 || index >= GetDataCount())
        throw CInvalidArgException(L"ImageRoot channel index");
}

int ImageRoot::GetAlpha(int64_t index) const
{
    CheckChannelIndex(index);
    return int(m_pixels[size_t(index)] >> 24);
}

int ImageRoot::GetRed(int64_t index) const
{
    CheckChannelIndex(index);
    return int(m_pixels[size_t(index)] >> 16 & 0xFF);
}

int ImageRoot::GetGreen(int64_t index) const
{
    CheckChannelIndex(index);
    return int(m_pixels[size_t(index)] >> 8 & 0xFF);
}

int ImageRoot::GetBlue(int64_t index) const
{
    CheckChannelIndex(index);
    return int(m_pixels[size_t(index)] & 0xFF);
}

int ImageRoot::SetWidth(int w)
{
    m_width = w;
    return 1;
}

int ImageRoot::SetHeight(int h)
{
    m_height = h;
    return 1;
}

int ImageRoot::SetBitDepth(int bits)
{
    m_bitDepth = bits;
    return 1;
}

int ImageRoot::AllocPixels()
{
    m_pixels.assign(size_t(std::max<int64_t>(0, GetPixelCount())), 0);
    return 1;
}

int ImageRoot::Create(int w, int h)
{
    SetWidth(w);
    SetHeight(h);
    // Multiplied in 64 bits. A negative side counts as 0, which leaves no pixels, although m_width
    // and m_height keep the value given.
    const int64_t count = int64_t(std::max(w, 0)) * std::max(h, 0);
    std::vector<uint32_t>(size_t(count), 0).swap(m_pixels);
    return 1;
}

// The array is taken over without comparing its length with w x h. UpdateHeader fills a short one
// with zeros before drawing.
int ImageRoot::TakePixels(int w, int h, std::vector<uint32_t> pixels)
{
    SetWidth(w);
    SetHeight(h);
    m_pixels = std::move(pixels);
    return 1;
}

int ImageRoot::SetPixel(int64_t index, uint32_t value)
{
    if (index < 0)
        throw CInvalidArgException(L"ImageRoot::SetPixel");
    // Writing past the end grows the array with zeros up to the index but leaves the sides alone,
    // so the caller must keep the index within the picture it means.
    if (index >= GetDataCount())
        m_pixels.resize(size_t(index) + 1, 0);
    m_pixels[size_t(index)] = value;
    return 1;
}

int ImageRoot::SetColor(int64_t index, uint32_t color)
{
    return SetPixel(index, (color & 0xFF00FF00u) | (color >> 16 & 0xFF) | (color & 0xFF) << 16);
}

// Replaces one byte of the pixel: 0xFF102030 with shift 8 and value 0x99 becomes 0xFF109930. The
// value is cut to its low byte. Past the end the old pixel reads as 0, and SetPixel then grows the
// array.
int ImageRoot::ReplaceByte(int64_t index, int shift, int value)
{
    const uint32_t old = GetPixel(index);
    return SetPixel(index, (old & ~(0xFFu << shift)) | uint32_t(value & 0xFF) << shift);
}

int ImageRoot::SetAlpha(int64_t index, int a) { return ReplaceByte(index, 24, a); }
int ImageRoot::SetRed(int64_t index, int r) { return ReplaceByte(index, 16, r); }
int ImageRoot::SetGreen(int64_t index, int g) { return ReplaceByte(index, 8, g); }
int ImageRoot::SetBlue(int64_t index, int b) { return ReplaceByte(index, 0, b); }

// Nearest-pixel scaling from a copy of the array; the source position of
// each new pixel is computed in double in the order the program uses.
int ImageRoot::ScaleFrom(int newWidth, int newHeight, double scaleX, double scaleY)
{
    // Create replaces the array and the sides, so the old ones are saved first.
    const std::vector<uint32_t> old = m_pixels;
    const int oldWidth = m_width, oldHeight = m_height;
    Create(newWidth, newHeight);
    std::vector<int64_t> columns(size_t(std::max(newWidth, 0)));
    // Amounts to j / scaleX cut to a whole column: from width 4 to 8, column 5 gives 5 * (4 / 2) /
    // 4 = 2.5, so 2. Shortening the expression could round differently and pick other pixels.
    for (int j = 0; j < newWidth; ++j)
        columns[size_t(j)] = int64_t(j * (oldWidth / scaleX) / oldWidth);
    for (int i = 0; i < newHeight; ++i) {
        const int64_t row = int64_t(i * (oldHeight / scaleY) / oldHeight);
        for (int j = 0; j < newWidth; ++j) {
            const int64_t source = row * oldWidth + columns[size_t(j)];
            // The array may be shorter than the sides say. A target whose source is not held stays
            // 0.
            if (source >= 0 && source < int64_t(old.size()))
                m_pixels[size_t(GetIndex(j, i))] = old[size_t(source)];
        }
    }
    return 1;
}

int ImageRoot::Fit(int w, int h)
{
    if (m_width == 0 || m_height == 0 || w == 0 || h == 0)
        return 0;
    if (m_width == w && m_height == h)
        return 1;
    // The smaller ratio keeps the proportions inside the box: 400 x 300 into 200 x 200 gives 0.5
    // and thus 200 x 150.
    const double scale = std::min(double(w) / m_width, double(h) / m_height);
    return ScaleFrom(int(m_width * scale), int(m_height * scale), scale, scale);
}

int ImageRoot::Resize(int w, int h)
{
    if (m_width == 0 || m_height == 0 || w == 0 || h == 0)
        return 0;
    if (m_width == w && m_height == h)
        return 1;
    // Each side has its own ratio, so unlike Fit this can distort the picture.
    return ScaleFrom(w, h, double(w) / m_width, double(h) / m_height);
}

int ImageRoot::Crop(int left, int top, int right, int bottom)
{
    if (m_width == 0 || m_height == 0 || left == right || top == bottom)
        return 0;
    // Subtracted in 64 bits, since the difference of two extreme ints would overflow.
    if (int64_t(right) - left == m_width && int64_t(bottom) - top == m_height)
        return 1;
    CRect box(left, top, right, bottom);
    // Accepts corners in either order. The right and bottom edges are exclusive.
    box.NormalizeRect();
    CRect image(0, 0, m_width, m_height);
    image.NormalizeRect();
    const CRect cut(std::max(box.left, image.left), std::max(box.top, image.top), std::min(box.right, image.right),
                    std::min(box.bottom, image.bottom));
    const std::vector<uint32_t> old = m_pixels;
    const int64_t oldWidth = m_width;
    // A box wholly outside the picture leaves an empty 0 x 0 image and still counts as done.
    if (cut.IsRectEmpty()) {
        Create(0, 0);
        return 1;
    }
    Create(cut.Width(), cut.Height());
    for (int i = 0; i < cut.Height(); ++i)
        for (int j = 0; j < cut.Width(); ++j) {
            // Rows are counted from the start of the array. Cutting (2, 1) to (5, 3) from a
            // picture 10 wide makes 3 x 2 pixels, the first taken from index 1 * 10 + 2 = 12.
            const int64_t source = (i + int64_t(cut.top)) * oldWidth + j + cut.left;
            if (source < int64_t(old.size()))
                m_pixels[size_t(GetIndex(j, i))] = old[size_t(source)];
        }
    return 1;
}

// Trims borders in the colour of the first pixel. Unless the four corners agree on that colour,
// nothing is cut. The rows are narrowed first, so the columns need testing only between top and
// bottom.
int ImageRoot::AutoCrop()
{
    if (m_width == 0 || m_height == 0)
        return 0;
    const uint32_t background = GetPixelXY(0, 0);
    if (GetPixelXY(m_width - 1, 0) != background || GetPixelXY(0, m_height - 1) != background
        || GetPixelXY(m_width - 1, m_height - 1) != background)
        return 1;
    const auto rowIsBackground = [&](int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (GetPixelXY(x, y) != background)
                return false;
        return true;
    };
    const auto columnIsBackground = [&](int x, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            if (GetPixelXY(x, y) != background)
                return false;
        return true;
    };
    int left = 0, top = 0, right = m_width, bottom = m_height;
    // top ends on the last background row and bottom, being exclusive, just after the last row
    // with content. With content in rows 30 to 59 of 100 they are 29 and 60, and the margins below
    // make them 19 and 70. In a picture of one colour top reaches the last row, the next loop does
    // not run, and 100 x 100 ends as 11 x 11.
    for (int y = 0; y < m_height && rowIsBackground(y, 0, m_width); ++y)
        top = y;
    for (int y = m_height - 1; y > top && rowIsBackground(y, 0, m_width); --y)
        bottom = y;
    for (int x = 0; x < m_width && columnIsBackground(x, top, bottom); ++x)
        left = x;
    for (int x = m_width - 1; x > left && columnIsBackground(x, top, bottom); --x)
        right = x;
    // A margin of 10 is given back where more than 10 rows or columns were found. Smaller borders
    // stay as they are, so the box does not leave the picture.
    if (top > 10)
        top -= 10;
    if (left > 10)
        left -= 10;
    if (bottom < m_height - 10)
        bottom += 10;
    if (right < m_width - 10)
        right += 10;
    return Crop(left, top, right, bottom);
}

int ImageRoot::Roll(CPoint offsets)
{
    if (m_width == 0 && m_height == 0)
        return 0;
    if (m_width == 0 || m_height == 0)
        return 1;
    // Half the size is the default shift, used for both axes when offsets.x is 0 or less and for
    // one axis when its offset reaches that side.
    int dx = m_width / 2, dy = m_height / 2;
    if (offsets.x > 0) {
        dx = offsets.x < m_width ? offsets.x : m_width / 2;
        dy = offsets.y < m_height ? offsets.y : m_height / 2;
    }
    // Reads come from a copy because the targets wrap round onto pixels not yet moved. With width
    // 100 and a shift of 30, column 80 lands in column 10.
    const std::vector<uint32_t> old = m_pixels;
    const uint32_t w = uint32_t(m_width), h = uint32_t(m_height);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t ty = (y + uint32_t(dy)) % h;
        for (uint32_t x = 0; x < w; ++x) {
            const uint64_t source = uint64_t(y) * w + x;
            SetPixel(GetIndex(int((x + uint32_t(dx)) % w), int(ty)), source < old.size() ? old[source] : 0);
        }
    }
    return 1;
}

int ImageRoot::FlipVertical()
{
    if (m_width == 0 && m_height == 0)
        return 0;
    // Rows the array does not hold (a header without pixels) stay as they
    // are: only pairs whose upper row is held swap, so a huge height from a
    // refused file costs nothing.
    const size_t w = size_t(std::max(m_width, 0));
    if (w == 0)
        return 1;
    const int64_t held = int64_t(m_pixels.size() / w);
    // Row i has its partner at m_height - 1 - i, which is held from i = m_height - held on. With
    // 10 rows of which 7 are held, 3 swaps with 6 and 4 with 5. For an odd height the middle row
    // stays.
    for (int64_t i = std::max<int64_t>(0, int64_t(m_height) - held); i < m_height / 2; ++i) {
        const size_t low = size_t(i) * w, high = size_t(m_height - 1 - i) * w;
        std::swap_ranges(m_pixels.begin() + ptrdiff_t(low), m_pixels.begin() + ptrdiff_t(low + w),
                         m_pixels.begin() + ptrdiff_t(high));
    }
    return 1;
}

// Brings the bitmap header in line with the current sides and fills a short array with zeros, so
// that GDI does not read past its end.
int ImageRoot::UpdateHeader()
{
    // Never beyond the bound of any image (a size left by a refused read).
    if (GetDataCount() < GetPixelCount() && GetPixelCount() <= ImagePixelLimit())
        m_pixels.resize(size_t(GetPixelCount()), 0);
    m_header.biWidth = m_width;
    m_header.biHeight = m_height;
    m_header.biSizeImage = DWORD(GetDataCount());
    std::memcpy(&m_drawHeader.bmiHeader, &m_header, sizeof(BITMAPINFOHEADER));
    m_drawHeader.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    return 1;
}

// The sides already read stay set, so later code can meet a size without pixels. The reason takes
// the place of the summary and is logged with the path.
void ImageRoot::Refuse(const CString& reason)
{
    m_loaded = 0;
    m_summary = reason;
    LogMessage((m_path + L" : " + reason).GetString());
}

// Changes the image as well as testing it: UpdateHeader may grow the array and fills m_drawHeader,
// which Draw passes to GDI. The count is compared afterwards because a size beyond the pixel limit
// is not filled up.
bool ImageRoot::HasDrawablePixels()
{
    if (m_pixels.empty())
        return false;
    UpdateHeader();
    return m_width > 0 && m_height > 0 && GetDataCount() >= GetPixelCount();
}

int ImageRoot::DrawMode(CDC* dc, int left, int top, int right, int bottom, BOOL alpha)
{
    return alpha ? DrawAlpha(dc, left, top, right, bottom) : Draw(dc, left, top, right, bottom);
}

// Scales the picture to the largest size that fits and centres it. An image of 200 x 100 in a 100
// x 100 box gets the scale 0.5 and the rectangle (0, 25) to (100, 75). An empty or reversed box
// means natural size at the origin. The sides must be above 0, as HasDrawablePixels has checked
// for both callers.
CRect ImageRoot::FittedRect(int left, int top, int right, int bottom) const
{
    const CRect given(left, top, right, bottom);
    if (given.IsRectEmpty())
        return CRect(0, 0, m_width, m_height);
    const int dw = right - left, dh = bottom - top;
    // In 64 bits: the products of large images and rectangles pass 32 bits.
    const double scale = int64_t(m_width) * dh < int64_t(m_height) * dw ? double(dh) / m_height : double(dw) / m_width;
    const int fw = int(m_width * scale), fh = int(m_height * scale);
    const int l = left + dw / 2 - fw / 2, t = top + dh / 2 - fh / 2;
    return CRect(l, t, l + fw, t + fh);
}

bool IsEnhMetaFileDC(CDC* dc)
{
    return dc && GetObjectType(dc->GetSafeHdc()) == OBJ_ENHMETADC;
}

int ImageTechnology(CDC* dc)
{
    // Without an attribute DC the device cannot be asked. Calling it a printer sends the drawing
    // through a memory bitmap.
    if (!dc || !dc->m_hAttribDC)
        return DT_RASPRINTER;
    return CDC::FromHandle(dc->m_hAttribDC)->GetDeviceCaps(TECHNOLOGY);
}

// Draws on a white 32-bit bitmap and copies that to the device, so the space beside the fitted
// picture turns white and alpha blends with white. The inner call does the fitting, which is why
// the whole box is passed on. It must find a raster display in the memory DC, or it would come
// back here without end.
int ImageRoot::DrawThroughMemory(CDC* dc, int left, int top, int right, int bottom, bool alpha)
{
    const int dw = right - left, dh = bottom - top;
    MemoryDC memory;
    if (!memory.Create(dw, dh, 32))
        return 1;
    const RECT all{0, 0, dw, dh};
    memory.GetCDC()->FillSolidRect(&all, RGB(255, 255, 255));
    if (alpha)
        DrawAlpha(memory.GetCDC(), 0, 0, dw, dh);
    else
        Draw(memory.GetCDC(), 0, 0, dw, dh);
    memory.Draw(dc, left, top, right, bottom, GetRasterOpSetting());
    memory.Delete();
    return 1;
}

int ImageRoot::Draw(CDC* dc, int left, int top, int right, int bottom)
{
    if (!HasDrawablePixels() || !dc)
        return 0;
    const CRect fit = FittedRect(left, top, right, bottom);
    // Set before either path is taken. The mode comes from the settings and is looked up again at
    // each call.
    dc->SetStretchBltMode(GetStretchModeSetting());
    if (IsEnhMetaFileDC(dc) || ImageTechnology(dc) != DT_RASDISPLAY)
        return DrawThroughMemory(dc, left, top, right, bottom, false);
    // This direct path copies with SRCCOPY. The raster operation from the settings applies to
    // DrawThroughMemory.
    dc->StretchDIBits(fit.left, fit.top, fit.Width(), fit.Height(), 0, 0, m_width, m_height, m_pixels.data(),
                      &m_drawHeader, DIB_RGB_COLORS, SRCCOPY);
    return 1;
}

int ImageRoot::DrawInWnd(CWnd* wnd)
{
    if (!wnd || !wnd->GetSafeHwnd())
        return 0;
    CClientDC dc(wnd);
    CRect client;
    wnd->GetClientRect(&client);
    return Draw(&dc, client.left, client.top, client.right, client.bottom);
}

// The pixels into a top-down 32-bit section; with alpha (bit depth 32)
// premultiplied, as the blend takes them.
bool ImageRoot::FillAlphaSection(BYTE* bits) const
{
    // Depths other than 32 are copied unchanged and the function returns false, so their top byte
    // does not act as transparency.
    const bool alpha = m_bitDepth == 32;
    auto* out = reinterpret_cast<uint32_t*>(bits);
    const int64_t count = std::min<int64_t>(GetDataCount(), GetPixelCount());
    for (int64_t i = 0; i < count; ++i) {
        const int64_t row = i / m_width, column = i % m_width;
        uint32_t p = m_pixels[size_t(i)];
        if (alpha) {
            const uint32_t a = p >> 24;
            // Adding 127 rounds to the nearest value. A channel of 200 at alpha 128 gives (25600 +
            // 127) / 255 = 100.
            const auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            p = a << 24 | mul(p >> 16 & 0xFF) << 16 | mul(p >> 8 & 0xFF) << 8 | mul(p & 0xFF);
        }
        out[size_t(m_height - 1 - row) * size_t(m_width) + size_t(column)] = p;
    }
    return alpha;
}

int ImageRoot::DrawAlpha(CDC* dc, int left, int top, int right, int bottom)
{
    if (!HasDrawablePixels() || !dc)
        return 0;
    const CRect fit = FittedRect(left, top, right, bottom);
    // The metafile test works on the handle and comes first, because the attribute DC may answer
    // for another device. Unlike Draw, this method lets a metafile record the blend directly.
    const int technology = IsEnhMetaFileDC(dc) ? DT_METAFILE : ImageTechnology(dc);
    if (technology != DT_RASDISPLAY && technology != DT_METAFILE)
        return DrawThroughMemory(dc, left, top, right, bottom, true);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = m_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biSizeImage = DWORD(int64_t(m_width) * m_height * 4);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return 0;
    CDC source;
    source.CreateCompatibleDC(nullptr);
    CBitmap* previous = source.SelectObject(section);
    // The section is filled while this structure is built, so the pixels are in place before
    // AlphaBlend. The constant alpha of 255 leaves the blending to the pixels' own alpha, which is
    // used only when the fill reports premultiplied data.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, BYTE(FillAlphaSection(static_cast<BYTE*>(bits)) ? AC_SRC_ALPHA : 0)};
    dc->AlphaBlend(fit.left, fit.top, fit.Width(), fit.Height(), &source, 0, 0, m_width, m_height, blend);
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    source.SelectObject(previous);
    source.DeleteDC();
    DeleteObject(section);
    return 1;
}

namespace {

// The two settings profiles, made once on first use.
Profile& DrawProfile()
{
    static Profile profile(L"");
    return profile;
}

Env& ProductProfile()
{
    static Env env(L"KAVO");
    return env;
}

} // namespace

DWORD ImageRoot::GetRasterOpSetting()
{
    // Passes through int both ways, so a value with the top bit set comes back unchanged. The
    // stretch mode below is kept in the other profile.
    return DWORD(DrawProfile().GetInt(L"Draw", L"RasterOperation", int(SRCCOPY)));
}

int ImageRoot::SetRasterOpSetting(DWORD value)
{
    return DrawProfile().WriteInt(L"Draw", L"RasterOperation", int(value));
}

int ImageRoot::GetStretchModeSetting()
{
    return ProductProfile().GetInt(L"Draw", L"StretchBltMode", COLORONCOLOR);
}

int ImageRoot::SetStretchModeSetting(int value)
{
    return ProductProfile().WriteInt(L"Draw", L"StretchBltMode", value);
}

namespace {

// Lowers the letters A to Z of the path but not the list, so the extensions must be given in lower
// case.
bool HasExtension(const CString& path, std::initializer_list<const wchar_t*> extensions)
{
    const std::wstring& p = path.Std();
    // The last dot counts only when no separator follows it: "a.b\file" has no extension.
    const size_t dot = p.find_last_of(L'.');
    if (dot == std::wstring::npos || p.find_first_of(L"\\/", dot) != std::wstring::npos)
        return false;
    std::wstring ext = p.substr(dot + 1);
    for (wchar_t& c : ext)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c + 32);
    for (const wchar_t* own : extensions)
        if (ext == own)
            return true;
    return false;
}

} // namespace

int ImageRoot::LoadHeaderFrame(const wchar_t* path, std::initializer_list<const wchar_t*> extensions,
                               const std::function<BOOL(CArchive&)>& readHeader)
{
    // Cleared before the first return, so a file that is missing or cannot be opened leaves no old
    // size for LoadHeaderCached to trust.
    m_width = m_height = m_bitDepth = 0;
    CString target = path ? path : L"";
    if (target.IsEmpty())
        target = m_path;
    if (target.IsEmpty() || !FileExists(target))
        return 0;
    CFile file;
    if (!file.Open(target, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    CArchive ar(&file, CArchive::load, 4096);
    // The extension decides alone here. A file with another one is not probed by its content, as
    // SerializeByExtFrame does.
    if (HasExtension(target, extensions)) {
        try {
            m_loaded = readHeader(ar) ? 1 : 0;
        } catch (const CException&) {
            m_loaded = 0;
        }
    } else {
        m_summary = L"このファイルはサポートしていません";
        m_loaded = 0;
    }
    ar.Close();
    file.Close();
    // Reached also when the header was refused, so the path names the file last opened, not the
    // last one read with success.
    SetPath(target);
    return m_loaded;
}

void ImageRoot::SerializeByExtFrame(CArchive& ar, std::initializer_list<const wchar_t*> extensions,
                                    const std::function<BOOL(CArchive&)>& readHeader,
                                    const std::function<void(CArchive&)>& serialize)
{
    CFile* file = ar.GetFile();
    if (file && HasExtension(file->GetFilePath(), extensions)) {
        serialize(ar);
        return;
    }
    // A foreign extension can be probed only while loading. When storing, nothing is written, and
    // FileIO then leaves the target file alone.
    if (!file || ar.IsStoring()) {
        m_summary = L"未サポート";
        return;
    }
    // This is the file's own position, not the archive's, so the archive must not have read ahead
    // yet. FileIO passes a fresh one.
    const ULONGLONG position = file->GetPosition();
    const BOOL ok = readHeader(ar);
    // The probe left bytes in the archive's buffer. They must be dropped before the seek, or
    // serialize would go on from them instead of from the start.
    ar.Flush();
    file->Seek(LONGLONG(position), CFile::begin);
    if (ok)
        serialize(ar);
    else
        m_summary = L"未サポート";
}

CString ImageRoot::ProgressText() const
{
    // The codecs that show this text fill the summary while reading the header, so it names the
    // size during the decoding.
    return m_summary.IsEmpty() ? CString(L"データ読み込み中．．．") : m_summary;
}

CString ImageRoot::SizeSummary(int64_t width, int64_t height, int64_t fileLength, int64_t depth)
{
    return CString(L"　　" + std::to_wstring(width) + L" Ｘ " + std::to_wstring(height) + L" 　 "
                   + std::to_wstring(fileLength) + L" Byte" + L"　　" + std::to_wstring(depth));
}

// The length of the whole file, not of the part still unread. An archive without a file gives 0,
// which the readers treat as empty.
uint64_t ImageRoot::ArchiveFileLength(CArchive& ar)
{
    return ar.GetFile() ? ar.GetFile()->GetLength() : 0;
}

// True says that the file is not empty, not that all of it was read: the length is capped at
// INT_MAX and the read may end early. Callers go by the size of out.
bool ImageRoot::ReadWholeFile(CArchive& ar, std::vector<uint8_t>& out)
{
    if (ar.IsStoring())
        return false;
    const uint64_t length = ArchiveFileLength(ar);
    if (length == 0)
        return false;
    ReadArchiveBytes(ar, std::min<uint64_t>(length, INT_MAX), out);
    return true;
}

// Returns the file's length, not the number of bytes read. A file shorter than count leaves out
// shorter too, so the caller has to check or pad it.
uint64_t ImageRoot::ReadFileHead(CArchive& ar, uint64_t count, std::vector<uint8_t>& out)
{
    out.clear();
    if (ar.IsStoring())
        return 0;
    const uint64_t length = ArchiveFileLength(ar);
    if (length != 0)
        ReadArchiveBytes(ar, count, out);
    return length;
}

uint64_t ImageRoot::ReadArchiveBytes(CArchive& ar, uint64_t count, std::vector<uint8_t>& out)
{
    // Never more than the archive still holds, whatever count says.
    const uint64_t wanted = std::min<uint64_t>(count, ar.BytesLeft());
    // Replaces what the vector held. The final resize cuts it to what really arrived.
    out.assign(size_t(wanted), 0);
    uint64_t done = 0;
    while (done < wanted) {
        // Read takes a 32-bit count, so large requests go in pieces of 1 GiB.
        const UINT chunk = UINT(std::min<uint64_t>(wanted - done, 1u << 30));
        const UINT got = ar.Read(out.data() + done, chunk);
        if (got == 0)
            break;
        done += got;
    }
    out.resize(size_t(done));
    return done;
}

// Writes exactly count pixels of four bytes, with zeros for those the array lacks. With 3000 asked
// and 1000 held, 4000 bytes come from the array and 8000 zeros follow as 4096 + 3904. A count of 0
// or less writes nothing.
void ImageRoot::WritePixelBytes(CArchive& ar, int64_t count) const
{
    // The words are written as they lie in memory, which gives the order blue, green, red, alpha
    // on a little-endian machine only.
    static_assert(std::endian::native == std::endian::little);
    const uint64_t held = uint64_t(std::clamp<int64_t>(count, 0, GetDataCount())) * 4;
    const auto* data = reinterpret_cast<const uint8_t*>(m_pixels.data());
    for (uint64_t done = 0; done < held;) {
        const UINT chunk = UINT(std::min<uint64_t>(held - done, 1u << 30));
        ar.Write(data + done, chunk);
        done += chunk;
    }
    const std::vector<uint8_t> zeros(4096, 0);
    for (uint64_t left = uint64_t(std::max<int64_t>(count, 0)) * 4 - held; left > 0;) {
        const UINT chunk = UINT(std::min<uint64_t>(left, zeros.size()));
        ar.Write(zeros.data(), chunk);
        left -= chunk;
    }
}
