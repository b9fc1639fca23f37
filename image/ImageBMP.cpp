/*
 * Reads uncompressed Windows bitmaps into 32-bit pixels and writes 32-bit bitmaps back. Loading
 * runs from Serialize through FreeData to ReadBody, which takes the headers, then the colour table
 * at 8 bits or fewer, checks the size, creates the pixels and passes the row bytes to the decoder
 * for the depth. The decoders need that order, since they work from the header, table and pixel
 * array filled before them. SetFromDIB feeds the same decoders from memory, and both routes mark
 * the header as 32-bit afterwards. Storing rebuilds the headers from the current size;
 * SaveBitmapFile shares the header writers for GDI bitmaps.
 */
#include "image/ImageBMP.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "image/ImageLimits.h"
#include "platform/SafeReplace.h"
#include "system/Message.h"

namespace {

constexpr WORD kBM = 0x4D42;
constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kInfoHeaderBytes = 40;
constexpr COLORREF kBarColor = 0x008000;

// Fields are picked by file offset, not copied as a struct, because the compiler may pad one:
// bfSize lies at byte 2 of the file. A field cut off by a short read comes back as 0, so a file
// too short to hold a type fails the bfType test in ReadHeader.
BITMAPFILEHEADER ParseFileHeader(const ImageByteArray& b)
{
    BITMAPFILEHEADER h;
    h.bfType = WORD(GetUInt16LE(b, 0, 14));
    h.bfSize = GetUInt32LE(b, 2, 14);
    h.bfReserved1 = WORD(GetUInt16LE(b, 6, 14));
    h.bfReserved2 = WORD(GetUInt16LE(b, 8, 14));
    h.bfOffBits = GetUInt32LE(b, 10, 14);
    return h;
}

// Signed fields pass through the unsigned reader and are cast back, so a stored 0xFFFFFFFF becomes
// -1 and a negative height keeps its sign.
BITMAPINFOHEADER ParseInfoHeader(const ImageByteArray& b)
{
    BITMAPINFOHEADER h;
    h.biSize = GetUInt32LE(b, 0, 40);
    h.biWidth = LONG(GetUInt32LE(b, 4, 40));
    h.biHeight = LONG(GetUInt32LE(b, 8, 40));
    h.biPlanes = WORD(GetUInt16LE(b, 12, 40));
    h.biBitCount = WORD(GetUInt16LE(b, 14, 40));
    h.biCompression = GetUInt32LE(b, 16, 40);
    h.biSizeImage = GetUInt32LE(b, 20, 40);
    h.biXPelsPerMeter = LONG(GetUInt32LE(b, 24, 40));
    h.biYPelsPerMeter = LONG(GetUInt32LE(b, 28, 40));
    h.biClrUsed = GetUInt32LE(b, 32, 40);
    h.biClrImportant = GetUInt32LE(b, 36, 40);
    return h;
}

// Low byte first, whatever the machine's own order: 0x4D42 goes out as 0x42, 0x4D, the letters BM.
void Put16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The call order is the file layout: 2 + 4 + 2 + 2 + 4 = 14 bytes. The sum must stay equal to
// kFileHeaderBytes, from which Write computes the data offset.
std::string FileHeaderBytes(const BITMAPFILEHEADER& h)
{
    std::string out;
    Put16(out, h.bfType);
    Put32(out, h.bfSize);
    Put16(out, h.bfReserved1);
    Put16(out, h.bfReserved2);
    Put32(out, h.bfOffBits);
    return out;
}

// Three 32-bit, two 16-bit and six 32-bit fields make 12 + 4 + 24 = 40 bytes, the value of
// kInfoHeaderBytes.
std::string InfoHeaderBytes(const BITMAPINFOHEADER& h)
{
    std::string out;
    for (uint32_t v : {h.biSize, uint32_t(h.biWidth), uint32_t(h.biHeight)})
        Put32(out, v);
    Put16(out, h.biPlanes);
    Put16(out, h.biBitCount);
    for (uint32_t v : {h.biCompression, h.biSizeImage, uint32_t(h.biXPelsPerMeter), uint32_t(h.biYPelsPerMeter),
                       h.biClrUsed, h.biClrImportant})
        Put32(out, v);
    return out;
}

// The progress display of a decoder: one step per row.
class RowProgress {
public:
    // The range is the full image height; a decoder that runs out of data stops earlier and steps
    // fewer times.
    RowProgress(const CString& text, int rows) { m_message.SetTextRange(text, rows, kBarColor); }
    void Step() { m_message.Step(); }

private:
    Message m_message{L""};
};

} // namespace

