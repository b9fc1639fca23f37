/*
 * Keeps a picture as 32-bit pixels beside a bitmap header and moves it between BMP files, GDI
 * bitmaps, memory DCs and Image. The factories check their source, let Create size and zero both
 * buffers, then fill the pixels directly; a source that fails the checks gives an empty i_DIB.
 * Rows are copied in the order the source stores them, and only the memory DC path flips them.
 * Saving builds the complete file in memory before the target is replaced. Flipping, cropping and
 * trimming leave their input alone and return a new picture.
 */
#include "image/i_DIB.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "draw2d/MemoryDC.h"
#include "image/Image.h"
#include "image/ImageLimits.h"
#include "platform/CDC.h"
#include "platform/SafeReplace.h"
#include "system/Files.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
// 14 + 40 = 54 bytes, which is also where the pixel rows start in a written file.
constexpr size_t kBmpHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
// Compression with colour masks (BI_BITFIELDS); the masks are not applied.
constexpr uint32_t kBitFields = 3;

// Built byte by byte, so neither alignment nor the host's byte order matters: 42 4D reads as
// 0x4D42.
uint16_t ReadU16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t ReadU32(const uint8_t* p)
{
    // Each byte is widened before its shift; a top byte of 0x80 or more would not fit a signed int
    // after the shift by 24.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void PutU32(std::string& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((v >> shift) & 0xFF));
}

// The bytes come in the order blue, green, red: 10 20 30 (hex) gives 0xFF302010.
uint32_t Opaque(const uint8_t* bgr)
{
    return 0xFF000000u | uint32_t(bgr[2]) << 16 | uint32_t(bgr[1]) << 8 | bgr[0];
}

// Bytes of one 24-bit row with its padding to 4.
size_t Row24Bytes(int width)
{
    // The remainder of width by 4 is exactly the padding: width 5 gives 15 + 1 = 16, width 3 gives
    // 9 + 3 = 12. The width must not be negative.
    return size_t(width) * 3 + size_t(width % 4);
}

// The whole file, or nothing when it cannot be had in full.
std::vector<uint8_t> ReadWholeFile(const std::wstring& path, uint64_t size)
{
    std::vector<uint8_t> bytes;
    FILE* file = OpenFileRetry(path, L"rb", 10);
    if (!file)
        return bytes;
    bytes.resize(size_t(size));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // A file that shrank after its size was taken ends up empty here, and ParseBmpHeader then
    // rejects it as too short.
    if (got < bytes.size())
        bytes.clear();
    return bytes;
}

struct BmpHeader {
    uint32_t offBits = 0;
    uint32_t infoSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
};

// The file and information headers when they pass the checks of the reader.
bool ParseBmpHeader(const std::vector<uint8_t>& file, BmpHeader& h)
{
    // The length is tested first, because the fields below are read at fixed places within these
    // 54 bytes.
    if (file.size() < kBmpHeaderBytes || ReadU16(file.data()) != 0x4D42)
        return false;
    const uint8_t* info = file.data() + kFileHeaderBytes;
    h.offBits = ReadU32(file.data() + 10);
    h.infoSize = ReadU32(info);
    // The sides are taken over unchecked, negative ones included; ReadDIB_BMP tests them before
    // using them.
    h.width = int32_t(ReadU32(info + 4));
    h.height = int32_t(ReadU32(info + 8));
    h.bitCount = ReadU16(info + 14);
    h.compression = ReadU32(info + 16);
    // The rows must follow the information header directly, so a file with a palette or separate
    // masks in between is refused. The sum is made in 64 bits so that a huge infoSize cannot wrap
    // round to a matching offset.
    return uint64_t(h.offBits) == uint64_t(h.infoSize) + kFileHeaderBytes && h.infoSize >= kInfoHeaderBytes
           && (h.bitCount == 32 || h.bitCount == 24) && (h.compression == BI_RGB || h.compression == kBitFields);
}

