/*
 * Turns the bytes of a baseline JPEG into pixels, or only into size, depth and summary text when
 * no decoding is asked for. ParseBytes keeps the bytes and walks the markers; the segment readers
 * fill the frame, quantisation and Huffman state that DecodeScan relies on, so those segments have
 * to come before the scan. Each MCU passes through DecodeMCU, which chains entropy decoding,
 * dequantisation and inverse DCT, and StoreMCU, which converts it into colour planes that become
 * the pixels at the end. ImageIndex is the byte position in the file, ImageBitPos the bit position
 * in the current unstuffed segment.
 */
#include "image/ImageJPG.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "image/ImageLimits.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/NumberText.h"

// Quantisers and coefficients arrive in zig-zag order and are both stored through this table, so
// Dequantize can multiply them index by index. Zig-zag index 2 goes to 8, the first entry of the
// second row.
const std::array<uint8_t, 64> kJpegZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

constexpr double kIdctK = 0.196349540625;
constexpr double kC0 = 0.707106782373095;
constexpr COLORREF kJpgBarColor = 0x008000;

// T and F each carry a factor of 1000 and the transform itself a factor of 1/4, which is why
// InverseDCT divides by 4000000. Changing either scale here means changing that divisor too.
JpegIdctTables MakeTables()
{
    JpegIdctTables t;
    double c[8][8];
    for (int u = 0; u < 8; ++u)
        for (int x = 0; x < 8; ++x)
            c[u][x] = std::cos((2 * x + 1) * u * kIdctK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    const int n = y * 8 + x, k = v * 8 + u;
                    t.T[size_t(n * 64 + k)] = int32_t(c[v][y] * c[u][x] * 1000);
                    t.Tk[size_t(k * 64 + n)] = t.T[size_t(n * 64 + k)];
                }
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u)
            t.F[size_t(v * 8 + u)] = int32_t((u == 0 ? kC0 : 1.0) * (v == 0 ? kC0 : 1.0) * 1000);
    return t;
}

// The byte at pos, 0xFF past the data.
uint8_t At(const ImageByteArray& data, int64_t pos)
{
    return pos >= 0 && pos < int64_t(data.size()) ? data[size_t(pos)] : 0xFF;
}

// T.81 EXTEND on 32-bit words: a value whose top bit is 0 is negative.
// Counts above 16 read no bits (GetBitsMSB gives 0); the shift wraps as the
// processor's does.
int32_t Extend(uint32_t v, int t)
{
    // With t = 3, v = 5 (binary 101) has its top bit set and stays 5, while v = 2 (010) becomes 2
    // - 7 = -5.
    if (t >= 1 && t <= 31 && (v >> (t - 1) & 1))
        return int32_t(v);
    return int32_t(v - ((uint32_t(1) << (t & 31)) - 1));
}

uint8_t ClampSample(int64_t v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

uint8_t ClampColour(double v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : int(v));
}

CString Hex2(int code)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    return CString(std::wstring{kDigits[code >> 4 & 15], kDigits[code & 15]});
}

} // namespace

const JpegIdctTables& JpegTables()
{
    static const JpegIdctTables tables = MakeTables();
    return tables;
}

