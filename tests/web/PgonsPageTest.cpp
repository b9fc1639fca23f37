// The page road of drawing-side polygon sets: the page, its eqa model, the
// rescue copy of an eqa file written over, and the title images.
#include <gtest/gtest.h>

#include "draw2d/TitleCache.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/FileTime.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "tests/common/Scratch.h"
#include "tests/system/SettingsFixture.h"
#include "web/PgonsPage.h"

namespace {

// A red tetrahedron 100 wide.
d3D_PgonsA Tetrahedron()
{
    d3D_Polygons p;
    for (const P3& v : {P3(0, 0, 0), P3(100, 0, 0), P3(0, 80, 0), P3(20, 20, 60)})
        p.Vertices().Add(v);
    for (const auto& f : {std::vector<int>{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}) {
        Pi3A corners;
        for (int v : f)
            corners.Add(Pi3(v, -1, -1));
        p.Faces().Add(corners);
    }
    d3D_PgonsA model;
    model.SetName(L"tet.3ds");
    model.Add(d3D_Pgons1::d3D_Pgons1_Set(p, 0x0000FF, L"", L"tet"));
    return model;
}


std::wstring TitleName(const std::wstring& path) { return std::wstring(TitleMFCacheNameImage(path.c_str(), 0)); }

class PgonsPageTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        m_site = m_env.Wide("/site");
        ASSERT_TRUE(CreateFolders(m_site));
    }
    std::wstring m_site;
};

} // namespace

// htm and html name the page; another extension gives the page the
// extension html; the eqa file stands beside it under the same base name,
// and both have their title images, stamped with their files' times.
TEST_F(PgonsPageTest, PageRoad)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* page;
        const wchar_t* eqa;
    } cases[] = {
        {L"a.htm", L"a.htm", L"a.eqa"},
        {L"b.HTML", L"b.HTML", L"b.eqa"},
        {L"c.ply", L"c.html", L"c.eqa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        ASSERT_TRUE(PgonsA_ToHTML(m_site + L"\\" + c.name, Tetrahedron()));
        const std::wstring page = m_site + L"\\" + c.page, eqa = m_site + L"\\" + c.eqa;
        EXPECT_TRUE(Exists(page));
        EXPECT_NE(std::string::npos, ReadSysFile(ToSysPath(page)).find(WideToUtf8(c.eqa)));
        EXPECT_NE(std::string::npos, ReadSysFile(ToSysPath(eqa)).find("newmtl tet"));
        for (const std::wstring& file : {page, eqa}) {
            const std::wstring title = TitleName(file);
            ASSERT_TRUE(Exists(title)) << WideToUtf8(title);
            EXPECT_EQ(F_Time(file).GetMTime(), F_Time(title).GetMTime());
        }
    }
    EXPECT_FALSE(Exists(m_site + L"\\c.ply"));
}

// A second save keeps the first eqa file in the rescue folder under a
// numbered name.
TEST_F(PgonsPageTest, SecondSaveRescuesTheEqa)
{
    const std::wstring page = m_site + L"\\m.html", eqa = m_site + L"\\m.eqa";
    ASSERT_TRUE(PgonsA_ToHTML(page, Tetrahedron()));
    const std::string first = ReadSysFile(ToSysPath(eqa));
    ASSERT_TRUE(PgonsA_ToHTML(page, Tetrahedron()));
    const std::wstring rescued = RescueFolderOf(eqa, false) + L"\\m.000.eqa";
    ASSERT_TRUE(Exists(rescued)) << WideToUtf8(rescued);
    EXPECT_EQ(first, ReadSysFile(ToSysPath(rescued)));
    // The eqa writer alone takes any name as its eqa file's.
    ASSERT_TRUE(PgonsA_ToEQA(m_site + L"\\x.txt", Tetrahedron()));
    EXPECT_TRUE(Exists(m_site + L"\\x.eqa"));
    EXPECT_FALSE(Exists(m_site + L"\\x.txt"));
}

// Failures are reported: no eqa file, no page and false; a page that could
// not be written is false too.
TEST_F(PgonsPageTest, FailuresReported)
{
    EXPECT_FALSE(PgonsA_ToEQA(m_site + L"\\no\\such\\m.eqa", Tetrahedron()));
    EXPECT_FALSE(PgonsA_ToHTML(m_site + L"\\no\\such\\m.htm", Tetrahedron()));
    ASSERT_TRUE(CreateFolders(m_site + L"\\held.eqa"));
    EXPECT_FALSE(PgonsA_ToHTML(m_site + L"\\held.htm", Tetrahedron()));
    EXPECT_FALSE(Exists(m_site + L"\\held.htm"));
    ASSERT_TRUE(CreateFolders(m_site + L"\\page.htm"));
    EXPECT_FALSE(PgonsA_ToHTML(m_site + L"\\page.htm", Tetrahedron()));
}
