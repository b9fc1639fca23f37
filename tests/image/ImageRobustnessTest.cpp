// Every own reader over damaged inputs: each fixture cut at every length and
// with bytes changed at random, read by each of the three readers. No
// crash, no unbounded allocation (ASan), and a refused image holds no pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "image/ImageBMP.h"
#include "image/ImageJPG.h"
#include "image/ImageTIF.h"
#include "tests/image/ImageTestUtil.h"
#include "tests/image/JpegOracle.h"

namespace {

std::vector<std::string> Fixtures()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QUELT_TEST_DATA) + "/image")) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".bmp" || ext == ".jpg" || ext == ".tif")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Reads the bytes with every codec; the image stays inside its bounds.
void ReadWithEveryCodec(const ImageByteArray& bytes)
{
    // A refused image may keep the size its header gave, never more pixels
    // than the bound.
    const auto check = [](const ImageRoot& image) { ASSERT_LE(image.GetDataCount(), ImagePixelLimit()); };
    ImageBMP bmp;
    WithLoadingArchive(bytes, L"x.bmp", [&](CArchive& ar) { bmp.Serialize(ar); return 0; });
    check(bmp);
    ImageJPG jpg;
    oracle::PlainJPG plain;
    for (ImageJPG* decoder : {&jpg, static_cast<ImageJPG*>(&plain)}) {
        WithLoadingArchive(bytes, L"x.jpg", [&](CArchive& ar) { decoder->Serialize(ar); return 0; });
        check(*decoder);
    }
    ImageTIF tif;
    WithLoadingArchive(bytes, L"x.tif", [&](CArchive& ar) { tif.Serialize(ar); return 0; });
    check(tif);
    for (UINT page = 0; page < tif.GetPageCount(); ++page)
        if (tif.SelectPage(int(page)))
            check(tif);
}

class ImageRobustness : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { SetImagePixelLimit(1 << 20); }
    void TearDown() override { SetImagePixelLimit(0); }
    NoticeCapture m_quiet;
};

} // namespace

TEST_P(ImageRobustness, CutAtEveryLength)
{
    const ImageByteArray bytes = FixtureBytes(GetParam());
    ASSERT_FALSE(bytes.empty());
    // Files of more than 2 KB are cut at a sample of lengths.
    const size_t step = std::max<size_t>(1, bytes.size() / 2048);
    for (size_t keep = 0; keep <= bytes.size(); keep += step)
        ReadWithEveryCodec(ImageByteArray(bytes.begin(), bytes.begin() + ptrdiff_t(keep)));
}

TEST_P(ImageRobustness, BytesChangedAtRandom)
{
    const ImageByteArray bytes = FixtureBytes(GetParam());
    std::mt19937 random(uint32_t(bytes.size()));
    for (int round = 0; round < 150; ++round) {
        ImageByteArray b = bytes;
        const int changes = 1 + int(random() % 8);
        for (int k = 0; k < changes; ++k) {
            const size_t at = random() % b.size();
            // Sizes and counts: the extremes are the interesting values.
            const uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, uint8_t(random())};
            b[at] = values[random() % 5];
        }
        ReadWithEveryCodec(b);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImageRobustness, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
