/*
 * Reads and writes TGA images through an archive. A load parses the 18-byte header, skips the id
 * field, checks that the remaining bytes could describe the declared size, sizes the pixel array
 * and then picks a decoder by bit depth and image type. The decoders share one walker, which fills
 * the array in stored order and takes each pixel from a small callback, for true colour or for
 * palette indices. The parsed header in m_tga steers these steps, so ReadHeader has to run before
 * any of them. Writing produces just one form, uncompressed 32-bit.
 */
#include "image/ImageTGA.h"

#include <algorithm>
#include <string>

#include "image/ImageLimits.h"
#include "image/ImageProgress.h"

namespace {

constexpr int kTgaHeaderBytes = 18;
constexpr BYTE kTopFirst = 0x20;
// The most pixels one byte of a TGA stream can describe: a 2-byte packet
// of 8-bit pixels repeats one 128 times.
constexpr int64_t kPixelsPerByte = 64;

TGAHEADER ParseTgaHeader(const ImageByteArray& b)
{
    const int64_t n = int64_t(b.size());
    // A header cut short yields 0 here, so a file that ends before byte 16 gets depth 0 and
    // ReadHeader turns it down.
    const auto byte = [&](int i) { return i < n ? b[size_t(i)] : BYTE(0); };
    TGAHEADER h;
    h.idLength = byte(0);
    h.colorMapType = byte(1);
    h.imageType = byte(2);
    h.mapFirst = WORD(GetUInt16LE(b, 3, n));
    h.mapLength = WORD(GetUInt16LE(b, 5, n));
    h.mapEntryBits = byte(7);
    h.xOrigin = WORD(GetUInt16LE(b, 8, n));
    h.yOrigin = WORD(GetUInt16LE(b, 10, n));
    h.width = WORD(GetUInt16LE(b, 12, n));
    h.height = WORD(GetUInt16LE(b, 14, n));
    h.depth = byte(16);
    h.descriptor = byte(17);
    return h;
}

// One pixel of 2, 3 or 4 bytes at pos as 0xAARRGGBB; bytes past the length
// read as 0. A 16-bit pixel is 1-5-5-5; its top bit is alpha only when the
// file declares alpha bits.
uint32_t TruePixel(const ImageByteArray& d, int64_t pos, int64_t length, int bytes, bool alpha16)
{
    const auto at = [&](int i) { return pos + i < length ? uint32_t(d[size_t(pos + i)]) : 0u; };
    if (bytes == 2) {
        const uint32_t w = at(0) | at(1) << 8;
        const uint32_t a = !alpha16 || (w & 0x8000) ? 0xFF000000u : 0u;
        // Each 5-bit channel moves to the top of its byte and the low three bits stay 0, so full
        // intensity 31 becomes 248: 0x7FFF without declared alpha gives 0xFFF8F8F8.
        return a | (w >> 10 & 31) << 19 | (w >> 5 & 31) << 11 | (w & 31) << 3;
    }
    const uint32_t a = bytes == 4 ? at(3) << 24 : 0xFF000000u;
    return a | at(2) << 16 | at(1) << 8 | at(0);
}

// Walks the pixels from pos to length: raw values of size bytes, or packets of them
// (a control byte, then one value repeated or n values). value(pos, out)
// gives a pixel or false to stop. Stops at the pixel count, at the end of
// the data, or at a packet whose values the data does not hold whole; a raw
// file's last pixel may be cut (its absent bytes read as 0).
template <typename Value>
void WalkPixels(const ImageByteArray& d, int64_t pos, int64_t length, int size, bool rle,
                std::vector<uint32_t>& pixels, PixelProgress& progress, Value value)
{
    const int64_t count = int64_t(pixels.size());
    int64_t index = 0;
    uint32_t v = 0;
    while (index < count && pos < length) {
        int64_t n = 1;
        bool run = false;
        if (rle) {
            const BYTE control = d[size_t(pos++)];
            // The low seven bits hold the count less one and the top bit marks a run: 0x82 repeats
            // one value 3 times, 0x02 is followed by 3 separate values.
            n = (control & 0x7F) + 1;
            run = control & 0x80;
        }
        if (run) {
            if (pos + size > length || !value(pos, v))
                return;
            // The fill is clamped because a run may reach past the last pixel; index still
            // advances by the full n, which then ends the outer loop.
            std::fill_n(pixels.begin() + index, std::min(n, count - index), v);
            index += n;
            pos += size;
        } else {
            for (int64_t i = 0; i < n && index < count; ++i, pos += size) {
                if (pos >= length || (rle && pos + size > length) || !value(pos, v))
                    return;
                pixels[size_t(index++)] = v;
            }
        }
        progress.At(index);
    }
}

} // namespace

ImageRoot* ImageTGA::CopyFrom(const ImageRoot* other)
{
    FreeData();
    ImageRoot::CopyFrom(other);
    // A source that is not a TGA image leaves the header fields cleared by FreeData.
    if (const auto* tga = dynamic_cast<const ImageTGA*>(other))
        m_tga = tga->m_tga;
    return this;
}