CString JpegMarkerName(int code)
{
    const auto numbered = [](const wchar_t* stem, int n) {
        std::wstring s = stem + std::to_wstring(n);
        s.resize(5, L' ');
        return CString(s);
    };
    if (code == 0x00)
        return L"Skip ";
    // 0xC4, 0xC8 and 0xCC lie between the SOF ranges but name other segments, so the ranges leave
    // them to the switch below.
    if (code >= 0xC0 && code <= 0xC3)
        return numbered(L"SOF", code - 0xC0);
    if (code >= 0xC5 && code <= 0xC7)
        return numbered(L"SOF", code - 0xC0);
    if (code >= 0xC9 && code <= 0xCB)
        return numbered(L"SOF", code - 0xC0);
    if (code >= 0xCD && code <= 0xCF)
        return numbered(L"SOF", code - 0xC0);
    if (code >= 0xD0 && code <= 0xD7)
        return numbered(L"RST", code - 0xD0);
    if (code >= 0xE0 && code <= 0xEF)
        return numbered(L"APP", code - 0xE0);
    if (code >= 0xF0 && code <= 0xFD)
        return numbered(L"JPG", code - 0xF0);
    switch (code) {
    case 0xC4: return L"DHT  ";
    case 0xC8: return L"JPG  ";
    case 0xCC: return L"DAC  ";
    case 0xD8: return L"SOI  ";
    case 0xD9: return L"EOI  ";
    case 0xDA: return L"SOS  ";
    case 0xDB: return L"DQT  ";
    case 0xDC: return L"DNL  ";
    case 0xDD: return L"DRI  ";
    case 0xDE: return L"DHP  ";
    case 0xDF: return L"EXP  ";
    case 0xFE: return L"COM  ";
    case 0xFF: return L"Mark1";
    default: return L"?????";
    }
}

// Expands the codes into a table indexed by the next 16 bits, so a symbol is found in one read. A
// code of length 2 with the bits 10 covers the windows 0x8000 to 0xBFFF, since the 14 bits after
// it may be anything.
void HuffmanTable::BuildLookup()
{
    Lookup.assign(size_t(1) << 16, 0);
    // Entries come by rising length, so filling only empty windows in entry
    // order keeps the bit-by-bit search's first match. One code of a length
    // fills its range once.
    std::vector<std::vector<bool>> seen(17);
    for (int i = 0; i < Count; ++i) {
        const int len = Length[size_t(i)];
        const uint32_t code = Code[size_t(i)];
        // An overfull table yields codes that do not fit their length, such as a third code of
        // length 1, which would be 2. Its range would start at 2 << 15 = 65536, past the end of
        // Lookup.
        if (len < 1 || len > 16 || code >= (uint32_t(1) << len))
            continue;
        std::vector<bool>& done = seen[size_t(len)];
        if (done.empty())
            done.assign(size_t(1) << len, false);
        if (done[code])
            continue;
        done[code] = true;
        const uint32_t first = code << (16 - len), last = (code + 1) << (16 - len);
        // The length is at least 1, so a stored entry is nonzero even for symbol 0, and 0 can
        // stand for an unfilled window.
        const uint16_t entry = uint16_t(len << 8 | (Value[size_t(i)] & 0xFF));
        for (uint32_t w = first; w < last; ++w)
            if (Lookup[w] == 0)
                Lookup[w] = entry;
    }
}

ImageJPG::ImageJPG()
{
    JpegTables();
}

ImageRoot* ImageJPG::CopyFrom(const ImageRoot* other)
{
    FreeData();
    ImageRoot::CopyFrom(other);
    return this;
}

int ImageJPG::LoadHeader(const wchar_t* path)
{
    return LoadHeaderFrame(path, {L"jpg", L"jpe", L"jpeg", L"jif", L"jfi", L"jfif"},
                           [this](CArchive& ar) { return ReadHeader(ar); });
}

void ImageJPG::SerializeByExt(CArchive& ar)
{
    SerializeByExtFrame(
        ar, {L"jpg", L"jpe", L"jpeg", L"jif", L"jfi", L"jfif"}, [this](CArchive& a) { return ReadHeader(a); },
        [this](CArchive& a) { Serialize(a); });
}

BOOL ImageJPG::ReadHeader(CArchive& ar)
{
    if (ar.IsStoring())
        return FALSE;
    FreeData();
    return Parse(ar, FALSE);
}

void ImageJPG::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ShowImageNotice(L"ＪＰＧ形式の出力はサポートしていません　ファイルサイズは０になります", 500);
        return;
    }
    FreeData();
    Parse(ar, TRUE);
}

void ImageJPG::Notify(const wchar_t* kind, const CString& text, DWORD ms, bool notice)
{
    if (m_notices[kind]++ == 0)
        ShowImageNotice(text, ms, notice ? ImageNoticeKind::Notice : ImageNoticeKind::Alert);
}

