// The layout's image as an EMF file, played back by the layer's EMF player:
// the header's bounds are the configured size, the picture lies where the
// layout is, a flat layout is imaged as if it had some height, and a file
// that cannot be made leaves nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "blocklayout/BlockLay.h"
#include "draw2d/MemoryDC.h"
#include "geometry/Map2D.h"
#include "platform/MetaFileDC.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr int kImageWidth = 160;
constexpr int kImageHeight = 240;

class LayoutImageTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        Profile(KAVO_ProfileName()).WritePointXY(L"BlockLay", L"EMFImageSize", CPoint(kImageWidth, kImageHeight));
    }

    // A flat square of side 1000 at the origin, in colour 1; no site.
    static void FlatSquare(BlockLay& layout)
    {
        FenceBL fence;
        fence.SetSizeWDH(0, 0, 0);
        layout.SetFenceBL(fence);
        auto part = std::make_unique<DaverErf>();
        part->Color = 1;
        part->DimCount = 1;
        Parts geometry;
        const P3 c[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
        geometry.AddQuad(c[0], c[1], c[2], c[3]);
        for (int i = 0; i < 4; ++i)
            geometry.AddLine(c[i], c[(i + 1) % 4]);
        part->SetParts(geometry);
        layout.AddPart(std::move(part));
        // Seen from the side and above, so that the height of the box
        // changes the picture.
        layout.SetEye(0, EyeV::EyeV_Pos(P3(-1000, -1500, 1000), 'P', P3()));
    }

    // The device box of the square's corners when the picture is fitted to
    // the box from (0, 0, 0) to (1000, 1000, height) seen by stored eye 0.
    static RECT ExpectedSquare(const BlockLay& layout, double height)
    {
        const Box3 box{P3(0, 0, 0), P3(1000, 1000, height)};
        EyeV eye = layout.GetEye(0);
        eye.m_center = (box.min + box.max) * 0.5;
        const EyeM e = EyeM::EyeM_Copy(eye);
        Box2 projected;
        e.ProjectBox(box.min, box.max, projected);
        Map2D map;
        map.SetRects(0, kImageHeight, kImageWidth, 0, projected.minX, projected.minY, projected.maxX, projected.maxY);
        RECT r{kImageWidth, kImageHeight, -1, -1};
        for (const P3& p : {P3(0, 0, 0), P3(1000, 0, 0), P3(1000, 1000, 0), P3(0, 1000, 0)}) {
            const P3 v = e.ProjectRow(p);
            const POINT d = map.ToDevice(v.x, v.z);
            r.left = std::min(r.left, d.x);
            r.top = std::min(r.top, d.y);
            r.right = std::max(r.right, d.x);
            r.bottom = std::max(r.bottom, d.y);
        }
        return r;
    }

    // The box of the pixels that are not white after playing the file
    // over white.
    static RECT DrawnBox(const std::wstring& path, int* count)
    {
        MemoryDC picture;
        EXPECT_EQ(1, picture.Create(kImageWidth, kImageHeight, 32));
        CDC* dc = picture.GetCDC();
        const RECT whole{0, 0, kImageWidth, kImageHeight};
        dc->FillSolidRect(&whole, RGB(255, 255, 255));
        HENHMETAFILE emf = GetEnhMetaFileW(path.c_str());
        EXPECT_NE(nullptr, emf);
        const RECT all{0, 0, kImageWidth, kImageHeight};
        PlayEnhMetaFile(dc->GetSafeHdc(), emf, &all);
        DeleteEnhMetaFile(emf);
        RECT r{kImageWidth, kImageHeight, -1, -1};
        *count = 0;
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x)
                if ((dc->GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    ++*count;
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x);
                    r.bottom = std::max<LONG>(r.bottom, y);
                }
        return r;
    }
};

} // namespace

TEST_F(LayoutImageTest, BothKindsGiveTheConfiguredBoundsAndThePictureOfTheRaisedBox)
{
    BlockLay layout;
    FlatSquare(layout);
    const RECT raised = ExpectedSquare(layout, 500);
    const RECT flat = ExpectedSquare(layout, 0);
    // The test tells the two apart only when they differ clearly.
    ASSERT_GT(std::max(std::abs(raised.top - flat.top), std::abs(raised.bottom - flat.bottom)), 10);

    for (int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        const std::wstring path = m_env.Wide("/layout" + std::to_string(kind) + ".emf");
        ASSERT_EQ(1, layout.SaveImage(path.c_str(), kind));
        HENHMETAFILE emf = GetEnhMetaFileW(path.c_str());
        ASSERT_NE(nullptr, emf);
        ENHMETAHEADER header{};
        ASSERT_EQ(sizeof header, GetEnhMetaFileHeader(emf, sizeof header, &header));
        DeleteEnhMetaFile(emf);
        EXPECT_EQ(0, header.rclBounds.left);
        EXPECT_EQ(0, header.rclBounds.top);
        EXPECT_EQ(kImageWidth, header.rclBounds.right + 1);
        EXPECT_EQ(kImageHeight, header.rclBounds.bottom + 1);

        int count = 0;
        const RECT drawn = DrawnBox(path, &count);
        EXPECT_GT(count, 50) << "a picture was drawn";
        // The picture lies inside the image, where the raised box puts the
        // square rather than where the flat box would.
        EXPECT_GE(drawn.left, 0);
        EXPECT_LT(drawn.bottom, kImageHeight);
        const auto middle = [](const RECT& r) { return (r.top + r.bottom) / 2.0; };
        EXPECT_LT(std::abs(middle(drawn) - middle(raised)), std::abs(middle(drawn) - middle(flat)))
            << middle(drawn) << " raised " << middle(raised) << " flat " << middle(flat);
    }
}

TEST_F(LayoutImageTest, AFileThatCannotBeMadeGivesZeroAndLeavesNothing)
{
    BlockLay layout;
    FlatSquare(layout);
    WriteBytes(m_env.Wide("/plain"), "a file, not a folder");
    for (int kind : {0, 2}) {
        const std::wstring path = m_env.Wide("/plain/layout.emf");
        EXPECT_EQ(0, layout.SaveImage(path.c_str(), kind));
        EXPECT_FALSE(FileExistsW(path));
    }
}