int ImageTGA::FreeData()
{
    m_tga = TGAHEADER();
    return ImageRoot::FreeData();
}

int ImageTGA::LoadHeader(const wchar_t* path)
{
    return LoadHeaderFrame(path, {L"tga"}, [this](CArchive& ar) { return ReadHeader(ar); });
}

void ImageTGA::SerializeByExt(CArchive& ar)
{
    SerializeByExtFrame(
        ar, {L"tga"}, [this](CArchive& a) { return ReadHeader(a); }, [this](CArchive& a) { Serialize(a); });
}

// Fills the header fields, size, depth and summary even when it answers FALSE. Depth and type are
// tested separately, so a mismatched pair such as depth 8 with type 2 passes here and is turned
// down in DecodeByPair.
BOOL ImageTGA::ReadHeader(CArchive& ar)
{
    ImageByteArray bytes;
    const uint64_t length = ReadFileHead(ar, kTgaHeaderBytes, bytes);
    if (length == 0)
        return FALSE;
    m_tga = ParseTgaHeader(bytes);
    SetWidth(m_tga.width);
    SetHeight(m_tga.height);
    SetBitDepth(m_tga.depth);
    m_summary = SizeSummary(m_tga.width, m_tga.height, int64_t(length), m_tga.depth) + L"　　"
                + std::to_wstring(m_tga.imageType).c_str();
    const int d = m_tga.depth, t = m_tga.imageType;
    return (d == 8 || d == 16 || d == 24 || d == 32) && (t == 1 || t == 2 || t == 9 || t == 10);
}

void ImageTGA::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        Write(ar);
        return;
    }
    FreeData();
    ReadImage(ar);
}

BOOL ImageTGA::ReadImage(CArchive& ar)
{
    m_loaded = ReadHeader(ar);
    if (!m_loaded)
        return FALSE;
    ImageByteArray data;
    // The id field is read only to move the archive past it; the next read replaces it with the
    // rest of the file, colour map included.
    ReadArchiveBytes(ar, m_tga.idLength, data);
    ReadArchiveBytes(ar, ar.BytesLeft(), data);
    // Short files decode as far as they go, but never promise more pixels
    // than their bytes could describe.
    const int64_t pixels = GetPixelCount();
    // The least byte count is rounded up: 640 x 480 is 307200 pixels, which need at least 4800
    // bytes.
    const CString refusal = CheckImageData(m_width, m_height, uint64_t((pixels + kPixelsPerByte - 1) / kPixelsPerByte),
                                           data.size());
    if (!refusal.IsEmpty()) {
        Refuse(refusal);
        return FALSE;
    }
    // Must precede decoding, since the walker takes its pixel count from the array's size.
    // Serialize has emptied the array, so pixels that a short file never reaches stay 0.
    Create(m_width, m_height);
    if (!DecodeByPair(data, int64_t(data.size())))
        return FALSE;
    // The array keeps the bottom row first, so a file stored from the top is turned over once
    // decoded.
    if (m_tga.descriptor & kTopFirst)
        FlipVertical();
    SetBitDepth(m_tga.depth);
    return TRUE;
}

BOOL ImageTGA::DecodeByPair(const ImageByteArray& data, int64_t length)
{
    // The decoders' answers are not used: a stopped decoding keeps its pixels.
    if (IsPair(24, 10))
        DecodeRle24(data, length);
    else if (IsPair(32, 10))
        DecodeRle32(data, length);
    else if (IsPair(16, 10))
        DecodeRle16(data, length);
    else if (IsPair(24, 2))
        Decode24(data, length);
    else if (IsPair(32, 2))
        Decode32(data, length);
    else if (IsPair(16, 2))
        Decode16(data, length);
    else if (IsPair(8, 9))
        DecodeRle8(data, length);
    else if (IsPair(8, 1))
        Decode8(data, length);
    else {
        const wchar_t* text = m_tga.depth == 24 ? L"ＲＬＥ圧縮ＲＧＢ，ＲＧＢ以外はサポートしていません　"
                                                : L"１６，２４，３２ビット以外はサポートしていません　";
        ShowImageNotice(CString(text) + m_path, 500);
        return FALSE;
    }
    return TRUE;
}

BOOL ImageTGA::DecodeTrueColor(const ImageByteArray& data, int64_t length, int bytesPerPixel, bool rle)
{
    // The clamp matters because the walker and TruePixel check positions against length only, not
    // against the array.
    length = std::min<int64_t>(length, int64_t(data.size()));
    // The low four descriptor bits give the number of alpha bits; when they are 0, 16-bit pixels
    // come out opaque.
    const bool alpha16 = (m_tga.descriptor & 0x0F) != 0;
    PixelProgress progress(ProgressText(), GetDataCount(), m_width);
    WalkPixels(data, 0, length, bytesPerPixel, rle, PixelArray(), progress, [&](int64_t pos, uint32_t& out) {
        out = TruePixel(data, pos, length, bytesPerPixel, alpha16);
        return true;
    });
    return TRUE;
}

