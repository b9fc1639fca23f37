/*
 * Runs ShowModelPage against a test upload server, with recorded message boxes and a fake xdg-open
 * in place of real ones. The fixture prepares user name, server settings and preferences; each
 * test then sets the answer, makes the call, and compares the boxes, the server's log and the
 * arguments xdg-open received. A yes must leave files on the server and open a link, a no must do
 * neither.
 */
#include <gtest/gtest.h>

#include "app/QueltDlg.h"
#include "platform/MessageBox.h"
#include "platform/SysInfo.h"
#include "system/Paths.h"
#include "system/SmallUtils.h"
#include "system/TextFiles.h"
#include "system/ToolPreferences.h"
#include "tests/common/FakePrograms.h"
#include "tests/common/MessageBoxRecorder.h"
#include "tests/common/Widgets.h"
#include "tests/web/UploadServerFixture.h"
#include "web/UpFile.h"

QUELT_TESTS_USE_WIDGETS();

using namespace upload_server;

namespace {

// The page road without the companion and the local page server, with an
// upload server set: the question, then what each answer does.
class ShowModelPageTest : public UploadServerTest {
protected:
    ShowModelPageTest()
    {
        // The published link ends in this name: abc gives abc.htm.
        SetUserNameOverride(L"abc");
        m_fakes.Add("xdg-open");
        Settings(L"server=" + Plain() + L"\r\nopen_http=http\r\n");
        // The page server is looked for in an empty system folder.
        CreateFolders(GetPrefFolder());
        SaveTextUTF16(GetPrefFilePath(), L"[Preference]\r\npath_system=" + FromSysPath(m_files.Path()) + L"\r\n");
        ResetPreferenceReadMode();
    }
    ~ShowModelPageTest() override
    {
        // The preference file and the name override outlive the fixture object, so they are undone
        // here, or later tests would run with them.
        DeleteFileW(GetPrefFilePath().c_str());
        ResetPreferenceReadMode();
        SetUserNameOverride(nullptr);
    }
    static PartsA_C3M Square()
    {
        PartsA_C3M model;
        Parts1 part;
        P3A square;
        for (const P3& p : {P3{0, 0, 0}, P3{10, 0, 0}, P3{10, 10, 0}, P3{0, 10, 0}})
            square.Add(p);
        part.AddFace0(square, 0);
        model.Add(part);
        return model;
    }
    std::wstring WorkFile() const { return FromSysPath(m_files.Path() + "/Model.tvk"); }

    FakePrograms m_fakes;
    MessageBoxRecorder m_boxes;
};

TEST_F(ShowModelPageTest, YesPublishesThePageSetAndOpensItsLink)
{
    // Set before the call, because the question is asked inside ShowModelPage.
    m_boxes.AnswerQuestions(IDYES);
    ShowModelPage(Square(), WorkFile());
    ASSERT_EQ(m_boxes.Texts().size(), 1u) << "only the question: the page is shown, not named";
    EXPECT_EQ(m_boxes.Texts()[0], L"モデルのページをアップロードして公開しますか\n" + GetLinkBase());
    const std::wstring link = GetLinkBase() + L"abc.htm";
    // Narrowing character by character is enough for a link of plain ASCII.
    EXPECT_EQ(std::string(link.begin(), link.end()) + "\n", m_fakes.Args("xdg-open", 1));
    EXPECT_FALSE(Log().empty());
    const std::string stored = s_dir->Path() + "/root/Wrenkit/upload/share/data/";
    // The shell joins $0, the folder with its trailing slash, and $1, the file name; exit status 0
    // means the file exists.
    for (const char* name : {"Model.eqa", "Model.htm", "abc.htm"})
        EXPECT_EQ(0, RunSh("test -f \"$0$1\"", {stored, name})) << name;
}

TEST_F(ShowModelPageTest, NoSendsNothingAndNamesThePage)
{
    m_boxes.AnswerQuestions(IDNO);
    ShowModelPage(Square(), WorkFile());
    ASSERT_EQ(m_boxes.Texts().size(), 2u);
    // The second box names the page beside the work file: Model.tvk becomes Model.htm.
    EXPECT_EQ(m_boxes.Texts()[1], PageNotShownText(ChangeExt(WorkFile(), L"htm")));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ("(none)", m_fakes.Args("xdg-open"));
}

} // namespace