void ImageJPG::LogSuppressedNotices()
{
    for (const auto& [kind, count] : m_notices)
        if (count > 1)
            LogMessage((L"JPEG " + m_path.Std() + L" : " + kind + L" x " + std::to_wstring(count - 1)).c_str());
    m_notices.clear();
}

BOOL ImageJPG::Parse(CArchive& ar, BOOL decode)
{
    ImageByteArray data;
    if (!ReadWholeFile(ar, data))
        return FALSE;
    return ParseBytes(std::move(data), decode);
}

BOOL ImageJPG::ParseBytes(ImageByteArray data, BOOL decode)
{
    // Positions in the file are kept in int, so longer data is turned away before ImageLength is
    // set.
    if (data.empty() || data.size() > size_t(INT_MAX))
        return FALSE;
    m_data = std::move(data);
    m_notices.clear();
    m_frameDecoded = false;
    const ImageByteArray& d = m_data;
    ImageLength = int(d.size());
    // Another marker must follow SOI at once. Without an SOI the search returns ImageLength, and
    // the test below fails the parse.
    ImageIndex = FindSOI(d) + 2;
    if (ImageIndex >= ImageLength || d[size_t(ImageIndex)] != 0xFF)
        return FALSE;
    BOOL answer = TRUE;
    for (;;) {
        // The marker's own position. The segment readers take their offsets from ImageIndex, which
        // therefore stays here until the handler is done.
        const int saved = ImageIndex;
        if (At(d, saved) != 0xFF) {
            if (++ImageIndex >= ImageLength)
                break;
            continue;
        }
        const int m = At(d, int64_t(saved) + 1);
        BOOL ok = TRUE;
        if (m == 0xC0)
            ok = ReadSOF0(d);
        else if ((m >= 0xC1 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCF && m != 0xCC)
                 || m == 0xDE || m == 0xDF)
            ok = StopMarker(m);
        else if (m == 0xC4)
            ok = ReadDHT(d);
        else if (m == 0xD8)
            ok = FALSE;
        else if (m == 0xD9) {
            // A decoding read without a scan of the last frame holds no
            // pixels of the size that frame names.
            if (!decode || m_frameDecoded)
                m_loaded = 1;
            break;
        } else if (m == 0xDA)
            ok = ReadSOS(d);
        else if (m == 0xDB)
            ok = ReadDQT(d);
        else if (m == 0xDD)
            ok = ReadDRI(d);
        else if (m == 0xE0)
            ok = ReadAPP0(d);
        else if (m == 0xFE)
            ok = ReadCOM(d);
        else
            ok = SkipMarker(m);
        if (!ok) {
            answer = FALSE;
            break;
        }
        // The length field counts itself but not the two marker bytes: a marker at 100 with length
        // 17 puts the next one at 119. At least 2 bytes are gained even for a length of 0, so the
        // walk moves on.
        ImageIndex = int(std::min<int64_t>(INT_MAX, int64_t(saved) + GetUInt16BE(d, int64_t(saved) + 2, ImageLength) + 2));
        // The entropy-coded data starts right after the SOS header, so the scan can be decoded
        // only once ImageIndex has been moved past that header. DecodeScan then moves ImageIndex
        // on over the bytes it took.
        if (m == 0xDA && decode && !DecodeScan(d)) {
            answer = FALSE;
            break;
        }
        if (ImageIndex >= ImageLength)
            break;
    }
    LogSuppressedNotices();
    return answer;
}

int ImageJPG::FindSOI(const ImageByteArray& data)
{
    for (int i = 0; i + 1 < ImageLength; ++i)
        if (data[size_t(i)] == 0xFF && data[size_t(i) + 1] == 0xD8)
            return i;
    return ImageLength;
}