// Bytes the pixel rows of the header need.
uint64_t BmpPixelBytes(const BmpHeader& h)
{
    const uint64_t row = h.bitCount == 32 ? uint64_t(h.width) * 4 : Row24Bytes(h.width);
    return row * uint64_t(h.height);
}

// The caller has made sure that rows holds height rows with their padding. Row 0 of the source
// becomes row 0 of the image.
void Copy24(i_DIB& image, const uint8_t* rows, int width, int height)
{
    const size_t stride = Row24Bytes(width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = rows + size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 3)
            image.SetPixel(x, y, Opaque(p));
    }
}

} // namespace

i_DIB::i_DIB(i_DIB&& other) noexcept
    : m_header(std::move(other.m_header)), m_pixels(std::move(other.m_pixels))
{
    // Clearing both vectors leaves the source a proper empty picture, whose Width and Height are
    // 0.
    other.m_header.clear();
    other.m_pixels.clear();
}

i_DIB& i_DIB::operator=(i_DIB&& other) noexcept
{
    // Without this test a move onto itself would clear the picture.
    if (this != &other) {
        m_header = std::move(other.m_header);
        m_pixels = std::move(other.m_pixels);
        other.m_header.clear();
        other.m_pixels.clear();
    }
    return *this;
}

// Replaces any earlier content with zero pixels. Sides outside the range are clamped, not refused,
// so callers that need the exact size compare it themselves.
bool i_DIB::Create(int width, int height)
{
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    m_header.assign(kHeaderBytes, 0);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(width) * DWORD(height) * 4;
    std::memcpy(m_header.data(), &h, sizeof h);
    const size_t count = size_t(width) * size_t(height);
    // A picture without area still gets one value, while the result is false.
    m_pixels.assign(std::max<size_t>(count, 1), 0);
    return count != 0;
}

bool i_DIB::Clear()
{
    m_header.clear();
    m_pixels.clear();
    return true;
}

// Swapping with temporaries gives the memory back, where Clear may keep the capacity for reuse.
void i_DIB::FreeBits()
{
    std::vector<uint8_t>().swap(m_header);
    std::vector<uint32_t>().swap(m_pixels);
}

int i_DIB::Width() const
{
    return m_header.empty() ? 0 : Info()->bmiHeader.biWidth;
}

int i_DIB::Height() const
{
    return m_header.empty() ? 0 : Info()->bmiHeader.biHeight;
}

// The pointer leads into m_header, so it holds only until the next Create, Clear, FreeBits or
// move.
const BITMAPINFO* i_DIB::Info() const
{
    return m_header.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(m_header.data());
}

// True takes both a pixel with alpha above 0 and a pixel with alpha below 255; one pixel of alpha
// 128 is both. A picture whose alpha is 0 throughout, as when the fourth byte is unused, has none,
// and neither has a fully opaque one.
bool i_DIB::HasAlpha() const
{
    bool aboveColour = false;
    bool notOpaque = false;
    for (uint32_t v : m_pixels) {
        aboveColour |= v > 0x00FFFFFFu;
        notOpaque |= (v >> 24) != 0xFF;
        if (aboveColour && notOpaque)
            return true;
    }
    return false;
}

uint32_t i_DIB::GetPixel(int x, int y) const
{
    // Computed in 64 bits so that large coordinates do not overflow. The test below bounds the
    // index and not the column, so x has to stay below the width: at width 4, (5, 0) is the pixel
    // (1, 1).
    const int64_t index = int64_t(x) + int64_t(y) * Width();
    if (x < 0 || y < 0 || index >= int64_t(m_pixels.size()))
        return 0;
    return m_pixels[size_t(index)];
}

bool i_DIB::SetPixel(int x, int y, uint32_t value)
{
    const int64_t index = int64_t(x) + int64_t(y) * Width();
    if (x < 0 || y < 0 || index >= int64_t(m_pixels.size()))
        return false;
    m_pixels[size_t(index)] = value;
    return true;
}

