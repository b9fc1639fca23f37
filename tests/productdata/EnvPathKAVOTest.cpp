// The data-folder finder against a scratch tree of shell folders: candidate
// order, what is stored, the browser's prompts and the creation questions.
#include <gtest/gtest.h>

#include <deque>

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"
#include "productdata/EnvPathKAVO.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/SettingsLocations.h"
#include "tests/common/Scratch.h"

namespace {

// Tests the data-folder finder on a scratch tree, with message boxes and the folder browser
// answered by the test. A case makes folders and marker files, perhaps stores a path, calls a
// Check method, and then looks at the stored path, the browser requests in shown and the questions
// in asked. Both lists grow over a whole case, so a second call is judged by what it adds.
// Questions answers No unless told otherwise, and the browser cancels once choices is empty, so a
// case must set up each consent it needs.
class Questions : public MessageBoxPresenter {
public:
    int Show(CWnd*, const std::wstring& text, UINT type, UINT) override
    {
        asked.push_back(text);
        types.push_back(type);
        return answer;
    }
    std::vector<std::wstring> asked;
    std::vector<UINT> types;
    int answer = IDNO;
};

class EnvPathKAVOTest : public ::testing::Test {
protected:
    // Must stay the first member: the overrides below build their values from its path, and
    // members are initialised in the order of declaration. They are also destroyed in reverse, so
    // the variables are restored before the folder object goes.
    ScratchFolder m_dir;
    EnvOverride m_appData{"QUELT_COMMON_APPDATA", m_dir.Path() + "/appdata"};
    EnvOverride m_public{"QUELT_COMMON_DOCUMENTS", m_dir.Path() + "/public"};
    EnvOverride m_personal{"QUELT_PERSONAL", m_dir.Path() + "/home"};
    EnvOverride m_programs{"QUELT_PROGRAM_FILES", m_dir.Path() + "/pf"};
    CWnd m_window; // no window behind it
    Questions m_questions;
    std::vector<FileDialogRequest> shown;
    // Answers of the browser in turn; cancel when none is left.
    std::deque<std::string> choices;

    void SetUp() override
    {
        // Blanks the stored paths so that no case starts with a folder another one left. An empty
        // path reads back as ".\", which the finder treats as not set.
        for (const wchar_t* key : {L"KAVO_System", L"KAVO_List", L"KAVO_Master", L"KAVO_PatData", L"User_Master",
                                   L"User_PatData", L"User_PatMake", L"User_Data"})
            EnvKAVO(KAVO_ProfileName()).SetKAVOPath(key, L"");
        Make("/appdata");
        Make("/public");
        Make("/home");
        Make("/pf");
        SetThreadMainWnd(&m_window);
        SetMessageBoxPresenter(&m_questions);
        // Each request is recorded before it is answered, so cancelled browsers are counted too.
        // Choices are written relative to the scratch folder and used up from the front.
        SetFileDialogHook([this](const FileDialogRequest& r) {
            shown.push_back(r);
            if (choices.empty())
                return FileDialogAnswer{};
            FileDialogAnswer a{true, {Utf8ToWide(m_dir.Path() + choices.front())}};
            choices.pop_front();
            return a;
        });
    }
    // The hook holds this fixture's pointer, and the other two settings point to its members, so
    // all must be cleared before the fixture is destroyed.
    void TearDown() override
    {
        SetFileDialogHook(nullptr);
        SetMessageBoxPresenter(nullptr);
        SetThreadMainWnd(nullptr);
    }
    void Make(const std::string& rel) { RunSh("mkdir -p \"$0\"", {m_dir.Path() + rel}); }
    // Makes the parent folders first, so a case can name a marker file deep in a tree that does
    // not exist yet.
    void Touch(const std::string& rel)
    {
        RunSh("mkdir -p \"$(dirname \"$0\")\" && touch \"$0\"", {m_dir.Path() + rel});
    }
    // The program form of a folder below the scratch folder, with a trailing
    // backslash.
    CString Folder(const std::string& rel) const { return CString(m_dir.WidePath(rel)) + L"\\"; }
};

} // namespace