BOOL ImageJPG::ReadSOF0(const ImageByteArray& d)
{
    const int64_t at = ImageIndex;
    // A new frame makes earlier pixels stale, so a decoding read needs a scan of this frame before
    // EOI sets the loaded flag.
    m_frameDecoded = false;
    P = At(d, at + 4);
    Y = uint16_t(GetUInt16BE(d, at + 5, ImageLength));
    X = uint16_t(GetUInt16BE(d, at + 7, ImageLength));
    Nf = At(d, at + 9);
    MaxH = MaxV = 0;
    bool usable = Nf == 1 || Nf == 3;
    for (int i = 0; i < std::min<int>(Nf, 4); ++i) {
        const int64_t c = at + 10 + 3 * i;
        C[size_t(i)] = At(d, c);
        H[size_t(i)] = At(d, c + 1) >> 4;
        V[size_t(i)] = c + 1 < ImageLength ? d[size_t(c + 1)] & 0x0F : 0;
        Tq[size_t(i)] = At(d, c + 2);
        MaxH = std::max<uint16_t>(MaxH, H[size_t(i)]);
        MaxV = std::max<uint16_t>(MaxV, V[size_t(i)]);
        // Tables 0 to 3 and factors 1 to 4 only.
        usable = usable && Tq[size_t(i)] <= 3 && H[size_t(i)] >= 1 && H[size_t(i)] <= 4 && V[size_t(i)] >= 1
                 && V[size_t(i)] <= 4;
    }
    // Size, depth and summary are set before the refusal below, so an unsupported frame is still
    // described. Three components of 8 bits give a depth of 24.
    SetWidth(X);
    SetHeight(Y);
    SetBitDepth(Nf * P);
    m_summary += SizeSummary(X, Y, ImageLength, Nf * P);
    return usable ? TRUE : StopMarker(0xC0);
}

BOOL ImageJPG::ReadAPP0(const ImageByteArray& d)
{
    const int64_t at = ImageIndex;
    const CString id = GetStringZ(d, at + 4, ImageLength, 4);
    if (id == L"JFIF") {
        const double version = At(d, at + 9) + 0.01 * At(d, at + 10);
        m_summary += L" " + id + L" " + DoubleToCStr(version, 15);
    } else if (id == L"JFXX") {
        Notify(L"APP0", L"APP0 ID:" + id, 3000);
        const int code = At(d, at + 9);
        const wchar_t* text = code == 0x10   ? L"E:0x10 JPEG "
                              : code == 0x11 ? L"E:0x11 1byte"
                              : code == 0x13 ? L"E:0x13 3Byte"
                                             : L"E:0x????????";
        m_summary += L" " + id + L" " + text;
    } else {
        Notify(L"APP0", L"APP0 ID:??" + id, 3000);
        m_summary += L" " + id + L" ??????";
    }
    return TRUE;
}

BOOL ImageJPG::ReadDQT(const ImageByteArray& d)
{
    const int64_t at = ImageIndex;
    // Each table takes 65 bytes, one for precision and destination and 64 values, so a length of
    // 132 holds (132 - 2) / 65 = 2 tables.
    const int64_t tables = (int64_t(GetUInt16BE(d, at + 2, ImageLength)) - 2) / 65;
    for (int64_t n = 0; n < tables; ++n) {
        const int64_t t = at + 65 * n + 4;
        const int pq = At(d, t) >> 4;
        int tq = At(d, t) & 0x0F;
        if (pq != 0)
            Notify(L"DQT p", L"DQT p != 0 ", 3000);
        if (tq > 3) {
            Notify(L"DQT t", L"DQT t >= 4 ", 3000);
            tq %= 4;
        }
        for (int k = 0; k < 64; ++k)
            Quant[size_t(tq)][kJpegZigZag[size_t(k)]] = At(d, t + 1 + k);
    }
    return TRUE;
}

