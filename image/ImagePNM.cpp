/*
 * Reads the six portable bitmap, greymap and pixmap variants from memory into ImageRoot's 32-bit
 * pixels. ReadFile takes in the whole file, lets ParseHeader find the magic, sizes and max value,
 * checks the sizes and hands over to a decoder chosen by the magic. Five of the decoders are small
 * callbacks over two shared walkers, WalkText and WalkRaw, while raw bits have a loop of their own
 * because their rows are padded to bytes. The header parser leaves the start of the pixels in
 * m_position and ReadFile the file size in m_dataLength, and both must be set before a decoder
 * runs. ReadHeader takes the same path without the decoding.
 */
#include "image/ImagePNM.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "image/ImageLimits.h"
#include "image/ImageProgress.h"

namespace {

// A file must hold at least this part of the bytes its pixels take: short
// files decode as far as they go, but a few bytes never claim a huge image.
constexpr int64_t kShortDataFactor = 16;

// Compared byte by byte, so the result does not depend on the locale as isspace would.
bool IsSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Reads the header's tokens, gathering comments.
class HeaderTokens {
public:
    // Keeps a reference to the data, which must outlive this object.
    HeaderTokens(const ImageByteArray& data, int64_t pos) : m_data(data), m_pos(pos) {}

    // The next token; empty at the end of the data.
    std::string Next()
    {
        SkipSpaceAndComments();
        std::string token;
        // A "#" opens a comment only where a token could begin. Inside a token it is an ordinary
        // character, so "255#x" is one token, which TokenInt reads as 255.
        while (m_pos < Size() && !IsSpace(m_data[size_t(m_pos)]))
            token += char(m_data[size_t(m_pos++)]);
        return token;
    }
    // Past the one white-space character that ends the header (CR LF counts
    // as one).
    int64_t DataStart() const
    {
        // Next stops on the white space that ended the last token, so the pixels begin just after
        // it. Skipping more would lose raw samples whose values happen to be white-space codes,
        // such as 10 or 32.
        int64_t pos = m_pos;
        if (pos + 1 < Size() && m_data[size_t(pos)] == '\r' && m_data[size_t(pos + 1)] == '\n')
            return pos + 2;
        return pos < Size() ? pos + 1 : pos;
    }
    const CString& Comments() const { return m_comments; }

private:
    int64_t Size() const { return int64_t(m_data.size()); }
    void SkipSpaceAndComments()
    {
        while (m_pos < Size()) {
            const uint8_t c = m_data[size_t(m_pos)];
            if (IsSpace(c)) {
                ++m_pos;
            } else if (c == '#') {
                // Each byte one character, up to the line's end.
                std::wstring text;
                // The line end is left in place, and the outer loop then skips it as white space.
                // The pre-increment steps over the "#".
                while (++m_pos < Size() && m_data[size_t(m_pos)] != '\n' && m_data[size_t(m_pos)] != '\r')
                    text += wchar_t(m_data[size_t(m_pos)]);
                m_comments += (text + L" ").c_str();
            } else {
                return;
            }
        }
    }

