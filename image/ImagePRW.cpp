/*
 * Decodes the fixed-size 80 x 80 run-length format into ImageRoot's pixels and refuses to write
 * it. Serialize looks at the two leading bytes, reads the rest, creates the picture and lets
 * Decode fill it packet by packet before the rows are flipped. Pixels the packets do not reach
 * keep the 0 that Create gave them, and the picture still counts as loaded.
 */
#include "image/ImagePRW.h"

#include <algorithm>

#include "image/ImageLimits.h"
#include "system/Message.h"

namespace {

constexpr BYTE kWarnByte = 211;
constexpr int kPixels = ImagePRW::kSide * ImagePRW::kSide;

void WarnLeadingBytes()
{
    ShowImageNotice(L"???? Header ... FileSize == 211,211......", 500);
}

// Needs pos + 2 inside the data. Decode makes sure of it before calling.
uint32_t RgbAt(const ImageByteArray& d, size_t pos)
{
    return 0xFF000000u | uint32_t(d[pos]) << 16 | uint32_t(d[pos + 1]) << 8 | d[pos + 2];
}

} // namespace

ImageRoot* ImagePRW::CopyFrom(const ImageRoot* other)
{
    FreeData();
    ImageRoot::CopyFrom(other);
    return this;
}

int ImagePRW::LoadHeader(const wchar_t* path)
{
    return LoadHeaderFrame(path, {L"prw"}, [this](CArchive& ar) { return ReadHeader(ar); });
}

void ImagePRW::SerializeByExt(CArchive& ar)
{
    SerializeByExtFrame(
        ar, {L"prw"}, [](CArchive&) { return FALSE; }, [this](CArchive& a) { Serialize(a); });
}

BOOL ImagePRW::ReadHeader(CArchive& ar)
{
    if (ar.IsStoring())
        return FALSE;
    ImageByteArray lead;
    if (ReadArchiveBytes(ar, 2, lead) < 2)
        return FALSE;
    if (lead[0] == kWarnByte && lead[1] == kWarnByte) {
        WarnLeadingBytes();
        return FALSE;
    }
    return TRUE;
}

void ImagePRW::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ShowImageNotice(L"ＰＲＷ形式の出力はサポートしていません\nファイルサイズは０になります", 500);
        return;
    }
    FreeData();
    ImageByteArray data;
    ReadArchiveBytes(ar, 2, data);
    if (data.size() == 2 && data[0] == kWarnByte && data[1] == kWarnByte)
        WarnLeadingBytes();
    // ReadArchiveBytes replaces the vector's content, so the leading pair is dropped and Decode
    // starts at the first packet.
    ReadArchiveBytes(ar, ar.BytesLeft(), data);
    Create(kSide, kSide);
    Decode(data);
    FlipVertical();
    SetBitDepth(24);
    m_loaded = 1;
}

void ImagePRW::Decode(const ImageByteArray& data)
{
    Message progress(L"");
    progress.SetTextRange(L"データ読み込み中．．．", kPixels);
    std::vector<uint32_t>& pixels = PixelArray();
    const size_t size = data.size();
    size_t pos = 0;
    int index = 0;
    while (pos < size && index < kPixels) {
        const BYTE control = data[pos++];
        // The low seven bits count pixels. Above 0x80 one colour is repeated: 0x85 and three bytes
        // make five pixels. Otherwise that many colours follow: 0x03 is followed by nine bytes. 0
        // and 0x80 hold no pixels and are passed over.
        const int n = control & 0x7F;
        // A packet cut by the end of the data or of the picture keeps the
        // whole pixels it holds there and ends the picture.
        if (control > 0x80) {
            if (pos + 3 > size)
                return;
            std::fill_n(pixels.begin() + index, std::min(n, kPixels - index), RgbAt(data, pos));
            pos += 3;
        } else {
            // The count is limited to the whole colours left: with 7 bytes remaining, a packet of
            // 5 yields 2 pixels and then ends the picture.
            const int held = int(std::min<size_t>(size_t(n), (size - pos) / 3));
            for (int i = 0; i < held && index + i < kPixels; ++i, pos += 3)
                pixels[size_t(index + i)] = RgbAt(data, pos);
            if (held < n)
                return;
        }
        index += n;
        progress.SetPos(index);
    }
}