i_DIB i_DIB::FromBMP(const std::wstring& path)
{
    return ReadDIB_BMP(path);
}

i_DIB i_DIB::FromImage(const Image& image)
{
    i_DIB dib;
    const std::vector<uint32_t>& src = image.Pixels();
    if (src.empty() || image.GetPixelCount() == 0)
        return dib;
    dib.Create(uint16_t(image.GetWidth()), uint16_t(image.GetHeight()));
    // If the image holds fewer pixels than its size names, the rest stay 0 from Create.
    const size_t n = std::min<size_t>(src.size(), size_t(dib.PixelCount()));
    std::copy_n(src.begin(), n, dib.m_pixels.begin());
    return dib;
}

i_DIB i_DIB::FromBits(const void* bits, int bitCount, int width, int height, size_t available)
{
    i_DIB dib;
    if (!bits || int64_t(width) * int64_t(height) == 0)
        return dib;
    if (bitCount != 32 && bitCount != 24)
        return dib;
    // Clamped as in Create, so the bytes tested are the bytes copied.
    const int64_t w = std::clamp(width, 0, kMaxSide);
    const int64_t h = std::clamp(height, 0, kMaxSide);
    // For 24 bits, 5 x 2 needs 2 rows of 16 bytes, 32 in all.
    const uint64_t need = bitCount == 32 ? uint64_t(w * h * 4) : uint64_t(Row24Bytes(int(w))) * uint64_t(h);
    if (need > available)
        return dib;
    dib.Create(width, height);
    const auto* src = static_cast<const uint8_t*>(bits);
    // 32-bit values keep their alpha as it is; 24-bit pixels become opaque.
    if (bitCount == 32)
        std::memcpy(dib.m_pixels.data(), src, size_t(dib.PixelCount()) * 4);
    else
        Copy24(dib, src, dib.Width(), dib.Height());
    return dib;
}

i_DIB i_DIB::FromMemoryDC(const MemoryDC& dc)
{
    const BITMAPINFO* info = dc.GetBitmapInfo();
    if (!dc.GetBits() || !info)
        return i_DIB();
    // The layer keeps a DIB section's rows top-down.
    return FlipDIBVertical(FromBits(dc.GetBits(), info->bmiHeader.biBitCount, dc.GetWidth(), dc.GetHeight()));
}

