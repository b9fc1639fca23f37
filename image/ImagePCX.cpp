/*
 * Decodes run-length encoded PCX pictures into ImageRoot's 32-bit pixel array and declines to
 * write them. Loading goes through ReadHeader, which sets the sizes and the summary, then reads
 * the rest of the archive, checks the sizes against it, creates the pixels, reads the palette and
 * picks a decoder by planes and bits per pixel. Both decoders work on the buffer Expand returns
 * and address it by the header's bytesPerLine. The later steps depend on m_pcx, so ReadHeader has
 * to succeed first. Rows are decoded top first and flipped at the end.
 */
#include "image/ImagePCX.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "image/ImageLimits.h"
#include "image/ImageProgress.h"

namespace {

constexpr int kHeaderBytes = 128;
constexpr int64_t kPaletteBytes = 768;
// The most bytes two bytes of the encoding expand to.
constexpr int64_t kExpansion = 32;

PCXHEADER ParseHeader(const ImageByteArray& b)
{
    // Padding with zeros lets a short file be parsed without bounds checks. A 20-byte file gets 0
    // planes, and ReadImage then turns it down as an unsupported layout.
    ImageByteArray h(b);
    h.resize(kHeaderBytes, 0);
    const int64_t n = kHeaderBytes;
    PCXHEADER p;
    p.manufacturer = h[0];
    p.version = h[1];
    p.encoding = h[2];
    p.bitsPerPixel = h[3];
    p.xMin = WORD(GetUInt16LE(h, 4, n));
    p.yMin = WORD(GetUInt16LE(h, 6, n));
    p.xMax = WORD(GetUInt16LE(h, 8, n));
    p.yMax = WORD(GetUInt16LE(h, 10, n));
    p.hRes = WORD(GetUInt16LE(h, 12, n));
    p.vRes = WORD(GetUInt16LE(h, 14, n));
    std::memcpy(p.palette16, h.data() + 16, sizeof p.palette16);
    p.reserved = h[64];
    p.planes = h[65];
    p.bytesPerLine = WORD(GetUInt16LE(h, 66, n));
    std::memcpy(p.rest, h.data() + 68, sizeof p.rest);
    return p;
}

uint32_t Rgb(const uint8_t* p)
{
    return 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

} // namespace

// ImageRoot::CopyFrom calls the virtual FreeData, which clears m_pcx as well, so the header must
// be copied after that call. A null or non-PCX source fails the cast and leaves the header
// cleared.
ImageRoot* ImagePCX::CopyFrom(const ImageRoot* other)
{
    FreeData();
    ImageRoot::CopyFrom(other);
    if (const auto* pcx = dynamic_cast<const ImagePCX*>(other))
        m_pcx = pcx->m_pcx;
    return this;
}

int ImagePCX::FreeData()
{
    m_pcx = PCXHEADER();
    return ImageRoot::FreeData();
}

int ImagePCX::LoadHeader(const wchar_t* path)
{
    FreeData();
    return LoadHeaderFrame(path, {L"pcx"}, [this](CArchive& ar) { return ReadHeader(ar); });
}

void ImagePCX::SerializeByExt(CArchive& ar)
{
    SerializeByExtFrame(
        ar, {L"pcx"}, [this](CArchive& a) { return ReadHeader(a); }, [this](CArchive& a) { Serialize(a); });
}

BOOL ImagePCX::ReadHeader(CArchive& ar)
{
    ImageByteArray bytes;
    const uint64_t length = ReadFileHead(ar, kHeaderBytes, bytes);
    if (length == 0)
        return FALSE;
    m_pcx = ParseHeader(bytes);
    if (m_pcx.manufacturer != 10)
        return FALSE;
    // The bounds are inclusive, hence the + 1: xMin 0 and xMax 319 give a width of 320. Working in
    // int lets a maximum below its minimum come out as 0 or less instead of wrapping.
    const int width = int(m_pcx.xMax) - m_pcx.xMin + 1, height = int(m_pcx.yMax) - m_pcx.yMin + 1;
    const int depth = m_pcx.planes * m_pcx.bitsPerPixel;
    SetWidth(width);
    SetHeight(height);
    SetBitDepth(depth);
    m_summary = SizeSummary(width, height, int64_t(length), depth);
    for (int field : {int(m_pcx.version), int(m_pcx.encoding), int(m_pcx.bitsPerPixel), int(m_pcx.planes)})
        m_summary += (L"    " + std::to_wstring(field)).c_str();
    // A maximum below its minimum leaves no picture.
    return width > 0 && height > 0;
}

void ImagePCX::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ShowImageNotice(L"ＰＣＸ形式の出力はサポートしていません　ファイルサイズは０になります", 500);
        return;
    }
    FreeData();
    if (ReadImage(ar))
        m_loaded = 1;
}

