#include <gtest/gtest.h>

#include "blocklayout/BlockLay.h"
#include "blocklayout/TvrLayoutBuilder.h"
#include "blocklayout/TvrVersion.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/TvrExport.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/common/Scratch.h"
#include "tests/common/FaceMeshes.h"
#include "tests/blocklayout/TvrRoadFixture.h"

using namespace meshes;

namespace {

class TvrExportRoadTest : public TvrRoadFixture {
protected:
    // Two solid parts side by side, in millimetres.
    static PartsA_C3M Model()
    {
        PartsA_C3M model;
        Parts1 a = CubeTriangles();
        a.SetName(L"left");
        Parts1 b = CubeTriangles();
        b.Move({2, 0, 0});
        b.SetName(L"right");
        model.Add(a);
        model.Add(b);
        model.SetUnit(2);
        return model;
    }
    static CString Counter() { return Env(KAVO_ProfileName()).GetString(L"PartsCnvTV\\2010_09_30", L"PostNo_CnvKAVO", L""); }
};

} // namespace

TEST_F(TvrExportRoadTest, ModelToLayoutWithItsPatternsAndBack)
{
    const std::wstring path = m_env.Wide("/model.tvr");
    PartsA_C3M model = Model();
    ASSERT_TRUE(model.Export(path.c_str()));
    EXPECT_TRUE(FileExistsW(m_env.Wide("/0000@AAB.TVK")));
    EXPECT_TRUE(FileExistsW(m_env.Wide("/0000@AAC.TVK")));
    EXPECT_EQ(CString(L"aac"), Counter());
    BlockLay layout;
    ASSERT_EQ(1, layout.Open(path.c_str()));
    ASSERT_EQ(2, layout.GetPartCount());
    EXPECT_EQ(CString(L"left"), layout.GetPart(0)->GetName());
    EXPECT_EQ(CString(L"0000@AAB"), layout.GetPart(0)->GetShape());
    EXPECT_GE(layout.GetParamBL().Find(L"LW"), 0);
    EXPECT_GE(layout.GetParamBL().Find(L"LH"), 0);
}

TEST_F(TvrExportRoadTest, FailingPatternSaveGivesFalseAndUsesNoCodeTwice)
{
    // A folder that is a plain file: no pattern and no layout can be written.
    WriteBytes(m_env.Wide("/blocker"), "plain file");
    PartsA_C3M model = Model();
    EXPECT_FALSE(model.Export(m_env.Wide("/blocker/model.tvr").c_str()));
    EXPECT_EQ(CString(L"aac"), Counter()) << "both codes used up";
    EXPECT_TRUE(model.Export(m_env.Wide("/model.tvr").c_str()));
    EXPECT_TRUE(FileExistsW(m_env.Wide("/0000@AAD.TVK")));
    EXPECT_FALSE(FileExistsW(m_env.Wide("/0000@AAB.TVK"))) << "a failed code is not handed out again";
}

// A pattern that cannot be written leaves the old layout and its patterns
// byte for byte and no new pattern behind; a new export that goes through
// takes the old layout's own patterns away.
TEST_F(TvrExportRoadTest, LayoutAndPatternsAreReplacedWholeOrNotAtAll)
{
    const std::wstring path = m_env.Wide("/model.tvr");
    PartsA_C3M model = Model();
    ASSERT_TRUE(model.Export(path.c_str()));
    const std::string layoutBytes = ReadBytes(path), patternBytes = ReadBytes(m_env.Wide("/0000@AAB.TVK"));
    // The second new pattern's name leads into a folder that does not exist.
    RunSh("ln -s missing/x.tvk \"$0/0000@AAE.TVK\"", {m_env.Sys()});
    EXPECT_FALSE(model.Export(path.c_str()));
    EXPECT_EQ(layoutBytes, ReadBytes(path));
    EXPECT_EQ(patternBytes, ReadBytes(m_env.Wide("/0000@AAB.TVK")));
    EXPECT_TRUE(FileExistsW(m_env.Wide("/0000@AAC.TVK")));
    EXPECT_FALSE(FileExistsW(m_env.Wide("/0000@AAD.TVK"))) << "the first new pattern goes with the failure";

    RunSh("rm \"$0/0000@AAE.TVK\"", {m_env.Sys()});
    ASSERT_TRUE(model.Export(path.c_str()));
    BlockLay layout;
    ASSERT_EQ(1, layout.Open(path.c_str()));
    ASSERT_EQ(2, layout.GetPartCount());
    EXPECT_EQ(CString(L"0000@AAF"), layout.GetPart(0)->GetShape());
    EXPECT_EQ(CString(L"0000@AAG"), layout.GetPart(1)->GetShape());
    for (const char* stale : {"/0000@AAB.TVK", "/0000@AAC.TVK", "/0000@AAD.TVK"})
        EXPECT_FALSE(FileExistsW(m_env.Wide(stale))) << stale;
    EXPECT_TRUE(FileExistsW(m_env.Wide("/0000@AAF.TVK")));
    EXPECT_TRUE(FileExistsW(m_env.Wide("/0000@AAG.TVK")));
}

// Without the layout maker the export says so and writes nothing.
TEST_F(TvrExportRoadTest, WithoutAMakerOrAnotherExtensionNothingIsWritten)
{
    PartsA_C3M model = Model();
    EXPECT_FALSE(model.ExportTVR(m_env.Wide("/model.tvk").c_str()));
    SetTvrLayoutMaker(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model.ExportTVR(m_env.Wide("/model.tvr").c_str()));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, told.find("TVR layout maker missing: ")) << told;
    EXPECT_NE(std::string::npos, told.find("model.tvr")) << told;
    EXPECT_FALSE(FileExistsW(m_env.Wide("/model.tvr")));
    EXPECT_EQ(CString(), Counter());
}