i_DIB i_DIB::FromHBITMAP(HBITMAP bitmap)
{
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return i_DIB();
    HDC screen = GetDC(nullptr);
    if (!screen)
        return i_DIB();
    i_DIB dib;
    dib.Create(bm.bmWidth, bm.bmHeight);
    // Room behind the 40-byte header, since GetDIBits may write a colour table there; 256 entries
    // of 4 bytes make 1064 bytes in all.
    std::vector<uint8_t> infoBytes(1068, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    CDC* dc = CDC::FromHandle(screen);
    // Without a pixel buffer and with a bit count of 0, this call only fills in the bitmap's own
    // format and size.
    dc->GetDIBits(bitmap, 0, UINT(bm.bmHeight), nullptr, info, DIB_RGB_COLORS);
    // Every depth is asked for as 32 bits, so each pixel fills one value.
    info->bmiHeader.biBitCount = 32;
    // The first call may have reported colour masks, which must not carry over into the 32-bit
    // request.
    info->bmiHeader.biCompression = BI_RGB;
    // The sizes are compared before the pixels are fetched: Create may have clamped the sides, and
    // GetDIBits would then write past m_pixels.
    if (dib.IsEmpty() || info->bmiHeader.biWidth != dib.Width() || info->bmiHeader.biHeight != dib.Height()
        || dc->GetDIBits(bitmap, 0, UINT(bm.bmHeight), dib.m_pixels.data(), info, DIB_RGB_COLORS) == 0)
        dib.Clear();
    // Reached on success and failure alike, so the screen DC is given back.
    ReleaseDC(nullptr, screen);
    return dib;
}

i_DIB ReadDIB_BMP(const std::wstring& path)
{
    const F_Stat status(path);
    // The size limits come before the file is read into memory.
    if (status.IsError() || status.GetSize() > kMaxDibFileBytes || status.GetSize() < kBmpHeaderBytes)
        return i_DIB();
    const std::vector<uint8_t> file = ReadWholeFile(path, status.GetSize());
    BmpHeader h;
    // Larger sides are refused here because Create would clamp them and the rows would no longer
    // match the width.
    if (!ParseBmpHeader(file, h) || h.width > i_DIB::kMaxSide || h.height > i_DIB::kMaxSide)
        return i_DIB();
    // An offset at or past the end leaves 0 bytes instead of wrapping to a huge number.
    const uint64_t avail = file.size() > h.offBits ? file.size() - h.offBits : 0;
    // The signs are tested first, as BmpPixelBytes needs positive sides. This also refuses files
    // stored top-down, whose height is negative.
    if (h.width <= 0 || h.height <= 0 || !CheckImageData(h.width, h.height, BmpPixelBytes(h), avail).IsEmpty())
        return i_DIB();
    i_DIB dib;
    dib.Create(h.width, h.height);
    const uint8_t* rows = file.data() + h.offBits;
    if (h.bitCount == 32)
        std::memcpy(dib.Pixels().data(), rows, size_t(dib.PixelCount()) * 4);
    else
        Copy24(dib, rows, h.width, h.height);
    return dib;
}

// Writes the 14-byte file header, the 40-byte information header and the rows without padding, as
// 32-bit rows are multiples of 4 already. A 2 x 2 picture gives 54 + 16 = 70 bytes.
std::string DIB_BMP32Bytes(const i_DIB& image)
{
    const uint32_t pixelBytes = uint32_t(image.PixelCount()) * 4;
    std::string out;
    out.reserve(kBmpHeaderBytes + pixelBytes);
    PutU16(out, 0x4D42);
    PutU32(out, uint32_t(kBmpHeaderBytes) + pixelBytes);
    PutU32(out, 0);
    PutU32(out, uint32_t(kBmpHeaderBytes));
    PutU32(out, uint32_t(kInfoHeaderBytes));
    PutU32(out, uint32_t(image.Width()));
    PutU32(out, uint32_t(image.Height()));
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, BI_RGB);
    PutU32(out, pixelBytes);
    // Resolution across and down, colours used and important colours, all left at 0.
    for (int i = 0; i < 4; ++i)
        PutU32(out, 0);
    out.append(reinterpret_cast<const char*>(image.Pixels().data()), pixelBytes);
    return out;
}

bool SaveDIB_BMP32(const i_DIB& image, const std::wstring& path)
{
    if (image.IsEmpty())
        return false;
    return SafeReplace(path, DIB_BMP32Bytes(image));
}

// Swaps row i with row h - 1 - i up to the middle; with an odd height the middle row stays.
i_DIB FlipDIBVertical(const i_DIB& image)
{
    i_DIB out = image;
    const int w = image.Width();
    const int h = image.Height();
    if (w == 0 || h == 0)
        return out;
    uint32_t* px = out.Pixels().data();
    for (int i = 0; i < h / 2; ++i)
        std::swap_ranges(px + size_t(i) * w, px + size_t(i + 1) * w, px + size_t(h - 1 - i) * w);
    return out;
}

