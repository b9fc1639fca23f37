// A hand-written EMF: the recorder must write exactly these bytes, the
// player must paint them, and recording their playback must give them back.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "platform/CDC.h"
#include "platform/MetaFileDC.h"
#include "tests/common/MemoryPicture.h"

namespace {

// Font-dependent numbers: the advances of "A" and "b" and the cell height
// of the 12-pixel "ＭＳ ゴシック" (IPA Gothic behind it).
constexpr uint32_t kAdvA = 6, kAdvB = 6, kCell = 13;
constexpr uint32_t kTextRight = 5 + kAdvA + kAdvB - 1, kTextBottom = 82 + kCell - 1;

// Little-endian words of the file, record by record.
const std::vector<uint32_t> kGoldenWords = {
    // EMR_HEADER: bounds, frame (0.01 mm), signature, version, bytes,
    // records, handles 3, description 14 units at 108, no palette, device
    // 1000 x 1000 px, 254 x 254 mm, no pixel format, not OpenGL, micrometres.
    1, 136, 5, 9, 91, kTextBottom, 0, 0, 2540, 2540, 0x464D4520, 0x10000, 552, 17, 3, 14, 108, 0, 1000, 1000,
    254, 254, 0, 0, 0, 254000, 254000,
    // "Quelt\0golden\0\0" in UTF-16
    0x00750051, 0x006C0065, 0x00000074, 0x006F0067, 0x0064006C, 0x006E0065, 0x00000000,
    // EMR_CREATEPEN 1: PS_SOLID, width 2, red
    38, 28, 1, 0, 2, 0, 0x000000FF,
    // EMR_SELECTOBJECT 1, then the stock NULL_BRUSH
    37, 12, 1,
    37, 12, 0x80000005,
    // EMR_EXTCREATEFONTINDIRECTW 2: height -12, weight 400, SHIFTJIS_CHARSET,
    // face "ＭＳ ゴシック" in 32 UTF-16 units
    82, 104, 2, 0xFFFFFFF4, 0, 0, 0, 400, 0x80000000, 0, 0xFF33FF2D, 0x30B40020, 0x30C330B7, 0x000030AF, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    37, 12, 2,
    // EMR_MOVETOEX, EMR_LINETO, EMR_RECTANGLE, EMR_ELLIPSE
    27, 16, 10, 10,
    54, 16, 90, 10,
    43, 24, 20, 20, 80, 80,
    42, 24, 30, 30, 70, 70,
    // EMR_EXTTEXTOUTW: bounds, GM_COMPATIBLE, scales 0, reference (5, 82),
    // 2 characters at 76, no options, no rectangle, advances at 80
    84, 88, 5, 82, kTextRight, kTextBottom, 1, 0, 0, 5, 82, 2, 76, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 80, 0x00620041,
    kAdvA, kAdvB,
    // the stock BLACK_PEN, WHITE_BRUSH and SYSTEM_FONT selected back
    37, 12, 0x80000007,
    37, 12, 0x80000000,
    37, 12, 0x8000000D,
    // EMR_DELETEOBJECT 1 and 2
    40, 12, 1,
    40, 12, 2,
    // EMR_EOF
    14, 20, 0, 16, 20,
};

std::vector<uint8_t> GoldenBytes()
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : kGoldenWords)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    return bytes;
}

// The reference device: 1000 x 1000 pixels on 254 x 254 mm (0.254 mm each).
struct Reference {
    CDC dc;
    Reference()
    {
        dc.CreateCompatibleDC(nullptr);
        DeviceCaps caps;
        caps.horzRes = caps.vertRes = 1000;
        caps.horzSize = caps.vertSize = 254;
        dc.SetDeviceCaps(caps);
    }
};

const RECT kFrame{0, 0, 2540, 2540};
const wchar_t kDescription[] = L"Quelt\0golden\0\0";

void DrawGolden(CDC& dc)
{
    CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
    CGdiObject* oldPen = dc.SelectObject(&pen);
    CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
    LOGFONTW lf;
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::wcscpy(lf.lfFaceName, L"ＭＳ ゴシック");
    CFont font;
    font.CreateFontIndirect(&lf);
    CGdiObject* oldFont = dc.SelectObject(&font);
    dc.MoveTo(10, 10);
    dc.LineTo(90, 10);
    dc.Rectangle(20, 20, 80, 80);
    dc.Ellipse(30, 30, 70, 70);
    dc.TextOut(5, 82, L"Ab", 2);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldFont);
    pen.DeleteObject();
    font.DeleteObject();
}