TEST_F(EnvPathKAVOTest, StoredSystemFolderWithItsMarkerIsKeptWithoutADialog)
{
    Touch("/base/KAVO/Sys/MsgBox.exe");
    SetKAVO_System(Folder("/base/KAVO/Sys"));
    EnvPathKAVO finder;
    EXPECT_TRUE(finder.CheckSystemFolder());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Folder("/base/KAVO/Sys"), GetKAVO_System());
    // The base lies two levels above the system folder and has no trailing backslash; the product
    // folder on the next line lies one level up and has one.
    EXPECT_EQ(CString(m_dir.WidePath("/base")), finder.BaseFromSystemFolder());
    EXPECT_EQ(Folder("/base/KAVO"), finder.ProductFolderFromSystem());
}

TEST_F(EnvPathKAVOTest, CancelledSystemBrowserStopsTheGroup)
{
    EnvPathKAVO finder;
    EXPECT_FALSE(finder.CheckKAVOFolders());
    // A single request shows that the cancel ended the group before the list folder was asked for.
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"ＫＡＶＯ のシステムフォルダを確認してください", shown[0].title);
    // The browser starts at the nearest existing folder of the candidate.
    EXPECT_EQ(m_dir.WidePath("/pf"), shown[0].startFolder);
    EXPECT_NE(0u, shown[0].flags & BIF_RETURNONLYFSDIRS);
    EXPECT_EQ(CString(L".\\"), GetKAVO_System());
    EXPECT_EQ(CString(L".\\"), GetKAVO_List());

    // The program-files candidate is taken when it holds the marker.
    Touch("/pf/KAVO/Sys/MsgBox.exe");
    // The finder is used again, so the earlier request has to be dropped before checking that no
    // new one came.
    shown.clear();
    EXPECT_TRUE(finder.CheckSystemFolder());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Folder("/pf/KAVO/Sys"), GetKAVO_System());
}

TEST_F(EnvPathKAVOTest, MakerListFolderIsStoredEvenWithoutItsMarker)
{
    Make("/appdata/GorvaIT/KAVO/List");
    EXPECT_EQ(CString(m_dir.WidePath("/appdata/GorvaIT")), GetMakerDataBase());
    EnvPathKAVO finder;
    EXPECT_TRUE(finder.CheckListFolder());
    // The folder is empty, yet no browser opens: for this candidate, being there is enough.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Folder("/appdata/GorvaIT/KAVO/List"), GetKAVO_List());
}

TEST_F(EnvPathKAVOTest, ListFolderFoundBesideTheSystemFolderBeforeTheBareMakerFolder)
{
    Touch("/base/KAVO/Sys/MsgBox.exe");
    Touch("/base/KAVO/List/Master.mtl");
    // This folder exists as well, so the result depends on the order of the candidates and not on
    // which of them is present.
    Make("/appdata/KAVO/List");
    SetKAVO_System(Folder("/base/KAVO/Sys"));
    EnvPathKAVO finder;
    EXPECT_TRUE(finder.CheckListFolder());
    EXPECT_EQ(Folder("/base/KAVO/List"), GetKAVO_List());
    EXPECT_EQ(CString(m_dir.WidePath("/base/KAVO")), finder.ProductFolderFromList());
}

TEST_F(EnvPathKAVOTest, MasterMarkerFileCountsOnlyForTheStoredFolder)
{
    // The stored folder is accepted for its BMaster entry, without a browser.
    Make("/stored/BMaster");
    SetKAVO_Master(Folder("/stored"));
    EnvPathKAVO finder;
    EXPECT_TRUE(finder.CheckMasterFolder());
    EXPECT_EQ(Folder("/stored"), GetKAVO_Master());

    // A candidate beside the system folder holding only "MMast.tgw" is
    // passed over: the browser is asked, and its choice stored.
    Touch("/base/KAVO/Sys/MsgBox.exe");
    Touch("/base/KAVO/Master/MMast.tgw");
    SetKAVO_System(Folder("/base/KAVO/Sys"));
    // With the stored path blank, the finder has to go through its candidates.
    SetKAVO_Master(L"");
    choices.push_back("/chosen");
    Make("/chosen");
    EXPECT_TRUE(finder.CheckMasterFolder());
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"ＫＡＶＯ のマスタデータフォルダを確認してください", shown[0].title);
    EXPECT_EQ(Folder("/chosen"), GetKAVO_Master());
}