ImageRoot* ImageBMP::CopyFrom(const ImageRoot* other)
{
    FreeData();
    ImageRoot::CopyFrom(other);
    return this;
}

int ImageBMP::FreeData()
{
    m_fileHeader = BITMAPFILEHEADER();
    return ImageRoot::FreeData();
}

int ImageBMP::LoadHeader(const wchar_t* path)
{
    return LoadHeaderFrame(path, {L"bmp"}, [this](CArchive& ar) { return ReadHeader(ar); });
}

void ImageBMP::SerializeByExt(CArchive& ar)
{
    // Serialize looks at the archive's direction itself, so one callback serves loading and
    // storing.
    SerializeByExtFrame(
        ar, {L"bmp"}, [this](CArchive& a) { return ReadHeader(a); }, [this](CArchive& a) { Serialize(a); });
}

BOOL ImageBMP::ReadHeader(CArchive& ar)
{
    if (ar.IsStoring())
        return FALSE;
    const uint64_t length = ArchiveFileLength(ar);
    if (length == 0)
        return FALSE;
    ImageByteArray bytes;
    ReadArchiveBytes(ar, kFileHeaderBytes, bytes);
    m_fileHeader = ParseFileHeader(bytes);
    if (m_fileHeader.bfType != kBM) {
        m_summary = L"ビットマップファイルではありません";
        return FALSE;
    }
    ReadArchiveBytes(ar, kInfoHeaderBytes, bytes);
    m_header = ParseInfoHeader(bytes);
    if (m_header.biCompression != BI_RGB) {
        m_summary = L"未サポート";
        return FALSE;
    }
    SetWidth(m_header.biWidth);
    SetHeight(m_header.biHeight);
    SetBitDepth(m_header.biBitCount);
    m_summary = SizeSummary(m_header.biWidth, m_header.biHeight, int64_t(length), m_header.biBitCount) + L"　　"
                + std::to_wstring(m_header.biCompression).c_str();
    // After a 40-byte header the archive already stands at the data that follows. After a longer
    // one it moves to bfOffBits, counted from the start of the file; Flush comes first so that
    // bytes the archive has buffered are not read in place of those at the new position.
    if (m_header.biSize > kInfoHeaderBytes) {
        ar.Flush();
        ar.GetFile()->Seek(LONGLONG(m_fileHeader.bfOffBits), CFile::begin);
    }
    return TRUE;
}

int ImageBMP::ReadColorTable(CArchive& ar)
{
    if (m_header.biBitCount > 8)
        return 0;
    const uint64_t most = uint64_t(1) << m_header.biBitCount;
    // A count of 0 means a full table, and a count beyond what the depth can index is cut: at 4
    // bits both 0 and 300 become 16. This also bounds the read below to 256 * 4 = 1024 bytes.
    if (m_header.biClrUsed == 0 || m_header.biClrUsed > most)
        m_header.biClrUsed = DWORD(most);
    ImageByteArray bytes;
    ReadArchiveBytes(ar, uint64_t(m_header.biClrUsed) * 4, bytes);
    // Sized by the bytes received, so a short file gives a shorter table; DecodeIndexed checks its
    // indexes against this size.
    m_colorTable.assign(bytes.size() / 4, 0);
    // Entries lie in the file as blue, green, red and a reserved byte: hex 10 20 30 00 reads as
    // 0x00302010. The mask clears the reserved byte so that the decoder can add the alpha with a
    // plain OR.
    for (size_t i = 0; i < m_colorTable.size(); ++i)
        m_colorTable[i] = GetUInt32LE(bytes, int64_t(i) * 4, int64_t(bytes.size())) & 0x00FFFFFF;
    return 1;
}

