/*
 * Converts pictures written by Qt with ConvertTextureToBMP32 and reads the results back, checking
 * size, depth and colour. Each test works in its own ScratchFolder. Sources that cannot be read
 * must fail and leave an existing target as it was.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "image/TextureBMP.h"
#include "image/i_DIB.h"
#include "platform/SysPath.h"
#include "tests/common/Scratch.h"

namespace {

// Bits per pixel of a BMP file's header.
int BitCount(const std::string& bytes) { return bytes.size() > 29 ? bytes[28] | bytes[29] << 8 : 0; }

} // namespace

// Pictures above the sum of 512 are fitted into 256 x 256 keeping the aspect;
// others keep their size; every result is a 32-bit BMP, also over the source.
TEST(ConvertTextureToBMP32, FitsLargePicturesAndSavesThirtyTwoBits)
{
    // 300 + 213 = 513 is just above the sum, so 213 * 256 / 300 = 181.76 is cut to 181; 256 + 256
    // = 512 is not above it and stays.
    struct Case {
        int width, height;
        const char* format;
        int wantWidth, wantHeight;
    } const cases[] = {
        {1024, 512, "png", 256, 128}, {300, 200, "png", 300, 200}, {256, 256, "jpg", 256, 256},
        {300, 213, "jpg", 256, 181},  {100, 900, "png", 28, 256},  {2, 2, "bmp", 2, 2},
    };
    ScratchFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "." + c.format);
        QImage picture(c.width, c.height, QImage::Format_RGB32);
        picture.fill(qRgb(200, 100, 50));
        const std::string source = dir.Path() + "/t." + c.format;
        ASSERT_TRUE(picture.save(QString::fromStdString(source)));
        // The source comes last as a target, because that conversion replaces it with a BMP under
        // its old name.
        for (const std::string& target : {dir.Path() + "/t.out.bmp", source}) {
            ASSERT_TRUE(ConvertTextureToBMP32(FromSysPath(source), FromSysPath(target)));
            EXPECT_EQ(32, BitCount(ReadSysFile(target)));
            const i_DIB saved = ReadDIB_BMP(FromSysPath(target));
            EXPECT_EQ(c.wantWidth, saved.Width());
            EXPECT_EQ(c.wantHeight, saved.Height());
            // JPEG is lossy, so the exact colour is not asked of it. The mask drops the top byte.
            if (c.format == std::string("png")) {
                EXPECT_EQ(0xC86432u, saved.GetPixel(1, 1) & 0xFFFFFF);
            }
        }
    }
}

TEST(ConvertTextureToBMP32, AnUnreadableSourceLeavesTheTargetAlone)
{
    ScratchFolder dir;
    WriteSysFile(dir.Path() + "/bad.png", "not a picture");
    WriteSysFile(dir.Path() + "/old.bmp", "old");
    // The empty name leaves the path of the folder itself.
    for (const char* source : {"/bad.png", "/missing.png", ""}) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(ConvertTextureToBMP32(FromSysPath(dir.Path() + source), FromSysPath(dir.Path() + "/old.bmp")));
        EXPECT_EQ("old", ReadSysFile(dir.Path() + "/old.bmp"));
    }
}
