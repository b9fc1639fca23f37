/*
 * Exercises the requests that find and start programs, open folders and addresses, and show long
 * messages. A request takes a file or a program name, resolves it to a path, stores its parameters
 * and then runs; the tests look at the stored state after the early steps and at the real effect
 * after the last. Fake xdg-open and rec programs record the arguments they receive, and the log
 * holds the failure texts. The last tests run the MsgBox program itself and check the private
 * temporary files that carry its text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "platform/Beep.h"
#include "platform/PrivateFile.h"
#include "platform/Process.h"
#include "platform/SpecialFolders.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "system/ShellExec.h"
#include "tests/common/FakePrograms.h"
#include "tests/common/Scratch.h"
#include "tests/system/SettingsFixture.h"

namespace {

// Adds two recording programs to the settings fixture: xdg-open stands for the desktop's opener,
// rec for an ordinary program.
class ShellExecTest : public SettingsFixture {
protected:
    FakePrograms m_fakes;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        m_fakes.Add("xdg-open");
        m_fakes.Add("rec");
    }
    std::wstring Rec() const { return m_fakes.Dir().WidePath("/rec"); }
    // Creates the document before returning its path, so a request given that path finds an
    // existing file.
    std::wstring Doc(const char* name) const
    {
        const std::wstring path = m_env.Wide(std::string("/docs/") + name);
        WriteBytes(path, "doc");
        return path;
    }
};

// Starts at a value other than MB_OK, which is 0; otherwise a beep that did not happen would look
// like one.
UINT g_beeped = 0xFFFF;
void RecordBeep(UINT type)
{
    g_beeped = type;
}

} // namespace

// Without raw mode a text is wrapped in quotes, even an empty one, unless it already begins with a
// quoted part as "a" b does. Raw mode stores it untouched.
TEST_F(ShellExecTest, ParametersAreQuotedUnlessRaw)
{
    const struct {
        int raw;
        const wchar_t* text;
        const wchar_t* stored;
    } cases[] = {
        {0, L"a b", L"\"a b\""},
        {0, L"\"a\" b", L"\"a\" b"},
        {0, L"", L"\"\""},
        {1, L"a b", L"a b"},
    };
    for (const auto& c : cases) {
        ShellExec request;
        request.SetFile(Rec().c_str());
        request.SetRawParams(c.raw);
        EXPECT_EQ(1, request.SetParam(c.text));
        EXPECT_EQ(c.stored, request.GetParam()) << c.text;
    }
    // With no file set yet, a parameter that names an existing program becomes the file, and the
    // parameter stays empty.
    ShellExec noFile;
    EXPECT_EQ(1, noFile.SetParam(Rec().c_str()));
    EXPECT_EQ(Rec(), noFile.GetFile());
    EXPECT_EQ(L"", noFile.GetParam());
}

// The result tells whether the file was found. A found file is stored trimmed and without its
// quotes; a failed one keeps the caller's exact text, outer blanks included.
TEST_F(ShellExecTest, SetFileTrimsAndUnquotes)
{
    const std::wstring doc = Doc("a b.txt");
    ShellExec request;
    EXPECT_EQ(1, request.SetFile((L"  \"" + doc + L"\" ").c_str()));
    EXPECT_EQ(doc, request.GetFile());
    EXPECT_EQ(0, request.SetFile(L" missing.doc "));
    EXPECT_EQ(L" missing.doc ", request.GetFile());
    EXPECT_EQ(0, request.SetFile(L"NoSuchProgram.exe"));
    EXPECT_EQ(L"NoSuchProgram.exe", request.GetFile());
}

TEST_F(ShellExecTest, MissingFilesAreLookedForNearby)
{
    for (const char* folder : {"/docs/sub", "/side", "/Programs/Vendor"})
        ASSERT_TRUE(CreateFolders(m_env.Wide(folder)));
    Doc("sub/deep.txt");
    WriteBytes(m_env.Wide("/side/beside.txt"), "doc");
    WriteBytes(m_env.Wide("/Programs/Vendor/far.exe"), "p");
    ShellExec request;
    // The file's folder two levels deep, then the folder above, spelled as
    // the search walks them.
    EXPECT_EQ(1, request.SetFile(m_env.Wide("/docs/deep.txt").c_str()));
    EXPECT_EQ(m_env.Wide("/docs/./sub/deep.txt"), request.GetFile());
    // This file is not under /docs, so the search goes up to /docs/.. and down into side, and the
    // stored path keeps that spelling.
    EXPECT_EQ(1, request.SetFile(m_env.Wide("/docs/beside.txt").c_str()));
    EXPECT_EQ(m_env.Wide("/docs/../side/beside.txt"), request.GetFile());
    EXPECT_EQ(0, request.SetFile(m_env.Wide("/docs/nowhere.txt").c_str()));
    EXPECT_EQ(m_env.Wide("/docs/nowhere.txt"), request.GetFile());
    // Programs below the program files only when the product profile asks.
    EnvOverride programs("QUELT_PROGRAM_FILES", m_env.Sys() + "/Programs");
    // When the search fails, FoundProgram gives back the bare name it was asked for.
    request.FindProgram(L"far.exe");
    EXPECT_EQ(L"far.exe", request.FoundProgram());
    // The same search succeeds once the setting is 1, so the setting is read at search time and
    // not kept by the request.
    ASSERT_TRUE(Env(KAVO_ProfileName()).WriteInt(L"App", L"_Search_Program_Files", 1));
    request.FindProgram(L"far.exe");
    EXPECT_EQ(m_env.Wide("/Programs/./Vendor/far.exe"), request.FoundProgram());
}

TEST_F(ShellExecTest, ProgramTableAndOverride)
{
    ShellExec request;
    // Table names are matched with case, so the lower-case spelling gives an empty result.
    EXPECT_EQ(L"WinWord.exe", request.ProgramFileOf(L"MS Word", kKnownPrograms));
    EXPECT_EQ(L"", request.ProgramFileOf(L"ms word", kKnownPrograms));
    // The helper is found beside the program, without its ".exe".
    ShellExec box;
    EXPECT_EQ(1, box.SetProgram(L"Message Box"));
    EXPECT_EQ(FromSysPath(QUELT_TEST_BIN_DIR "/MsgBox"), box.GetFile());
    // The text is stored as given: no outer quotes are added although it contains a blank.
    box.SetParam(L"raw \"text\"");
    EXPECT_EQ(L"raw \"text\"", box.GetParam());
    // The product profile names another program.
    ASSERT_TRUE(Env(KAVO_ProfileName()).WriteString(L"App", L"Version", Rec().c_str()));
    // The entry in the App section has the program's display name as its key, and its value
    // replaces the file that SetProgram would choose.
    ShellExec version;
    EXPECT_EQ(1, version.SetProgram(L"Version"));
    EXPECT_EQ(Rec(), version.GetFile());
}

// The folder part of the wanted name is dropped, then the Windows folder is tried before the
// system folder: tool.exe lies in both and the /Win copy wins. A name ending in .exe also matches
// a file without that ending, as other.exe finds other.
TEST_F(ShellExecTest, FindProgramPrecedenceAndNoCurrentFolder)
{
    EnvOverride system("QUELT_SYSTEM_FOLDER", m_env.Sys() + "/Sys");
    ASSERT_TRUE(CreateFolders(m_env.Wide("/Sys")));
    WriteBytes(m_env.Wide("/Sys/tool.exe"), "s");
    WriteBytes(m_env.Wide("/Sys/other"), "s");
    WriteBytes(m_env.Wide("/Win/tool.exe"), "w");
    ShellExec request;
    request.FindProgram(L"sub\\tool.exe");
    EXPECT_EQ(m_env.Wide("/Win/tool.exe"), request.FoundProgram());
    request.FindProgram(L"other.exe");
    EXPECT_EQ(m_env.Wide("/Sys/other"), request.FoundProgram());
    request.FindProgram(L"rec.exe");
    EXPECT_EQ(Rec(), request.FoundProgram());
    // A program that lies only in the current folder is not taken.
    const std::wstring old = GetCurrentDirectoryW();
    ASSERT_TRUE(SetCurrentDirectoryW(m_env.Wide("/docs")));
    Doc("planted.exe");
    request.FindProgram(L"planted.exe");
    SetCurrentDirectoryW(old);
    EXPECT_EQ(L"planted.exe", request.FoundProgram());
    EXPECT_FALSE(request.FindAppPath(L"WinWord.exe"));
}

TEST_F(ShellExecTest, FindProgramInTheProductSystemFolder)
{
    ASSERT_TRUE(CreateFolders(m_env.Wide("/KavoSys")));
    WriteBytes(m_env.Wide("/KavoSys/MsgTool.exe"), "k");
    ShellExec request;
    request.FindProgram(L"MsgTool.exe");
    // First without the product folder, to show that no other place supplies this program.
    EXPECT_EQ(L"MsgTool.exe", request.FoundProgram());
    SetKAVO_System(m_env.Wide("/KavoSys").c_str());
    request.FindProgram(L"MsgTool.exe");
    // The folder is set outside the request and would outlast this test, so it is cleared right
    // after the search.
    SetKAVO_System(L"");
    EXPECT_EQ(m_env.Wide("/KavoSys/MsgTool.exe"), request.FoundProgram());
}

TEST_F(ShellExecTest, ParametersBecomeArgumentsOfTheOneProgram)
{
    ShellExec request;
    request.SetFile(Rec().c_str());
    // SetParam wraps this into "x" & touch evil; "y", which splits at the blanks into five
    // arguments. The & and ; arrive as plain text because no shell reads them.
    request.SetParam(L"x\" & touch evil; \"y");
    EXPECT_EQ(1, request.Execute());
    EXPECT_EQ("x\n&\ntouch\nevil;\ny\n", m_fakes.Args("rec", 10));
    ShellExec raw;
    raw.SetFile(Rec().c_str());
    raw.SetRawParams(1);
    // In raw mode the whole text, quotes and blanks included, is one argument.
    raw.SetParam(L"one \"arg\" & more");
    EXPECT_EQ(1, raw.Execute());
    // Removes the earlier record, so that the arguments read below come from a new start. The same
    // request can run twice.
    RunSh("rm -f \"$0\"", {m_fakes.Dir().Path() + "/rec.args"});
    EXPECT_EQ(1, raw.Execute());
    EXPECT_EQ("one \"arg\" & more\n", m_fakes.Args("rec", 10));
}

// S_Exec logs an English reason with its operation, ShellExec a Japanese one without it. The
// spelling "Paramaters" is part of the logged text, so these searches must match it letter for
// letter.
TEST_F(ShellExecTest, FailuresAreShownWithTheirReasons)
{
    const std::wstring missing = m_env.Wide("/docs/none.txt");
    S_Exec plain;
    plain.SetFile(missing.c_str());
    plain.SetParam(L"p");
    EXPECT_FALSE(plain.Execute());
    EXPECT_NE(std::wstring::npos, ReadLog().find(L"The specified file was not found.\tOperation=\"\"\tFile=\"" +
                                                 missing + L"\"\tParamaters=\"p\""))
        << ReadLog();
    ShellExec request;
    request.SetFile(missing.c_str());
    EXPECT_EQ(0, request.Execute());
    EXPECT_EQ(2, request.LastResult());
    EXPECT_NE(std::wstring::npos,
              ReadLog().find(L"ファイルが見つかりませんでした\tFile=\"" + missing + L"\"\tParamaters=\"\""));
    // A failing exit code of the opener is reported as a file type without an associated program.
    m_fakes.SetExit("xdg-open", 4);
    ShellExec doc;
    doc.SetFile(Doc("d.odt").c_str());
    EXPECT_EQ(0, doc.Execute());
    EXPECT_NE(std::wstring::npos, ReadLog().find(L"指定されたファイル拡張子に関連付けされたプログラムがありません"));
}

// Print sets its verb for one Execute and gives the request its verb back.
TEST_F(ShellExecTest, PrintKeepsTheRequestsVerb)
{
    ShellExec request;
    request.SetFile(Doc("p.txt").c_str());
    request.SetVerb(L"edit");
    EXPECT_EQ(1, request.Print());
    // Fails because the verb is "edit" again; 31 is the Windows code for a missing association.
    // The opener has not run for either call.
    EXPECT_EQ(0, request.Execute());
    EXPECT_EQ(31, request.LastResult());
    EXPECT_EQ("(none)", m_fakes.Args("xdg-open"));
    // With a parameter set, the same request no longer prints.
    request.SetParam(L"x");
    EXPECT_EQ(0, request.Print());
}

TEST_F(ShellExecTest, ExplorerAndBatchStarts)
{
    EXPECT_TRUE(OpenExplorer(m_env.Wide("/docs").c_str()));
    EXPECT_EQ(m_env.Sys() + "/docs\n", m_fakes.Args("xdg-open", 10));
    S_Exec request;
    EXPECT_TRUE(request.Explore(m_env.Wide("/Win").c_str()));
    EXPECT_EQ(m_env.Sys() + "/Win\n", m_fakes.Args("xdg-open", 10));

    // The first quoted piece is the program and the rest its arguments. Redirection, & and $( )
    // reach it as literal text.
    EXPECT_TRUE(RunAsBatch((L"\"" + Rec() + L"\" \"a b\" c&d >out $(e)").c_str()));
    EXPECT_EQ("a b\nc&d\n>out\n$(e)\n", m_fakes.Args("rec", 10));
    // True does not mean that a program ran: an unknown program and an empty line give it too.
    EXPECT_TRUE(RunAsBatch(L"no-such-program x"));
    EXPECT_TRUE(RunAsBatch(L""));
}

// Folders and addresses go to the opener whole; a program that a piece of
// them names never starts.
TEST_F(ShellExecTest, OpenersStartNoPlantedProgram)
{
    // Each planted script creates this file when run, so its absence proves that none started.
    const std::string marker = m_env.Sys() + "/marker";
    // A failed ASSERT in here leaves the lambda and not the test.
    const auto plant = [&](const std::string& rel) {
        WriteSysFile(m_env.Sys() + rel, "#!/bin/sh\ntouch \"" + marker + "\"\n");
        ASSERT_EQ(0, RunSh("chmod 755 \"$0\"", {m_env.Sys() + rel}));
    };
    ASSERT_TRUE(CreateFolders(m_env.Wide("/docs/a b/c")));
    // This is what "/docs/a b" would name if it were cut at its blank.
    plant("/docs/a");
    EnvOverride system("QUELT_SYSTEM_FOLDER", m_env.Sys() + "/Win");
    // These two lie in the system folder, where a program search looks, and match the last parts
    // of the addresses below.
    plant("/Win/plant");
    plant("/Win/id");
    const std::wstring link = L"https://host/KAVO/plant";
    // Each open returns true for the expected outcome, so the case that must be refused negates
    // its result.
    const struct {
        const char* what;
        std::function<bool()> open;
        std::string argument; // what the opener gets; empty: it does not run
    } cases[] = {
        {"folder with a blank", [&] { return OpenExplorer(m_env.Wide("/docs/a b/c/").c_str()); },
         m_env.Sys() + "/docs/a b/c/"},
        {"request's explore", [&] { return S_Exec().Explore(m_env.Wide("/docs/a b").c_str()); },
         m_env.Sys() + "/docs/a b"},
        {"explore of a program",
         [&] { return !S_Exec().Explore(m_env.Wide("/docs/a").c_str()); }, ""},
        {"address as the file",
         [&] {
             S_Exec open;
             open.SetVerb(L"open");
             open.SetFile(link.c_str());
             return open.Execute();
         },
         "https://host/KAVO/plant"},
        {"address ending in a system program",
         [&] {
             S_Exec open;
             open.SetFile(L"https://host/u/id");
             return open.Execute();
         },
         "https://host/u/id"},
    };
    for (const auto& c : cases) {
        // Clears the previous case's record, which would otherwise pass for this one's.
        RunSh("rm -f \"$0\"", {m_fakes.Dir().Path() + "/xdg-open.args"});
        EXPECT_TRUE(c.open()) << c.what;
        // The opener's record has one line per argument, so a folder split at its blank would show
        // as two lines and fail.
        EXPECT_EQ(c.argument.empty() ? "(none)" : c.argument + "\n", m_fakes.Args("xdg-open", c.argument.empty() ? 0 : 10))
            << c.what;
        EXPECT_FALSE(SysFileExists(marker)) << c.what;
    }
}

// Without a GUI application the copy fails and beeps with MB_OK. The player is reset before the
// last check because it is shared by the process.
TEST_F(ShellExecTest, NoClipboardWithoutTheApplication)
{
    SetBeepPlayer(RecordBeep);
    g_beeped = 0xFFFF;
    EXPECT_FALSE(CopyTextToClipboard(L"text"));
    SetBeepPlayer(nullptr);
    EXPECT_EQ(MB_OK, g_beeped);
}

// Without a main window the text goes to the log, and Show still returns 1. An empty text logs a
// notice in its place, and a line break is logged as a tab.
TEST_F(ShellExecTest, LessMsgBoxWithoutMainWindowLogs)
{
    LessMsgBox box(L"");
    EXPECT_EQ(0, box.SetText(L""));
    EXPECT_EQ(1, box.Show(L""));
    EXPECT_NE(std::wstring::npos, ReadLog().find(L"LessMsgBox\tMessage is Empty"));
    EXPECT_EQ(1, ShowLessMsgBox(L"some\nlines"));
    EXPECT_NE(std::wstring::npos, ReadLog().find(L"some\tlines"));
}

TEST(MsgBoxProgram, TakesItsTextFileAndShowsItUntilClosed)
{
    ScratchFolder temp;
    // Points temporary files into the scratch folder, which both this process and the started
    // program then use.
    EnvOverride tmpdir("TMPDIR", temp.Path());
    const std::wstring file = WritePrivateTempFile(L"msgbox-", "line 1\r\nline 2");
    ASSERT_FALSE(file.empty());
    ChildProcess box;
    ASSERT_TRUE(box.Start(FromSysPath(QUELT_TEST_BIN_DIR "/MsgBox"), {Utf8ToWide(ToSysPath(file))},
                          {L"QT_QPA_PLATFORM=offscreen"}));
    // Read and removed while the box stays up.
    for (int i = 0; i < 100 && SysFileExists(ToSysPath(file)); ++i)
        RunSh("sleep 0.05");
    // The loop above polls up to 100 times with 0.05 seconds between, about five seconds in all,
    // because the box removes the file in its own time.
    EXPECT_FALSE(SysFileExists(ToSysPath(file)));
    // False means the process was still running when the wait ended.
    EXPECT_FALSE(box.Wait(1000));
    box.Terminate(2000);

    // Any other file it shows but leaves alone.
    const std::string other = temp.Path() + "/msgbox-notes.txt";
    // The name has the msgbox- prefix but the file lies outside a private quelt- folder, so the
    // prefix alone must not get it deleted.
    WriteSysFile(other, "notes");
    ChildProcess viewer;
    ASSERT_TRUE(viewer.Start(FromSysPath(QUELT_TEST_BIN_DIR "/MsgBox"), {Utf8ToWide(other)},
                             {L"QT_QPA_PLATFORM=offscreen"}));
    EXPECT_FALSE(viewer.Wait(1500));
    viewer.Terminate(2000);
    EXPECT_EQ("notes", ReadSysFile(other));
}

// The same prefix twice must give two files, and an empty text still makes one. Each path starts
// with quelt- below TMPDIR.
TEST(PrivateTempFile, NewFileOfTheUserOnly)
{
    ScratchFolder temp;
    EnvOverride tmpdir("TMPDIR", temp.Path());
    const std::wstring a = WritePrivateTempFile(L"msgbox-", "text");
    const std::wstring b = WritePrivateTempFile(L"msgbox-", "");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ("text", ReadSysFile(ToSysPath(a)));
    EXPECT_EQ("", ReadSysFile(ToSysPath(b)));
    for (const std::wstring& f : {a, b}) {
        struct stat st {};
        // lstat does not follow links, so the checks below hold for the entry itself and not for a
        // link's target.
        ASSERT_EQ(0, lstat(ToSysPath(f).c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(0u, ToSysPath(f).find(temp.Path() + "/quelt-"));
    }
}