int ImageBMP::ReadBody(CArchive& ar)
{
    if (ArchiveFileLength(ar) == 0)
        return 0;
    m_loaded = ReadHeader(ar);
    if (!m_loaded)
        return 0;
    if (m_header.biBitCount <= 8 && !ReadColorTable(ar))
        return 0;
    // A negative height counts as no rows; cast straight to unsigned it would give a huge product.
    const uint64_t rows = uint64_t(DibRowBytes(m_width, m_header.biBitCount)) * uint64_t(std::max(m_height, 0));
    // Checked before Create, so that a refused size from the header does not lead to an
    // allocation. BytesLeft is taken after the headers and table and so counts what remains for
    // the rows.
    const CString refusal = CheckImageData(m_width, m_height, rows, ar.BytesLeft());
    if (!refusal.IsEmpty()) {
        Refuse(refusal);
        return 0;
    }
    ImageByteArray bytes;
    // In a well-formed file bfSize includes the headers and is more than the rows need; the
    // decoders go by the number of bytes that arrived.
    ReadArchiveBytes(ar, m_fileHeader.bfSize, bytes);
    Create(m_width, m_height);
    const int answer = DecodeByDepth(bytes);
    // DecodeByDepth and the decoders test biBitCount, so the file's depth can be replaced only
    // after they have run.
    m_header.biBitCount = 32;
    return answer;
}

int ImageBMP::DecodeByDepth(const ImageByteArray& bytes)
{
    switch (m_header.biBitCount) {
    case 1: return Decode1(bytes);
    case 4: return Decode4(bytes);
    case 8: return Decode8(bytes);
    case 16: return Decode16(bytes);
    case 24: return Decode24(bytes);
    case 32: return Decode32(bytes);
    default: break;
    }
    // An unknown depth: the bytes themselves as pixel values.
    const size_t count = std::min<size_t>(bytes.size(), m_pixels.size());
    for (size_t i = 0; i < count; ++i)
        m_pixels[i] = bytes[i];
    return 0;
}

void ImageBMP::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Storing returns before FreeData, since Write needs the image as it stands.
        Write(ar);
        return;
    }
    FreeData();
    ReadBody(ar);
}

// The bit count must divide 8, because perByte and the shift assume whole pixels in a byte; the
// callers pass 1, 4 or 8.
int ImageBMP::DecodeIndexed(const ImageByteArray& bytes, int bits)
{
    const int64_t stride = DibRowBytes(m_width, bits);
    const int perByte = 8 / bits;
    const uint32_t mask = (1u << bits) - 1;
    RowProgress progress(ProgressText(), m_height);
    // File rows are padded to four bytes, so 5 pixels of 4 bits fill 20 bits but have a stride of
    // 4 bytes. The loop ends at the first row that starts past the data; later rows stay as Create
    // made them.
    for (int64_t row = 0; row < m_height && row * stride < int64_t(bytes.size()); ++row) {
        const int64_t start = row * stride;
        uint32_t* out = m_pixels.data() + row * m_width;
        for (int64_t x = 0; x < m_width; ++x) {
            const int64_t at = start + x / perByte;
            const uint32_t byte = at < int64_t(bytes.size()) ? bytes[size_t(at)] : 0;
            // The leftmost pixel sits in the high bits. With 4 bits and the byte 0xA3, x = 0
            // shifts by 4 and gives 0xA, x = 1 shifts by 0 and gives 3.
            const uint32_t index = byte >> (8 - bits - bits * int(x % perByte)) & mask;
            // An index beyond a short table leaves the pixel untouched.
            if (index < m_colorTable.size())
                out[x] = m_colorTable[index] | 0xFF000000u;
        }
        progress.Step();
    }
    return 1;
}

int ImageBMP::Decode1(const ImageByteArray& bytes)
{
    return m_header.biBitCount == 1 ? DecodeIndexed(bytes, 1) : 0;
}

int ImageBMP::Decode4(const ImageByteArray& bytes)
{
    return m_header.biBitCount == 4 ? DecodeIndexed(bytes, 4) : 0;
}

int ImageBMP::Decode8(const ImageByteArray& bytes)
{
    return m_header.biBitCount == 8 ? DecodeIndexed(bytes, 8) : 0;
}