    const ImageByteArray& m_data;
    int64_t m_pos;
    CString m_comments;
};

// An empty or non-numeric token gives 0. Values outside int are clamped instead of cut:
// 70000000000 becomes 2147483647, which the size check can then refuse.
int TokenInt(const std::string& token)
{
    const long long v = std::strtoll(token.c_str(), nullptr, 10);
    return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A sample v of the max value as a channel byte, cut toward zero.
uint32_t Channel(double v, int maxValue)
{
    // With a max value of 15, a sample of 7 gives 119. A sample above the max value is not clamped
    // but keeps its low byte: 300 of 255 gives 44. The range test comes first because converting a
    // double that does not fit into int is undefined. The max value must not be 0, which
    // ParseHeader ensures.
    const double c = v * 255.0 / maxValue;
    if (!std::isfinite(c) || c >= 2147483648.0 || c <= -2147483649.0)
        return 0;
    return uint32_t(int(c)) & 0xFF;
}

uint32_t Grey(uint32_t c)
{
    return 0xFF000000u | c << 16 | c << 8 | c;
}

int DepthOf(int magic, int maxValue)
{
    if (magic == 1 || magic == 4)
        return 1;
    const bool rgb = magic == 3 || magic == 6;
    if (maxValue == 15)
        return rgb ? 12 : 4;
    if (maxValue == 255)
        return rgb ? 24 : 8;
    // Other max values report their number of levels, so 65535 gives 65536. The sum is made in 64
    // bits because INT_MAX + 1 would overflow int.
    return int(std::min<int64_t>(int64_t(maxValue) + 1, INT32_MAX));
}

// The least bytes the pixels take in the file; the sides must have passed
// CheckImageSize, so the products stay small.
uint64_t PixelBytes(int magic, int64_t width, int64_t height, int maxValue)
{
    // Raw samples take two bytes above a max value of 255. Raw bit rows round up to whole bytes:
    // 10 x 3 bits take 2 * 3 = 6 bytes. The text formats count one digit per sample and ignore the
    // separators, which keeps the figure a lower bound.
    const int64_t sample = maxValue > 255 ? 2 : 1;
    switch (magic) {
    case 4: return uint64_t((width + 7) / 8 * height);
    case 5: return uint64_t(width * height * sample);
    case 6: return uint64_t(width * height * sample * 3);
    case 3: return uint64_t(width * height * 3);
    default: return uint64_t(width * height);
    }
}

} // namespace

ImageRoot* ImagePNM::CopyFrom(const ImageRoot* other)
{
    FreeData();
    ImageRoot::CopyFrom(other);
    return this;
}

int ImagePNM::LoadHeader(const wchar_t* path)
{
    FreeData();
    return LoadHeaderFrame(path, {L"ppm", L"pgm", L"pnm"}, [this](CArchive& ar) { return ReadHeader(ar); });
}

void ImagePNM::SerializeByExt(CArchive& ar)
{
    SerializeByExtFrame(
        ar, {L"ppm", L"pgm", L"pbm"}, [this](CArchive& a) { return ReadHeader(a); },
        [this](CArchive& a) { Serialize(a); });
}

BOOL ImagePNM::ReadHeader(CArchive& ar)
{
    if (ar.IsStoring())
        return FALSE;
    // Clears the pixels of an earlier picture, so the flip at the end of ReadFile has nothing to
    // swap after a header-only read.
    FreeData();
    return ReadFile(ar, FALSE);
}

void ImagePNM::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ShowImageNotice(L"ＰＮＭ形式の出力はサポートしていません　ファイルサイズは０になります", 500);
        return;
    }
    FreeData();
    if (ReadFile(ar, TRUE))
        m_loaded = 1;
}

BOOL ImagePNM::ParseHeader(const ImageByteArray& data, int& magic, int& maxValue)
{
    HeaderTokens tokens(data, 0);
    const std::string first = tokens.Next();
    if (first.size() != 2 || first[0] != 'P' || first[1] < '1' || first[1] > '6')
        return FALSE;
    magic = first[1] - '0';
    const std::string w = tokens.Next(), h = tokens.Next();
    // Tokens run out in order, so an empty height also covers a missing width.
    if (h.empty())
        return FALSE;
    SetWidth(TokenInt(w));
    SetHeight(TokenInt(h));
    // The bit formats carry no max value. With 1 in its place, Channel scales a text bit of 1 to
    // 255.
    maxValue = 1;
    if (magic != 1 && magic != 4)
        maxValue = TokenInt(tokens.Next());
    // Must follow the last header token, since DataStart works from where that token ended. For
    // the bit formats this is the height, for the others the max value.
    m_position = tokens.DataStart();
    SetBitDepth(DepthOf(magic, maxValue));
    m_summary = SizeSummary(m_width, m_height, m_dataLength, m_bitDepth) + L"    " + CString(first.c_str()) + L"    "
                + tokens.Comments();
    // A max value of 0 scales nothing.
    return maxValue > 0;
}

BOOL ImagePNM::ReadFile(CArchive& ar, BOOL decode)
{
    ImageByteArray data;
    if (!ReadWholeFile(ar, data))
        return FALSE;
    m_dataLength = int64_t(data.size());
    m_position = 0;
    int magic = 0, maxValue = 0;
    if (!ParseHeader(data, magic, maxValue))
        return FALSE;
    if (decode) {
        // The sides first: a side read as INT_MIN would overflow the byte count.
        CString refusal = CheckImageSize(m_width, m_height);
        if (refusal.IsEmpty()) {
            // A 640 x 480 raw pixmap needs 921600 bytes, so at least 57600 must follow the header.
            // A file between the two figures is decoded as far as it goes.
            const uint64_t need = PixelBytes(magic, m_width, m_height, maxValue);
            refusal = CheckImageData(m_width, m_height, (need + kShortDataFactor - 1) / kShortDataFactor,
                                     uint64_t(std::max<int64_t>(m_dataLength - m_position, 0)));
        }
        if (!refusal.IsEmpty()) {
            Refuse(refusal);
            return FALSE;
        }
        if (!DecodeByMagic(data, magic, maxValue))
            return FALSE;
    }
    FlipVertical();
    return TRUE;
}

BOOL ImagePNM::DecodeByMagic(const ImageByteArray& data, int magic, int maxValue)
{
    switch (magic) {
    case 1: return DecodeTextBits(data, maxValue);
    case 2: return DecodeTextGrey(data, maxValue);
    case 3: return DecodeTextRgb(data, maxValue);
    case 4: return DecodeRawBits(data, maxValue);
    case 5: return DecodeRawGrey(data, maxValue);
    default: return DecodeRawRgb(data, maxValue);
    }
}

