// The parallel build of the display data gives what the serial build gives,
// with any number of threads: placed patterns loaded from their files and
// linked copies built from their heads afterwards.
#include <gtest/gtest.h>

#include <omp.h>

#include <vector>

#include "blocklayout/BlockLay.h"
#include "blocklayout/TvrLayoutBuilder.h"
#include "blocklayout/TvrVersion.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/TvrExport.h"
#include "tests/common/FaceMeshes.h"
#include "tests/blocklayout/TvrRoadFixture.h"

using namespace meshes;

namespace {

class DisplayDataThreadsTest : public TvrRoadFixture {
protected:
    void SetUp() override
    {
        TvrRoadFixture::SetUp();
        m_threads = omp_get_max_threads();
    }
    void TearDown() override
    {
        omp_set_num_threads(m_threads);
        TvrRoadFixture::TearDown();
    }

    // A layout file of two placed patterns (a cube and a flat box), written
    // by the converter's export with the patterns beside it.
    std::wstring PatternLayout()
    {
        Parts1 a = CubeTriangles();
        a.SetName(L"cube");
        Parts1 b = CubeTriangles();
        b.Scale3(P3(2, 1, 0.5));
        b.Move({3, 0, 0});
        b.SetName(L"slab");
        return ExportTwoParts(a, b, "/parts.tvr");
    }

    // The layout read again and grown to n parts: copies of the two placed
    // patterns, every fifth a linked copy of a head, every seventh deleted.
    static void Grow(BlockLay& layout, int n)
    {
        ASSERT_EQ(2, layout.GetPartCount());
        const DaverErf first(*layout.GetPart(0));
        const DaverErf second(*layout.GetPart(1));
        layout.GetPart(0)->SetCompoundId(1);
        for (int i = 2; i < n; ++i) {
            auto part = std::make_unique<DaverErf>(i % 2 ? second : first);
            part->Color = SHORT(1 + i % 7);
            if (i % 5 == 0) {
                part->SetCompoundNo(1);
                part->DimValues[0] = 10 + i;
            }
            if (i % 7 == 0)
                part->Color = 255;
            layout.AddPart(std::move(part));
        }
    }

    static std::vector<std::vector<P3>> Geometry(const BlockLay& layout)
    {
        std::vector<std::vector<P3>> all;
        for (int i = 0; i < layout.GetPartCount(); ++i) {
            std::vector<P3> points;
            const DaverErf* part = layout.GetPart(i);
            for (int layer = 0; layer < 2 && part; ++layer)
                for (int k = 0; k < part->GetDrawnLayer(layer).GetVertexCount(); ++k)
                    points.push_back(part->GetDrawnLayer(layer).GetVertex(k));
            all.push_back(points);
        }
        return all;
    }

    int m_threads = 1;
};

} // namespace

TEST_F(DisplayDataThreadsTest, ParallelBuildEqualsTheSerialOneForAnyThreadCount)
{
    const std::wstring path = PatternLayout();
    BlockLay serial;
    ASSERT_EQ(1, serial.Open(path.c_str()));
    Grow(serial, 60);
    serial.MakeDisplayData();
    const auto want = Geometry(serial);
    ASSERT_FALSE(want[0].empty()) << "the pattern was placed";
    ASSERT_FALSE(want[5].empty()) << "the linked copy was built";

    for (int threads : {1, 2, 3, 8}) {
        SCOPED_TRACE(threads);
        BlockLay layout;
        ASSERT_EQ(1, layout.Open(path.c_str()));
        Grow(layout, 60);
        omp_set_num_threads(threads);
        EXPECT_EQ(1, layout.MakeDisplayDataParallel(0));
        const auto got = Geometry(layout);
        ASSERT_EQ(want.size(), got.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(want[i], got[i]) << "part " << i;
    }
}