std::vector<uint8_t> Record(void (*draw)(CDC&, const std::vector<uint8_t>&), const std::vector<uint8_t>& input)
{
    Reference ref;
    CMetaFileDC mf;
    EXPECT_TRUE(mf.CreateEnhanced(&ref.dc, nullptr, &kFrame, kDescription));
    draw(mf, input);
    HENHMETAFILE h = mf.CloseEnhanced();
    EXPECT_NE(h, nullptr);
    std::vector<uint8_t> bytes = h ? h->bytes : std::vector<uint8_t>{};
    DeleteEnhMetaFile(h);
    return bytes;
}

// The first differing 32-bit word, for a readable failure.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    for (size_t i = 0; i + 4 <= std::min(a.size(), b.size()); i += 4)
        for (int k = 0; k < 4; ++k)
            if (a[i + k] != b[i + k])
                return "word " + std::to_string(i / 4) + ": " + std::to_string(a[i] | a[i + 1] << 8 | a[i + 2] << 16 |
                                                                              uint32_t(a[i + 3]) << 24) +
                       " vs " +
                       std::to_string(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | uint32_t(b[i + 3]) << 24);
    return "sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
}

} // namespace

TEST(MetaFileGoldenTest, RecorderWritesTheHandWrittenBytes)
{
    const auto bytes = Record([](CDC& dc, const std::vector<uint8_t>&) { DrawGolden(dc); }, {});
    const auto golden = GoldenBytes();
    EXPECT_EQ(bytes, golden) << FirstDifference(bytes, golden);
}

TEST(MetaFileGoldenTest, PlaysIntoAMemoryPicture)
{
    const auto golden = GoldenBytes();
    MemoryPicture pic(100, 100);
    EnhMetaFileData data{golden};
    const RECT rect{0, 0, 100, 100};
    ASSERT_TRUE(PlayEnhMetaFile(pic.dc.GetSafeHdc(), &data, &rect));
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF untouched = pic.dc.GetPixel(99, 0);
    EXPECT_EQ(pic.dc.GetPixel(50, 10), red);
    EXPECT_EQ(pic.dc.GetPixel(20, 50), red);
    EXPECT_EQ(pic.dc.GetPixel(50, 20), red);
    EXPECT_EQ(pic.dc.GetPixel(79, 50), red);
    EXPECT_EQ(pic.dc.GetPixel(50, 79), red);
    // Inside the rectangle, between it and the ellipse, and inside the
    // ellipse: the hollow brush leaves them.
    for (POINT p : {POINT{25, 50}, POINT{50, 25}, POINT{50, 50}, POINT{40, 45}})
        EXPECT_EQ(pic.dc.GetPixel(p.x, p.y), untouched) << p.x << "," << p.y;
    // The text's ink lies in its cell.
    int inked = 0;
    for (int y = 82; y < 82 + int(kCell); ++y)
        for (int x = 5; x < 17; ++x)
            inked += pic.dc.GetPixel(x, y) != pic.dc.GetPixel(4, 82);
    EXPECT_GT(inked, 5);
}

TEST(MetaFileGoldenTest, RecordingThePlaybackGivesTheSameRecords)
{
    const auto golden = GoldenBytes();
    const auto again = Record(
        [](CDC& dc, const std::vector<uint8_t>& in) {
            EnhMetaFileData data{in};
            const RECT rect{0, 0, 100, 100};
            EXPECT_TRUE(PlayEnhMetaFile(dc.GetSafeHdc(), &data, &rect));
        },
        golden);
    EXPECT_EQ(again, golden) << FirstDifference(again, golden);
}

TEST(MetaFileGoldenTest, PlayingIntoALargerRectangleScalesFiguresAndPens)
{
    const auto golden = GoldenBytes();
    MemoryPicture pic(200, 200);
    EnhMetaFileData data{golden};
    const RECT rect{0, 0, 200, 200};
    ASSERT_TRUE(PlayEnhMetaFile(pic.dc.GetSafeHdc(), &data, &rect));
    const COLORREF red = RGB(255, 0, 0);
    EXPECT_EQ(pic.dc.GetPixel(100, 20), red);
    EXPECT_EQ(pic.dc.GetPixel(40, 100), red);
    EXPECT_EQ(pic.dc.GetPixel(158, 100), red);
    EXPECT_NE(pic.dc.GetPixel(100, 50), red);
    // The doubled pen is four pixels wide across the line at y 20.
    int wide = 0;
    for (int y = 14; y < 26; ++y)
        wide += pic.dc.GetPixel(100, y) == red;
    EXPECT_EQ(wide, 4);
}