TEST_F(EnvPathKAVOTest, PatternFolderWithoutSamplesIsReplacedByOneHoldingThem)
{
    // The stored folder exists but holds no sample, so existence alone does not keep it.
    Make("/stored");
    SetKAVO_PatData(Folder("/stored"));
    Touch("/base/KAVO/Sys/MsgBox.exe");
    Touch("/base/KAVO/PatData/00101.tvq");
    SetKAVO_System(Folder("/base/KAVO/Sys"));
    EnvPathKAVO finder;
    EXPECT_TRUE(finder.CheckPatDataFolder());
    // The finder stores the new folder over the old one without asking, as the empty list of
    // requests at the end confirms.
    EXPECT_EQ(Folder("/base/KAVO/PatData"), GetKAVO_PatData());

    // A sample in a sub-folder keeps the stored folder.
    Touch("/stored/_/4001.tvk");
    SetKAVO_PatData(Folder("/stored"));
    EXPECT_TRUE(finder.CheckPatDataFolder());
    EXPECT_EQ(Folder("/stored"), GetKAVO_PatData());
    EXPECT_TRUE(shown.empty());
}

TEST_F(EnvPathKAVOTest, MissingUserMasterIsOfferedThenConfirmedAndMade)
{
    // The choice is a folder that does not exist at this point; accepting it is what leads to its
    // being made.
    choices.push_back("/public/KAVO/Master");
    EnvPathKAVO finder;
    EXPECT_TRUE(finder.CheckUserMasterFolder());
    ASSERT_EQ(1u, m_questions.asked.size());
    EXPECT_EQ(L"標準のＫＡＶＯマスタフォルダを生成しますか？\r\n" + m_dir.WidePath("/public/KAVO/Master"),
              m_questions.asked[0]);
    EXPECT_EQ(UINT(MB_YESNO | MB_ICONQUESTION), m_questions.types[0]);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"ユーザマスタデータフォルダを確認してください", shown[0].title);
    // Answered No: the browser started above it; the setter's write test made it.
    EXPECT_EQ(m_dir.WidePath("/public"), shown[0].startFolder);
    EXPECT_EQ(Folder("/public/KAVO/Master"), GetUser_Master());
    EXPECT_TRUE(IsFolderW(m_dir.WidePath("/public/KAVO/Master")));

    // Existing now: accepted without a question.
    EXPECT_TRUE(finder.CheckUserMasterFolder());
    // The count is still one, so the second check raised no question.
    EXPECT_EQ(1u, m_questions.asked.size());
}

TEST_F(EnvPathKAVOTest, UserPatternFolderCreatedOnYesAndCancelStopsTheGroup)
{
    m_questions.answer = IDYES;
    EnvPathKAVO finder;
    Make("/public/KAVO/Master");
    // Settles the master folder beforehand, so the one question expected below belongs to the
    // pattern folder.
    SetUser_Master(Folder("/public/KAVO/Master"));
    EXPECT_FALSE(finder.CheckUserFolders());
    ASSERT_EQ(1u, m_questions.asked.size());
    EXPECT_EQ(L"標準のＫＡＶＯ部材フォルダを生成しますか？\r\n" + m_dir.WidePath("/public/KAVO/PatData"),
              m_questions.asked[0]);
    // Yes makes the folder, but the browser still opens to confirm it. Its cancel ends the group,
    // so the folder stays on disk while the stored path remains unset.
    EXPECT_TRUE(IsFolderW(m_dir.WidePath("/public/KAVO/PatData")));
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"ユーザ部材データフォルダを確認してください", shown[0].title);
    EXPECT_EQ(CString(L".\\"), GetUser_PatData());
}