// Create zeroes the pixels, and set runs only once the values of a whole pixel are read. When the
// text ends inside a pixel, that pixel and those after it stay 0, which also means alpha 0.
template <typename Set> void ImagePNM::WalkText(const ImageByteArray& data, int channels, Set set)
{
    Create(m_width, m_height);
    const int64_t count = GetDataCount(), size = std::min<int64_t>(m_dataLength, int64_t(data.size()));
    PixelProgress progress(ProgressText(), count, m_width);
    int64_t pos = m_position;
    double values[3] = {};
    for (int64_t i = 0; i < count; ++i) {
        for (int c = 0; c < channels; ++c) {
            while (pos < size && IsSpace(data[size_t(pos)]))
                ++pos;
            if (pos >= size)
                return;
            std::string piece;
            while (pos < size && !IsSpace(data[size_t(pos)]))
                piece += char(data[size_t(pos++)]);
            // A piece that is not a number counts as 0.
            values[c] = std::strtod(piece.c_str(), nullptr);
        }
        set(i, values);
        progress.At(i);
    }
}

template <typename Set> void ImagePNM::WalkRaw(const ImageByteArray& data, int channels, int maxValue, Set set)
{
    Create(m_width, m_height);
    const int64_t count = GetDataCount(), size = std::min<int64_t>(m_dataLength, int64_t(data.size()));
    const int sample = maxValue > 255 ? 2 : 1;
    PixelProgress progress(ProgressText(), count, m_width);
    uint32_t values[3] = {};
    int64_t pos = m_position;
    // Testing for the whole pixel up front keeps the sample reads inside the data. A two-byte
    // colour pixel needs 2 * 3 = 6 bytes.
    for (int64_t i = 0; i < count && pos + sample * channels <= size; ++i) {
        for (int c = 0; c < channels; ++c, pos += sample) {
            const uint32_t v = sample == 2 ? GetUInt16BE(data, pos, size) : data[size_t(pos)];
            values[c] = Channel(v, maxValue);
        }
        set(i, values);
        progress.At(i);
    }
}

BOOL ImagePNM::DecodeTextRgb(const ImageByteArray& data, int maxValue)
{
    WalkText(data, 3, [&](int64_t i, const double* v) {
        PixelArray()[size_t(i)] = 0xFF000000u | Channel(v[0], maxValue) << 16 | Channel(v[1], maxValue) << 8 | Channel(v[2], maxValue);
    });
    return TRUE;
}

BOOL ImagePNM::DecodeTextGrey(const ImageByteArray& data, int maxValue)
{
    WalkText(data, 1, [&](int64_t i, const double* v) { PixelArray()[size_t(i)] = Grey(Channel(v[0], maxValue)); });
    return TRUE;
}

BOOL ImagePNM::DecodeTextBits(const ImageByteArray& data, int maxValue)
{
    // 1 is black.
    WalkText(data, 1,
             [&](int64_t i, const double* v) { PixelArray()[size_t(i)] = Grey(255 - Channel(v[0], maxValue)); });
    return TRUE;
}

BOOL ImagePNM::DecodeRawRgb(const ImageByteArray& data, int maxValue)
{
    WalkRaw(data, 3, maxValue, [&](int64_t i, const uint32_t* c) {
        PixelArray()[size_t(i)] = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
    });
    return TRUE;
}

BOOL ImagePNM::DecodeRawGrey(const ImageByteArray& data, int maxValue)
{
    WalkRaw(data, 1, maxValue, [&](int64_t i, const uint32_t* c) { PixelArray()[size_t(i)] = Grey(c[0]); });
    return TRUE;
}

BOOL ImagePNM::DecodeRawBits(const ImageByteArray& data, int)
{
    Create(m_width, m_height);
    const int64_t size = std::min<int64_t>(m_dataLength, int64_t(data.size()));
    // Widened before adding 7, so the sum cannot overflow int. A width of 10 gives 2 bytes per
    // row, and the 6 spare bits are skipped.
    const int64_t rowBytes = (int64_t(m_width) + 7) / 8;
    PixelProgress progress(ProgressText(), m_height, 1);
    uint32_t* px = PixelArray().data();
    // Each row starts on a new byte.
    for (int64_t y = 0; y < m_height; ++y) {
        const int64_t start = m_position + y * rowBytes;
        for (int64_t x = 0; x < m_width; ++x) {
            if (start + x / 8 >= size)
                return TRUE;
            // The position is counted in bits from the start of the file. Pixel 10 of a row is bit
            // 2 of its second byte: (start + 1) * 8 + 2.
            const bool black = GetBitsMSB(data, (start + x / 8) * 8 + x % 8, size, 1) != 0;
            px[y * m_width + x] = black ? 0xFF000000u : 0xFFFFFFFFu;
        }
        progress.At(y);
    }
    return TRUE;
}
