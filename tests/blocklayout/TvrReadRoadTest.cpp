// The converter reads a layout file through the program's layout maker: the
// layout's export parts become the model, in the layout's part unit, and
// the model can be written in another format and read back.
#include <gtest/gtest.h>

#include "blocklayout/BlockLay.h"
#include "blocklayout/TvrLayoutBuilder.h"
#include "blocklayout/TvrVersion.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/TvrExport.h"
#include "geometry/d3D_Polygons.h"
#include "meshio/OBJ.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "tests/common/FaceMeshes.h"
#include "tests/blocklayout/TvrRoadFixture.h"

using namespace meshes;

namespace {

class TvrReadRoadTest : public TvrRoadFixture {
protected:
    // A layout file of two cubes side by side (with their patterns beside
    // it), written by the converter's own export.
    std::wstring TwoCubeLayout()
    {
        Parts1 a = CubeTriangles();
        a.SetName(L"left");
        Parts1 b = CubeTriangles();
        b.Move({2, 0, 0});
        b.SetName(L"right");
        return ExportTwoParts(a, b, "/two.tvr");
    }
};

} // namespace

TEST_F(TvrReadRoadTest, LayoutBecomesPartsThatTravelAsObj)
{
    const std::wstring path = TwoCubeLayout();
    BlockLay layout;
    ASSERT_EQ(1, layout.Open(path.c_str()));

    PartsA_C3M model;
    ASSERT_TRUE(model.Import(path.c_str()));
    ASSERT_EQ(2, model.GetCount());
    EXPECT_EQ(CString(L"left"), model.GetAt(0).GetName());
    EXPECT_EQ(CString(L"right"), model.GetAt(1).GetName());
    EXPECT_EQ(layout.GetFenceBL().GetPartUnit(), model.GetUnit());
    EXPECT_GT(model.GetFaceCount(), 0);
    // Both cubes, each placed where it was: three cube sides wide, one high.
    const Box3 box = model.GetExtent();
    ASSERT_GT(box.max.z - box.min.z, 0);
    EXPECT_NEAR(3.0, (box.max.x - box.min.x) / (box.max.z - box.min.z), 1e-6);

    const std::wstring obj = m_env.Wide("/two.obj");
    ASSERT_TRUE(model.Export(obj.c_str()));
    const d3D_PgonsA back = PgonsA_FromOBJ(obj.c_str());
    ASSERT_GT(back.GetCount(), 0);
    const auto extent = back.GetExtent();
    // Both cubes arrive: the OBJ spans the two of them.
    EXPECT_NEAR(box.max.x - box.min.x, extent.max.x - extent.min.x, 1e-3);
    EXPECT_NEAR(box.max.z - box.min.z, extent.max.z - extent.min.z, 1e-3);
}

TEST_F(TvrReadRoadTest, UnreadableOrUnmadeLayoutsGiveNoParts)
{
    const std::wstring path = TwoCubeLayout();
    struct Case {
        const char* what;
        std::wstring path;
        bool withMaker;
    } cases[] = {
        {"missing file", m_env.Wide("/none.tvr"), true},
        {"a folder", m_env.Wide("/folder.tvr"), true},
        {"no layout maker", path, false},
    };
    RunSh("mkdir -p \"$0/folder.tvr\"", {m_env.Sys()});
    for (const Case& c : cases) {
        SetTvrLayoutMaker(c.withMaker ? MakeBlockLayBuilder : nullptr);
        PartsA_C3M model;
        model.Add(CubeTriangles());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(model.ReadTVR(c.path.c_str())) << c.what;
        const bool told = testing::internal::GetCapturedStderr().find("TVR layout maker missing") != std::string::npos;
        EXPECT_EQ(!c.withMaker, told) << c.what;
        EXPECT_EQ(1, model.GetCount()) << c.what << ": the model stays";
    }
}