i_DIB CropDIB(const i_DIB& image, const RECT& r)
{
    const int w = image.Width();
    const int h = image.Height();
    // An empty rectangle, or one of the picture's own size wherever it lies, returns the whole
    // picture.
    if (w == 0 || h == 0 || r.right == r.left || r.bottom == r.top
        || (int64_t(r.right) - r.left == w && int64_t(r.bottom) - r.top == h))
        return image;
    const int left = std::max<int>(r.left, 0);
    const int top = std::max<int>(r.top, 0);
    const int right = std::min<int>(r.right, w);
    const int bottom = std::min<int>(r.bottom, h);
    i_DIB out;
    // A rectangle wholly outside gives a side of 0 or less, which Create clamps to 0, and the
    // empty result is returned.
    out.Create(right - left, bottom - top);
    if (out.IsEmpty())
        return out;
    const uint32_t* src = image.Pixels().data();
    uint32_t* dst = out.Pixels().data();
    const size_t rowLen = size_t(right - left);
    for (int y = top; y < bottom; ++y, dst += rowLen)
        std::copy_n(src + size_t(y) * w + left, rowLen, dst);
    return out;
}

namespace {

// The box (left, top, right, bottom) of pixels other than the background;
// (Width, Height, Width, Height) when there is none.
RECT ForegroundBox(const i_DIB& image, uint32_t background)
{
    const int w = image.Width();
    const int h = image.Height();
    const uint32_t* px = image.Pixels().data();
    RECT box{w, h, w, h};
    int lastRow = -1;
    int first = w;
    int last = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = px + size_t(y) * w;
        const uint32_t* end = row + w;
        const uint32_t* hit = std::find_if(row, end, [&](uint32_t v) { return v != background; });
        if (hit == end)
            continue;
        if (lastRow < 0)
            box.top = y;
        lastRow = y;
        first = std::min(first, int(hit - row));
        // The row's last differing pixel, searched back only as far as the
        // last column found so far.
        for (int x = w - 1; x > last; --x) {
            if (row[x] != background) {
                last = x;
                break;
            }
        }
    }
    if (lastRow < 0)
        return box;
    // Right and bottom are exclusive, one past the last differing pixel, as CropDIB expects.
    box.bottom = lastRow + 1;
    box.left = first;
    box.right = last + 1;
    return box;
}

} // namespace

i_DIB TrimDIB(const i_DIB& image, int percent)
{
    const int w = image.Width();
    const int h = image.Height();
    if (w == 0 || h == 0)
        return image;
    const uint32_t* px = image.Pixels().data();
    const uint32_t background = px[0];
    const size_t topLeft = size_t(h - 1) * w;
    // The background is trusted only when all four corners agree, alpha included; otherwise
    // nothing is trimmed.
    if (px[w - 1] != background || px[topLeft] != background || px[topLeft + w - 1] != background)
        return image;
    RECT box = ForegroundBox(image, background);
    const int64_t p = int64_t(percent) * std::max(box.right - box.left, box.bottom - box.top);
    // The margin is a percentage of the box's longer side: 10 percent of 50 gives p = 500 and m =
    // 5. When p is 100 or less, percent itself is the margin in pixels.
    const int64_t m = p > 100 ? p / 100 : percent;
    // A side moves out only when the full margin fits with room to spare: with m = 5, top 6
    // becomes 1 and top 5 stays.
    if (m < box.top)
        box.top -= LONG(m);
    if (m < box.left)
        box.left -= LONG(m);
    if (box.bottom < h - m)
        box.bottom += LONG(m);
    if (box.right < w - m)
        box.right += LONG(m);
    // In a 100 x 100 picture of one colour, 10 percent turns the box (100, 100, 100, 100) into
    // (90, 90, 100, 100), leaving a 10 x 10 patch.
    return CropDIB(image, box);
}

Image ImageFromDIB(const i_DIB& dib)
{
    Image image;
    if (dib.IsEmpty())
        return image;
    image.SetBitDepth(32);
    // The pixels are copied, so the DIB stays as it was; the row order is kept.
    image.TakePixels(dib.Width(), dib.Height(),
                     std::vector<uint32_t>(dib.Pixels().begin(), dib.Pixels().begin() + dib.PixelCount()));
    return image;
}