int ImageBMP::Decode16(const ImageByteArray& bytes)
{
    if (m_header.biBitCount != 16)
        return 0;
    const int64_t stride = DibRowBytes(m_width, 16), size = int64_t(bytes.size());
    RowProgress progress(ProgressText(), m_height);
    for (int64_t row = 0; row < m_height && row * stride < size; ++row) {
        uint32_t* out = m_pixels.data() + row * m_width;
        for (int64_t x = 0; x < m_width; ++x) {
            // 1-5-5-5 with the top bit unused: the pixels are opaque.
            const uint32_t w = GetUInt16LE(bytes, row * stride + 2 * x, size);
            // Each 5-bit value moves to the top of its 8-bit channel: 0x7C00 holds red 31, 31 <<
            // 19 is 0xF80000, and the pixel becomes 0xFFF80000. A pixel past the end of the data
            // has w = 0 and turns opaque black.
            out[x] = 0xFF000000u | (w >> 10 & 31) << 19 | (w >> 5 & 31) << 11 | (w & 31) << 3;
        }
        progress.Step();
    }
    return 1;
}

int ImageBMP::Decode24(const ImageByteArray& bytes)
{
    if (m_header.biBitCount != 24)
        return 0;
    const int64_t stride = DibRowBytes(m_width, 24), size = int64_t(bytes.size());
    RowProgress progress(ProgressText(), m_height);
    for (int64_t row = 0; row < m_height && row * stride < size; ++row) {
        uint32_t* out = m_pixels.data() + row * m_width;
        const int64_t start = row * stride;
        // Pixels with three bytes present go through the first loop without bounds checks. With a
        // width of 5 and 13 bytes left, 13 / 3 gives 4 whole pixels, and the second loop builds
        // the fifth from its one byte. Capping at the width keeps row padding from being read as
        // pixels.
        const int64_t whole = std::min<int64_t>(m_width, (size - start) / 3);
        const uint8_t* in = bytes.data() + start;
        for (int64_t x = 0; x < whole; ++x, in += 3)
            out[x] = 0xFF000000u | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
        // A last pixel cut by the end of the data reads its absent bytes as 0.
        for (int64_t x = whole; x < m_width && start + 3 * x < size; ++x) {
            const auto at = [&](int64_t i) { return start + 3 * x + i < size ? uint32_t(bytes[size_t(start + 3 * x + i)]) : 0u; };
            out[x] = 0xFF000000u | at(2) << 16 | at(1) << 8 | at(0);
        }
        progress.Step();
    }
    return 1;
}

int ImageBMP::Decode32(const ImageByteArray& bytes)
{
    if (m_header.biBitCount != 32)
        return 0;
    const int64_t size = int64_t(bytes.size()), stride = int64_t(m_width) * 4;
    // Gathers the alpha bytes of the whole image with OR: alphas of 0, 0 and 128 give 128, and the
    // zeros then stay as real transparency.
    uint32_t alphaSeen = 0;
    RowProgress progress(ProgressText(), m_height);
    for (int64_t row = 0; row < m_height && row * stride < size; ++row) {
        uint32_t* out = m_pixels.data() + row * m_width;
        for (int64_t x = 0; x < m_width; ++x) {
            const int64_t at = row * stride + 4 * x;
            uint32_t p = 0;
            // Runs from the fourth byte down so that the first ends in the low bits. Absent bytes
            // read as 0xFF, so a pixel with no bytes left becomes opaque white.
            for (int i = 3; i >= 0; --i) {
                const bool inside = at + i < size;
                p = p << 8 | (inside ? bytes[size_t(at + i)] : 0xFFu);
                // Absent bytes are not counted, or the 0xFF fill would make a truncated file
                // without alpha seem to have some.
                if (i == 3 && inside)
                    alphaSeen |= bytes[size_t(at + 3)];
            }
            out[x] = p;
        }
        progress.Step();
    }
    // A file whose fourth bytes are all 0 carries no alpha: opaque.
    if (alphaSeen == 0)
        for (uint32_t& p : m_pixels)
            p |= 0xFF000000u;
    return 1;
}