// Reads one table: a class and destination byte, 16 counts of codes per length, then the symbols.
// The used count tells ReadDHT where the next table starts, 23 bytes on for 6 symbols.
BOOL ImageJPG::ReadHuffmanTable(const ImageByteArray& d, int64_t at, int64_t& used)
{
    const int tc = At(d, at) >> 4, th = At(d, at) & 0x0F;
    if (tc >= 2) {
        Notify(L"DHT TC", L"DHT TC > 1", 500);
        return FALSE;
    }
    if (th > 3) {
        Notify(L"DHT TH", L"DHT TH > 3", 500);
        return FALSE;
    }
    // Filled apart and moved in whole, which also drops the old Lookup, so that the new table
    // builds its own on first use.
    HuffmanTable table;
    for (int j = 1; j <= 16; ++j)
        for (int n = At(d, at + j); n > 0; --n)
            table.Length.push_back(uint16_t(j));
    table.Count = int(table.Length.size());
    uint32_t code = 0;
    int size = table.Count ? table.Length[0] : 0;
    // Codes count up within a length and gain a zero bit for each step in length. One code of
    // length 2 and two of length 3 become 00, 010 and 011.
    for (int i = 0; i < table.Count; ++i) {
        while (table.Length[size_t(i)] > size) {
            code <<= 1;
            ++size;
        }
        table.Code.push_back(uint16_t(code));
        table.Value.push_back(At(d, at + 17 + i));
        ++code;
    }
    table.MaxLength = table.Count ? table.Length.back() : 0;
    Huffman[tc][th] = std::move(table);
    used = 17 + Huffman[tc][th].Count;
    return TRUE;
}

BOOL ImageJPG::ReadDHT(const ImageByteArray& d)
{
    const int64_t at = ImageIndex;
    const int64_t length = GetUInt16BE(d, at + 2, ImageLength);
    // One segment may carry several tables. Each uses at least 17 bytes, so the loop ends, and a
    // length of 2 or less does not enter it.
    for (int64_t offset = 0; offset < length - 2;) {
        int64_t used = 0;
        if (!ReadHuffmanTable(d, at + 4 + offset, used))
            return FALSE;
        offset += used;
    }
    return TRUE;
}

BOOL ImageJPG::ReadSOS(const ImageByteArray& d)
{
    const int64_t at = ImageIndex;
    Ns = At(d, at + 4);
    // No more scan components than the frame has, and three at the most.
    if (Ns > Nf || Ns > 3)
        return StopMarker(0xDA);
    for (int i = 0; i < Ns; ++i) {
        Cs[size_t(i)] = At(d, at + 5 + 2 * i);
        Td[size_t(i)] = At(d, at + 6 + 2 * i) >> 4;
        Ta[size_t(i)] = At(d, at + 6 + 2 * i) & 0x0F;
        if (Td[size_t(i)] > 2) {
            Notify(L"SOS Td", L"SOS Td > 2", 500);
            return FALSE;
        }
        if (Ta[size_t(i)] > 2) {
            Notify(L"SOS Ta", L"SOS Ta > 2", 500);
            return FALSE;
        }
    }
    const int64_t tail = at + 5 + 2 * Ns;
    Ss = At(d, tail);
    Se = At(d, tail + 1);
    Ah = At(d, tail + 2) >> 4;
    Al = At(d, tail + 2) & 0x0F;
    for (int i = 0; i < Ns; ++i)
        if (FrameIndexOf(Cs[size_t(i)]) < 0)
            return StopMarker(0xDA);
    return TRUE;
}

BOOL ImageJPG::ReadCOM(const ImageByteArray& d)
{
    const int64_t length = GetUInt16BE(d, int64_t(ImageIndex) + 2, ImageLength);
    // The length includes its own two bytes, so anything below 2 would give a negative text
    // length.
    if (length >= 2)
        m_summary += L" \"" + GetStringZ(d, int64_t(ImageIndex) + 4, ImageLength, length - 2) + L"\" ";
    return TRUE;
}

BOOL ImageJPG::ReadDRI(const ImageByteArray& d)
{
    Ri = uint16_t(GetUInt16BE(d, int64_t(ImageIndex) + 4, ImageLength));
    return TRUE;
}

BOOL ImageJPG::SkipMarker(int code)
{
    m_summary += L" Skip " + JpegMarkerName(code) + L"(0xFF" + Hex2(code) + L")";
    return TRUE;
}

BOOL ImageJPG::StopMarker(int code)
{
    const CString entry = L" Stop " + JpegMarkerName(code) + L"(0xFF" + Hex2(code) + L")";
    m_summary += entry;
    Notify(L"Stop", L"この形式は未サポートです" + entry, 500);
    return FALSE;
}