BOOL ImagePCX::ReadImage(CArchive& ar)
{
    if (!ReadHeader(ar))
        return FALSE;
    if (!IsPlanes24() && !IsIndexed8()) {
        m_summary += L"  未サポート";
        return FALSE;
    }
    ImageByteArray data;
    // ReadHeader has consumed the 128 header bytes, so data begins with the encoded pixels and,
    // for the indexed layout, ends with the palette.
    ReadArchiveBytes(ar, ar.BytesLeft(), data);
    // A run of two bytes gives at most 63 bytes, under 32 per byte of data, so a 32nd of the
    // expanded size is the least a complete file can hold. For 320 x 200 with one plane that is
    // 64000 / 32 = 2000 bytes.
    const uint64_t expanded = uint64_t(GetPixelCount()) * m_pcx.planes;
    const CString refusal =
        CheckImageData(m_width, m_height, (expanded + kExpansion - 1) / kExpansion, data.size());
    if (!refusal.IsEmpty()) {
        Refuse(refusal);
        return FALSE;
    }
    Create(m_width, m_height);
    if (!ReadPalette(data)) {
        m_summary += L"　未サポート";
        return FALSE;
    }
    if (IsPlanes24())
        DecodePlanes(data, int64_t(data.size()));
    else
        DecodeIndexed8(data, int64_t(data.size()));
    FlipVertical();
    SetBitDepth(m_pcx.planes * m_pcx.bitsPerPixel);
    return TRUE;
}

BOOL ImagePCX::ReadPalette(const ImageByteArray& data)
{
    m_palette.assign(16, 0);
    for (size_t i = 0; i < 16; ++i)
        m_palette[i] = Rgb(m_pcx.palette16 + 3 * i);
    if (!IsIndexed8())
        return TRUE;
    if (int64_t(data.size()) <= kPaletteBytes)
        return FALSE;
    // The marker byte before the palette is not looked at.
    const uint8_t* table = data.data() + data.size() - kPaletteBytes;
    // With 256 entries an index byte cannot fall outside the table, so DecodeIndexed8 looks
    // colours up without a range check.
    m_palette.assign(256, 0);
    for (size_t i = 0; i < 256; ++i)
        m_palette[i] = Rgb(table + 3 * i);
    return TRUE;
}

ImageByteArray ImagePCX::Expand(const ImageByteArray& data, int64_t length) const
{
    length = std::min<int64_t>(length, int64_t(data.size()));
    ImageByteArray out(size_t(GetPixelCount() * m_pcx.planes * 2), 0);
    size_t at = 0;
    // The buffer starts at twice the expected size and grows when the runs give more, as padded
    // scan lines or the expanded palette bytes can.
    const auto put = [&](uint8_t b, size_t n) {
        if (at + n > out.size())
            out.resize(at + n, 0);
        std::fill_n(out.begin() + ptrdiff_t(at), n, b);
        at += n;
    };
    for (int64_t i = 0; i < length;) {
        const uint8_t b = data[size_t(i)];
        // Below 0xC0 a byte stands for itself. From 0xC0 up its low six bits are a count for the
        // next byte: 0xC5 0x10 gives five bytes of 0x10.
        if (b < 0xC0) {
            put(b, 1);
            ++i;
            continue;
        }
        // A count with its byte missing repeats 255.
        put(i + 1 < length ? data[size_t(i + 1)] : 0xFF, b & 0x3F);
        i += 2;
    }
    return out;
}

BOOL ImagePCX::DecodePlanes(const ImageByteArray& data, int64_t length)
{
    const ImageByteArray lines = Expand(data, length);
    const int64_t size = int64_t(lines.size()), stride = int64_t(m_pcx.bytesPerLine);
    const auto at = [&](int64_t i) { return i < size ? uint32_t(lines[size_t(i)]) : 0xFFu; };
    PixelProgress progress(ProgressText(), m_height, 1);
    for (int64_t y = 0; y < m_height; ++y) {
        // The planes of a scan line follow one another, bytesPerLine apart. With 100 bytes per
        // line, row 2 starts at 600, its green at 700 and its blue at 800.
        const int64_t start = y * stride * m_pcx.planes;
        uint32_t* out = PixelArray().data() + y * m_width;
        for (int64_t x = 0; x < m_width; ++x)
            out[x] = 0xFF000000u | at(start + x) << 16 | at(start + stride + x) << 8 | at(start + 2 * stride + x);
        progress.At(y + 1);
    }
    return TRUE;
}

BOOL ImagePCX::DecodeIndexed8(const ImageByteArray& data, int64_t length)
{
    const ImageByteArray lines = Expand(data, length);
    const int64_t size = int64_t(lines.size()), stride = int64_t(m_pcx.bytesPerLine);
    PixelProgress progress(ProgressText(), m_height, 1);
    for (int64_t y = 0; y < m_height; ++y) {
        const int64_t start = y * stride;
        uint32_t* out = PixelArray().data() + y * m_width;
        for (int64_t x = 0; x < m_width && start + x < size; ++x)
            out[x] = m_palette[lines[size_t(start + x)]];
        progress.At(y + 1);
    }
    return TRUE;
}