int ImageBMP::SetFromDIB(const BITMAPINFOHEADER* header, const BYTE* bytes, size_t size)
{
    // Tested before FreeData, so a rejected header leaves the current image as it was. Indexed
    // depths are turned away because the call brings no colour table.
    if (!header || header->biBitCount <= 8)
        return 0;
    FreeData();
    m_header = *header;
    SetWidth(header->biWidth);
    SetHeight(header->biHeight);
    SetBitDepth(header->biBitCount);
    const uint64_t rows = uint64_t(DibRowBytes(m_width, header->biBitCount)) * uint64_t(std::max(m_height, 0));
    // Null bytes count as a size of 0 here, whatever size says.
    const CString refusal = CheckImageData(m_width, m_height, rows, bytes ? size : 0);
    if (!refusal.IsEmpty()) {
        Refuse(refusal);
        return 0;
    }
    Create(m_width, m_height);
    const ImageByteArray data(bytes, bytes + size);
    const int answer = DecodeByDepth(data);
    m_header.biBitCount = 32;
    return answer;
}

void ImageBMP::Write(CArchive& ar)
{
    if (m_width % 4 != 0)
        ShowImageNotice(L"ＢＭＰ形式の出力はサポートしていません　デバッグ用に保存しています", 500);
    // 32-bit pixels carry no colour table.
    const uint64_t pixelBytes = uint64_t(m_pixels.size()) * 4;
    m_colorTable.clear();
    m_fileHeader = BITMAPFILEHEADER();
    m_fileHeader.bfType = kBM;
    m_fileHeader.bfOffBits = kFileHeaderBytes + kInfoHeaderBytes;
    // A 10 by 10 image has 400 pixel bytes, so with the 54 header bytes bfSize is 454.
    m_fileHeader.bfSize = DWORD(m_fileHeader.bfOffBits + pixelBytes);
    m_header.biSize = kInfoHeaderBytes;
    m_header.biWidth = m_width;
    m_header.biHeight = m_height;
    m_header.biPlanes = 1;
    m_header.biBitCount = 32;
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = DWORD(pixelBytes);
    m_header.biClrUsed = 0;
    const std::string head = FileHeaderBytes(m_fileHeader) + InfoHeaderBytes(m_header);
    ar.Write(head.data(), UINT(head.size()));
    WritePixelBytes(ar, int64_t(m_pixels.size()));
}

bool SaveBitmapFile(HBITMAP bitmap, const wchar_t* path)
{
    BITMAP bm;
    if (!bitmap || !path || !GetObject(bitmap, sizeof(BITMAP), &bm))
        return false;
    BITMAPINFO info{};
    BITMAPINFOHEADER& h = info.bmiHeader;
    h.biSize = kInfoHeaderBytes;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = bm.bmBitsPixel;
    h.biCompression = BI_RGB;
    // GetDIBits delivers rows padded to four bytes, so the buffer is sized by padded rows: 101
    // pixels of 24 bits are 303 bytes, stored as 304.
    const uint64_t imageBytes = uint64_t(DibRowBytes(bm.bmWidth, bm.bmBitsPixel)) * uint64_t(std::max(bm.bmHeight, 0));
    h.biSizeImage = DWORD(imageBytes);
    // The layer's bitmaps hold 24 or 32 bits: no colour table.
    const DWORD colors = bm.bmBitsPixel <= 8 ? DWORD(1) << bm.bmBitsPixel : 0;
    BITMAPFILEHEADER file;
    file.bfType = kBM;
    file.bfSize = DWORD(imageBytes + 4 * colors + 54);
    file.bfOffBits = 4 * colors + 54;
    CDC screen;
    if (!screen.GetDIBits(bitmap, 0, UINT(bm.bmHeight), nullptr, &info, DIB_RGB_COLORS))
        return false;
    // The call without a buffer may write to the header, including its compression. It is set back
    // so that the rows are fetched, and described in the file, as plain BI_RGB.
    h.biCompression = BI_RGB;
    std::string rows(size_t(imageBytes), '\0');
    if (!screen.GetDIBits(bitmap, 0, UINT(bm.bmHeight), rows.data(), &info, DIB_RGB_COLORS))
        return false;
    const std::string table(size_t(colors) * 4, '\0');
    // The pieces are joined in the order bfOffBits describes: headers, table, rows. Everything is
    // ready in memory by now, so a failed GDI read has returned before the target file is touched.
    return SafeReplace(path, FileHeaderBytes(file) + InfoHeaderBytes(h) + table + rows);
}