TEST_F(EnvPathKAVOTest, MadePatternFolderAnsweredNoStartsAtPersonalDocuments)
{
    choices.push_back("/home");
    EnvPathKAVO finder;
    EXPECT_TRUE(finder.CheckUserPatMakeFolder());
    ASSERT_EQ(1u, m_questions.asked.size());
    EXPECT_EQ(L"標準のＫＡＶＯ部材作成データフォルダを生成しますか？\r\n" + m_dir.WidePath("/public/KAVO/PatMake"),
              m_questions.asked[0]);
    ASSERT_EQ(1u, shown.size());
    // After No the browser starts in the personal documents, not above the offered folder as it
    // does for the user master.
    EXPECT_EQ(m_dir.WidePath("/home"), shown[0].startFolder);
    EXPECT_EQ(Folder("/home"), GetUser_PatMake());

    // The personal "KAVOBPM" folder is the first existing candidate.
    EnvKAVO(KAVO_ProfileName()).SetKAVOPath(L"User_PatMake", L"");
    Make("/home/KAVOBPM");
    choices.push_back("/home/KAVOBPM");
    EXPECT_TRUE(finder.CheckUserPatMakeFolder());
    // An existing candidate needs no question, but the browser is still shown, starting in it;
    // shown[1] is this second request, as the list was not cleared.
    EXPECT_EQ(1u, m_questions.asked.size());
    EXPECT_EQ(m_dir.WidePath("/home/KAVOBPM"), shown[1].startFolder);
}

TEST_F(EnvPathKAVOTest, DesignDataFolderTakesTheFirstPlanSubFolder)
{
    Make("/public/KAVO/Plan/A");
    EnvPathKAVO finder;
    EXPECT_TRUE(finder.CheckUserDataFolder());
    // The folder inside Plan is stored, not Plan itself, and no browser is needed.
    EXPECT_EQ(Folder("/public/KAVO/Plan/A"), GetUser_Data());
    EXPECT_TRUE(shown.empty());

    // Anything stored but ".\" is accepted untested.
    EnvKAVO(KAVO_ProfileName()).SetKAVOPath(L"User_Data", L"\\nowhere");
    EXPECT_TRUE(finder.CheckUserDataFolder());
    // The folder does not exist and is still accepted; only the trailing backslash is added on
    // reading.
    EXPECT_EQ(CString(L"\\nowhere\\"), GetUser_Data());
}

TEST_F(EnvPathKAVOTest, NoDesignFolderBrowsesFromThePersonalPlanFolder)
{
    EnvPathKAVO finder;
    EXPECT_FALSE(finder.CheckUserDataFolder());
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(L"設計データフォルダを確認してください", shown[0].title);
    // With no plan folder in either place, the start climbs to the personal folder, the nearest
    // one that exists.
    EXPECT_EQ(m_dir.WidePath("/home"), shown[0].startFolder);
}

TEST(EnvPathKAVOPlaces, LevelsUpAndTheProgramBase)
{
    EXPECT_EQ(CString(L"X:\\KAVO"), UpOneLevel(L"X:\\KAVO\\Sys"));
    // A forward slash separates levels just as a backslash does.
    EXPECT_EQ(CString(L"a"), UpOneLevel(L"a/b"));
    // A name without a separator has no level above it and gives a lone backslash, not an empty
    // string.
    EXPECT_EQ(CString(L"\\"), UpOneLevel(L"name"));
    // Climbs three levels from the program's path: quelt, Sys and KAVO are dropped in turn, which
    // leaves "X:". The fallback is not used here.
    EXPECT_EQ(CString(L"X:"), ProgramBaseOf(L"X:\\KAVO\\Sys\\quelt", L"fb"));
    // A step that reaches '?' gives the fallback, which the next step climbs.
    EXPECT_EQ(CString(L"X:"), ProgramBaseOf(L"?:\\a\\b\\c", L"X:\\fb"));
}