int ImageJPG::FrameIndexOf(int identifier) const
{
    for (int i = 0; i < std::min<int>(Nf, 4); ++i)
        if (C[size_t(i)] == identifier)
            return i;
    return -1;
}

// The Huffman table selectors are stored in scan order, so a frame component has to be mapped to
// its scan position before they are read.
int ImageJPG::ScanIndexOf(int frameComponent) const
{
    for (int j = 0; j < Ns; ++j)
        if (Cs[size_t(j)] == C[size_t(frameComponent)])
            return j;
    return -1;
}

BOOL ImageJPG::DecodeScan(const ImageByteArray& data)
{
    if (MaxH == 0) {
        Notify(L"MaxH", L"Decode SOF0 MaxH==0", 500);
        return FALSE;
    }
    if (MaxV == 0) {
        Notify(L"MaxV", L"Decode SOF0 MaxV==0", 500);
        return FALSE;
    }
    // Checked before the planes are allocated, as the header's numbers alone decide how large they
    // get.
    const CString refusal = CheckImageSize(X, Y);
    if (!refusal.IsEmpty()) {
        Refuse(refusal);
        return FALSE;
    }
    // Rounds up to whole blocks, then to whole MCUs: X = 100 with MaxH = 2 gives 13 blocks and 7
    // MCUs, 112 samples across.
    const int mcuX = ((X + 7) / 8 + MaxH - 1) / MaxH, mcuY = ((Y + 7) / 8 + MaxV - 1) / MaxV;
    // X samples a row, mcuY x MaxV x 8 rows; the entries after them stay 0.
    const size_t planeSize = size_t(mcuX) * mcuY * MaxH * MaxV * 64;
    for (std::vector<uint8_t>* plane : {&PlaneR, &PlaneG, &PlaneB})
        plane->assign(planeSize, 0);
    const size_t mcuSize = size_t(64) * MaxH * MaxV;
    // Chroma 128 is neutral: a one-component frame leaves these two buffers alone and comes out
    // grey.
    McuY.assign(mcuSize, 0);
    McuCb.assign(mcuSize, 128);
    McuCr.assign(mcuSize, 128);
    Predictor = {};
    Message progress(L"");
    progress.SetTextRange(ProgressText(), ImageLength, kJpgBarColor);
    ImageByteArray scan;
    int copyCount = int(CopyUnstuffed(data, ImageIndex, ImageLength, scan));
    ImageIndex += copyCount;
    ImageBitPos = 0;
    int sinceRestart = 0;
    for (int r = 0; r < mcuY; ++r) {
        for (int c = 0; c < mcuX; ++c) {
            DecodeMCU(scan);
            StoreMCU(c, r);
            // When the interval ends together with the picture, the next marker is not an RST;
            // ImageIndex then stays on it for ParseBytes to find.
            if (Ri != 0 && ++sinceRestart >= Ri) {
                sinceRestart = 0;
                if (At(data, ImageIndex) != 0xFF) {
                    ++ImageIndex;
                } else if (const int next = At(data, int64_t(ImageIndex) + 1); next >= 0xD0 && next <= 0xD7) {
                    // DC prediction starts afresh after a restart marker, and bits left over in
                    // the old segment are dropped by beginning the new one at bit 0.
                    Predictor = {};
                    ImageIndex += 2;
                    copyCount = int(CopyUnstuffed(data, ImageIndex, ImageLength, scan));
                    ImageIndex += copyCount;
                    ImageBitPos = 0;
                }
            }
        }
        // The decoder's place in the file: the segment's start plus the whole bytes read from it.
        // Removed stuffing bytes are not counted, so it can lag a little.
        const int64_t reached = ImageBitPos / 8 + ImageIndex - copyCount;
        progress.SetPos(int(std::clamp<int64_t>(reached, 0, INT_MAX)));
        if (ImageLength < reached) {
            Notify(L"ImageIndex", CString(L"ImageIndex(" + std::to_wstring(ImageIndex) + L")-copyCount("
                                          + std::to_wstring(copyCount) + L")+ImageBitPos/8("
                                          + std::to_wstring(ImageBitPos / 8) + L") > ImageLength("
                                          + std::to_wstring(ImageLength)),
                   500);
            // Rows not reached stay black, and the picture is still created from what was decoded.
            break;
        }
    }
    progress.SetPos(ImageLength);
    Create(X, Y);
    const size_t count = size_t(X) * Y;
    // Rows lie X entries apart in the planes, so the first X x Y entries are the picture and the
    // padding rows after them are dropped.
    for (size_t j = 0; j < count; ++j)
        m_pixels[j] = 0xFF000000u | uint32_t(PlaneR[j]) << 16 | uint32_t(PlaneG[j]) << 8 | PlaneB[j];
    FlipVertical();
    m_frameDecoded = true;
    return TRUE;
}