// Like its sibling decoders, answers TRUE and leaves the pixels alone when the header's depth and
// type are not its own pair.
BOOL ImageTGA::DecodeRle24(const ImageByteArray& data, int64_t length)
{
    return IsPair(24, 10) ? DecodeTrueColor(data, length, 3, true) : TRUE;
}

BOOL ImageTGA::DecodeRle32(const ImageByteArray& data, int64_t length)
{
    return IsPair(32, 10) ? DecodeTrueColor(data, length, 4, true) : TRUE;
}

BOOL ImageTGA::DecodeRle16(const ImageByteArray& data, int64_t length)
{
    return IsPair(16, 10) ? DecodeTrueColor(data, length, 2, true) : TRUE;
}

BOOL ImageTGA::Decode24(const ImageByteArray& data, int64_t length)
{
    return IsPair(24, 2) ? DecodeTrueColor(data, length, 3, false) : TRUE;
}

BOOL ImageTGA::Decode32(const ImageByteArray& data, int64_t length)
{
    return IsPair(32, 2) ? DecodeTrueColor(data, length, 4, false) : TRUE;
}

BOOL ImageTGA::Decode16(const ImageByteArray& data, int64_t length)
{
    return IsPair(16, 2) ? DecodeTrueColor(data, length, 2, false) : TRUE;
}

BOOL ImageTGA::DecodeRle8(const ImageByteArray& data, int64_t length)
{
    return IsPair(8, 9) ? DecodeMapped(data, length, true) : TRUE;
}

BOOL ImageTGA::Decode8(const ImageByteArray& data, int64_t length)
{
    return IsPair(8, 1) ? DecodeMapped(data, length, false) : TRUE;
}

bool ImageTGA::PalettePositionOK() const
{
    if (m_tga.mapFirst == 0)
        return true;
    ShowImageNotice(L"Palette Position != 0", 500);
    return false;
}

BOOL ImageTGA::DecodeMapped(const ImageByteArray& data, int64_t length, bool rle)
{
    if (!PalettePositionOK())
        return FALSE;
    std::vector<uint32_t> palette;
    if (!ReadColorMap(data, palette)) {
        m_summary += L"　未サポート";
        return FALSE;
    }
    length = std::min<int64_t>(length, int64_t(data.size()));
    PixelProgress progress(ProgressText(), GetDataCount(), m_width);
    // Indices start right after the 3-byte map entries, at offset 768 for 256 colours. An index
    // beyond the palette ends the walk, and the pixels not yet written stay 0.
    WalkPixels(data, int64_t(palette.size()) * 3, length, 1, rle, PixelArray(), progress, [&](int64_t pos, uint32_t& out) {
        const BYTE index = data[size_t(pos)];
        if (index >= palette.size())
            return false;
        out = palette[index];
        return true;
    });
    return TRUE;
}

BOOL ImageTGA::ReadColorMap(const ImageByteArray& data, std::vector<uint32_t>& palette)
{
    palette.clear();
    // This notice does not stop the read; the checks below decide whether the map is used.
    if (m_tga.colorMapType != 1)
        ShowImageNotice(L"ColormapType != 1", 500);
    if (!PalettePositionOK())
        return FALSE;
    if (m_tga.mapEntryBits != 24) {
        ShowImageNotice(L"Palette Bits != 24", 500);
        return FALSE;
    }
    // Ensures that the loop below stays inside data, as a map may declare up to 65535 entries, or
    // 196605 bytes.
    if (int64_t(m_tga.mapLength) * 3 > int64_t(data.size()))
        return FALSE;
    palette.resize(m_tga.mapLength);
    // Entries are stored blue, green, red and become opaque: bytes 10, 20, 30 in hex give
    // 0xFF302010.
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = 0xFF000000u | uint32_t(data[3 * i + 2]) << 16 | uint32_t(data[3 * i + 1]) << 8 | data[3 * i];
    return TRUE;
}

// Returning without writing a byte is how a refusal shows: FileIO then answers false and keeps an
// existing file.
void ImageTGA::Write(CArchive& ar)
{
    // The header holds 16-bit sides: a larger image is not written at all.
    if (m_width < 0 || m_height < 0 || m_width > 0xFFFF || m_height > 0xFFFF)
        return;
    // Zeroed fields declare no id and no colour map, so the pixels follow the header directly.
    BYTE header[kTgaHeaderBytes] = {};
    header[2] = 2;
    // Sides are stored low byte first: 640 is 0x0280 and becomes 0x80, 0x02.
    header[12] = BYTE(m_width & 0xFF);
    header[13] = BYTE(m_width >> 8);
    header[14] = BYTE(m_height & 0xFF);
    header[15] = BYTE(m_height >> 8);
    header[16] = 32;
    // Eight alpha bits declared, so that other readers keep the alpha.
    header[17] = 8;
    ar.Write(header, kTgaHeaderBytes);
    WritePixelBytes(ar, GetPixelCount());
}
