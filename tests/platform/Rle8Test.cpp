// Run-length coded 8-bit DIBs: the coder's runs and escapes, drawing them,
// and their way through a recorded metafile and its player.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/CDC.h"
#include "platform/EmfRecords.h"
#include "platform/MetaFileDC.h"
#include "platform/Rle8.h"
#include "tests/common/MemoryPicture.h"

namespace {

// A bottom-up BI_RLE8 DIB: header and palette in words, the runs beside.
struct RleDib {
    std::vector<uint8_t> runs;
    std::vector<uint32_t> info;

    RleDib(int width, int height, const std::vector<uint8_t>& rows, const std::vector<uint32_t>& palette)
        : runs(EncodeRle8(rows.data(), width, height)), info(Rle8DibInfo(width, height, runs.size(), palette))
    {
    }
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

} // namespace

TEST(Rle8, EncodedRowsDecodeBack)
{
    const struct {
        const char* name;
        int width, height;
        std::vector<uint8_t> rows;
    } cases[] = {
        {"one pixel", 1, 1, {9}},
        {"a run longer than a count", 600, 1, std::vector<uint8_t>(600, 4)},
        {"no two alike", 5, 2, {1, 2, 3, 4, 5, 5, 4, 3, 2, 1}},
        {"runs across rows", 3, 3, {0, 0, 0, 0, 0, 7, 7, 7, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> runs = EncodeRle8(c.rows.data(), c.width, c.height);
        std::vector<uint8_t> back;
        ASSERT_TRUE(DecodeRle8(runs.data(), runs.size(), c.width, c.height, back));
        EXPECT_EQ(c.rows, back);
        // Each row ends with an end of line, the last with the end of bitmap.
        ASSERT_GE(runs.size(), 4u);
        EXPECT_EQ(0, runs[runs.size() - 2]);
        EXPECT_EQ(1, runs.back());
    }
    const std::vector<uint8_t> long_row(600, 4);
    EXPECT_EQ((std::vector<uint8_t>{255, 4, 255, 4, 90, 4, 0, 1}), EncodeRle8(long_row.data(), 600, 1));
}

TEST(Rle8, DecodingTakesEveryEscapeAndDropsWhatRunsOver)
{
    const struct {
        const char* name;
        std::vector<uint8_t> data;
        std::vector<uint8_t> rows; // 4 x 3, bottom row first
    } cases[] = {
        {"run, end of line, padded absolute run, delta, clipped run, end of bitmap",
         {3, 7, 0, 0, 0, 3, 1, 2, 3, 0, 0, 2, 0, 1, 5, 9, 0, 1, 9, 9},
         {7, 7, 7, 0, 1, 2, 3, 0, 0, 0, 0, 9}},
        {"data that stops inside a run's pair", {2, 5, 0}, {5, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"an absolute run longer than the data", {0, 5, 1, 2}, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a delta past the last row", {0, 2, 0, 9, 3, 3}, std::vector<uint8_t>(12, 0)},
        {"rows past the last one", {0, 0, 0, 0, 0, 0, 4, 4}, std::vector<uint8_t>(12, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rows;
        ASSERT_TRUE(DecodeRle8(c.data.data(), c.data.size(), 4, 3, rows));
        EXPECT_EQ(c.rows, rows);
    }
    std::vector<uint8_t> rows{1};
    EXPECT_FALSE(DecodeRle8(nullptr, 0, 0, 3, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(DecodeRle8(nullptr, 0, 1 << 15, 1 << 14, rows));
}

// Drawn directly, and recorded and played back, the DIB gives its palette's
// colours; a header that claims more pixels than its runs can paint is
// skipped by the player.
TEST(Rle8, ADibDrawsThroughContextsAndMetafiles)
{
    // 3 x 2, bottom row first: red red blue, black blue blue.
    const RleDib dib(3, 2, {1, 1, 2, 0, 2, 2}, {0x000000, 0xFF0000, 0x0000FF});
    const auto expectPicture = [](const CDC& dc) {
        EXPECT_EQ(RGB(255, 0, 0), dc.GetPixel(0, 1));
        EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(2, 1));
        EXPECT_EQ(RGB(0, 0, 0), dc.GetPixel(0, 0));
        EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(1, 0));
    };
    const RECT all{0, 0, 3, 2};
    MemoryPicture direct(3, 2);
    direct.dc.FillSolidRect(&all, RGB(255, 255, 255));
    EXPECT_EQ(2, direct.dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, dib.runs.data(), dib.Info(), DIB_RGB_COLORS,
                                         SRCCOPY));
    expectPicture(direct.dc);

    CMetaFileDC mf;
    ASSERT_TRUE(mf.CreateEnhanced(nullptr, nullptr, nullptr, nullptr));
    mf.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, dib.runs.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY);
    HENHMETAFILE h = mf.CloseEnhanced();
    ASSERT_NE(h, nullptr);
    std::vector<uint8_t> bytes = h->bytes;
    DeleteEnhMetaFile(h);
    MemoryPicture played(3, 2);
    played.dc.FillSolidRect(&all, RGB(255, 255, 255));
    ASSERT_TRUE(PlayEnhMetaFileBytes(played.dc, ByteView(bytes.data(), bytes.size()), all));
    expectPicture(played.dc);

    // The same record claiming 1000 x 1000 pixels from its few bytes.
    EmfReader reader;
    ASSERT_TRUE(reader.Open(ByteView(bytes.data(), bytes.size())));
    EmfRecord rec;
    size_t header = 0;
    while (reader.Next(rec))
        if (rec.type == EMR_STRETCHDIBITS)
            header = size_t(rec.bytes.data() - bytes.data()) + rec.bytes.U32(48);
    ASSERT_GT(header, 0u);
    for (size_t at : {header + 4, header + 8}) {
        const uint32_t side = 1000;
        std::memcpy(bytes.data() + at, &side, 4);
    }
    MemoryPicture refused(3, 2);
    refused.dc.FillSolidRect(&all, RGB(255, 255, 255));
    PlayEnhMetaFileBytes(refused.dc, ByteView(bytes.data(), bytes.size()), all);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(RGB(255, 255, 255), refused.dc.GetPixel(x, y));
}