void ImageJPG::DecodeMCU(const ImageByteArray& scan)
{
    std::vector<uint8_t>* targets[3] = {&McuY, &McuCb, &McuCr};
    const int stride = 8 * MaxH;
    // Blocks come in the scan's order; each belongs to the frame component
    // its selector names, whose factors, tables and buffer it takes.
    for (int j = 0; j < Ns; ++j) {
        const int i = FrameIndexOf(Cs[size_t(j)]);
        if (i < 0 || i > 2 || H[size_t(i)] == 0 || V[size_t(i)] == 0)
            continue;
        // How often each sample is repeated to fill the MCU: factor 1 under MaxH = 2 gives hs = 2,
        // so x = 5 reads sample 2.
        const int hs = MaxH / H[size_t(i)], vs = MaxV / V[size_t(i)];
        uint8_t* target = targets[i]->data();
        for (int r = 0; r < V[size_t(i)]; ++r)
            for (int k = 0; k < H[size_t(i)]; ++k) {
                // Past the end of the segment the remaining blocks keep whatever the MCU buffers
                // already hold.
                if (ImageBitPos / 8 > int64_t(scan.size()))
                    return;
                DecodeHuffman(scan, i);
                Dequantize(i);
                InverseDCT();
                for (int y = 0; y < 8 * vs; ++y) {
                    uint8_t* row = target + size_t(8 * vs * r + y) * stride + 8 * hs * k;
                    const uint8_t* from = Sample.data() + (y / vs) * 8;
                    for (int x = 0; x < 8 * hs; ++x)
                        row[x] = from[x / hs];
                }
            }
    }
}

void ImageJPG::StoreMCU(int mcuColumn, int mcuRow)
{
    const int width = 8 * MaxH, height = 8 * MaxV;
    const int64_t x0 = int64_t(mcuColumn) * width, y0 = int64_t(mcuRow) * height;
    // Cuts the columns beyond the right edge, which would spill into the next row: at X = 100 an
    // MCU starting at 96 stores 4. Rows below the picture need no cut, since the planes have room
    // for them.
    const int columns = int(std::min<int64_t>(width, X - x0));
    for (int y = 0; y < height; ++y) {
        const size_t from = size_t(y) * width;
        const size_t to = size_t(y0 + y) * X + size_t(x0);
        for (int x = 0; x < columns; ++x) {
            const double l = McuY[from + x], cb = McuCb[from + x] - 128.0, cr = McuCr[from + x] - 128.0;
            PlaneR[to + x] = ClampColour(l + 1.402 * cr);
            PlaneG[to + x] = ClampColour(l - 0.3441 * cb - 0.7139 * cr);
            PlaneB[to + x] = ClampColour(l + 1.7718 * cb);
        }
    }
}

int32_t ImageJPG::ReceiveExtend(const ImageByteArray& scan, int bits)
{
    const uint32_t v = GetBitsMSB(scan, ImageBitPos, ImageLength, bits);
    ImageBitPos += bits;
    return Extend(v, bits);
}

void ImageJPG::DecodeHuffman(const ImageByteArray& scan, int component)
{
    int32_t diff = 0;
    // The DC symbol is the bit count of the difference from the component's previous block; 0
    // means no difference and no further bits.
    const int t = Decode1HuffmanCode(scan, 0, component);
    if (t >= 1)
        diff = ReceiveExtend(scan, t);
    // Added as unsigned so that damaged data wraps; signed overflow would be undefined.
    Predictor[size_t(component)] = int32_t(uint32_t(Predictor[size_t(component)]) + uint32_t(diff));
    Coefficient = {};
    Coefficient[0] = Predictor[size_t(component)];
    for (int k = 1; k <= 63;) {
        const int rs = Decode1HuffmanCode(scan, 1, component);
        if (rs == 0)
            break;
        // The high four bits are the zeros to skip, the low four the size of the value. At k = 1,
        // 0x32 skips 3 and puts a 2-bit value at index 4, natural position 9. 0xF0 stands for 16
        // zeros: 15 skipped and one zero value.
        const int s = rs % 16, r = rs / 16;
        int32_t value = 0;
        if (s > 0)
            value = ReceiveExtend(scan, s);
        else if (r != 15)
            Notify(L"value", L"DecodeHuffman:wrong Huffman value", 100);
        if (k + r > 63)
            Notify(L"run", L"DecodeHuffman:wrong Run length", 100);
        // The run's zeros are already there; nothing goes past position 63.
        k += r;
        if (k <= 63)
            Coefficient[kJpegZigZag[size_t(k)]] = value;
        ++k;
    }
}

int ImageJPG::Decode1HuffmanCode(const ImageByteArray& scan, int tableClass, int component)
{
    const int j = ScanIndexOf(component);
    const int destination = j < 0 ? 0 : tableClass == 0 ? Td[size_t(j)] : Ta[size_t(j)];
    HuffmanTable& table = Huffman[tableClass][destination];
    // No bits are consumed. The 0 reads as no DC difference or as end of block, so DecodeHuffman
    // stops cleanly at either place.
    if (table.Count == 0) {
        Notify(L"Count", CString(L"theHT.Count == 0 TC=" + std::to_wstring(tableClass) + L" SOS.Td["
                                 + std::to_wstring(component) + L"]=" + std::to_wstring(destination)),
               10, true);
        return 0;
    }
    if (table.Lookup.empty())
        table.BuildLookup();
    // Looks 16 bits ahead but advances only by the code's length: entry 0x0305 consumes 3 bits and
    // returns 5.
    const uint16_t entry = table.Lookup[GetBitsMSB(scan, ImageBitPos, ImageLength, 16)];
    if (entry != 0) {
        ImageBitPos += entry >> 8;
        return entry & 0xFF;
    }
    // No code matches. Moving on by the longest length keeps the position advancing through
    // damaged data.
    ImageBitPos += table.MaxLength;
    Notify(L"length", L"Decode1HuffmanCode:length over", 10, true);
    return 0;
}

void ImageJPG::Dequantize(int component)
{
    const std::array<uint8_t, 64>& q = Quant[size_t(Tq[size_t(component)] & 3)];
    for (int k = 0; k < 64; ++k)
        Coefficient[size_t(k)] = int32_t(uint32_t(Coefficient[size_t(k)]) * q[size_t(k)]);
}

// Only the non-zero coefficients are summed: most of a block's are zero.
void ImageJPG::InverseDCT()
{
    const JpegIdctTables& t = JpegTables();
    const int64_t shift = P == 8 ? 128 : 2048;
    // 64 bits hold the worst case: 64 terms of a 32-bit coefficient times 1000 times 1000.
    int64_t s[64] = {};
    for (int k = 0; k < 64; ++k) {
        if (Coefficient[size_t(k)] == 0)
            continue;
        // Coefficient 80 at k = 0 alone gives 500 * 80 * 1000 / 4000000 = 10 in each sample, and
        // with the shift of 128 the block is a flat 138.
        const int64_t a = int64_t(t.F[size_t(k)]) * Coefficient[size_t(k)];
        const int32_t* column = t.Tk.data() + k * 64;
        for (int n = 0; n < 64; ++n)
            s[n] += column[n] * a;
    }
    for (int n = 0; n < 64; ++n)
        Sample[size_t(n)] = ClampSample(s[n] / 4000000 + shift);
}
