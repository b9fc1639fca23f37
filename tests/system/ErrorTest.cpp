#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/LastError.h"
#include "platform/MessageBox.h"
#include "platform/SpecialFolders.h"
#include "platform/Wnd.h"
#include "system/Abort.h"
#include "system/Error.h"
#include "system/Files.h"
#include "tests/system/SettingsFixture.h"

namespace {

constexpr const char* kCrashVar = "QUELT_ABORT_CRASH";

class ErrorTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ResetErrorCheckCount();
        SetLastError(0);
    }
    void TearDown() override
    {
        ResetErrorCheckCount();
        SettingsFixture::TearDown();
    }
    // The application profile's and the product profile's "Abort" values.
    int AppAbort(const wchar_t* key) { return m_reg.GetInt(HKEY_CURRENT_USER, AppKey(L"Abort").c_str(), key, -1); }
    int ProductAbort(const wchar_t* key)
    {
        return m_reg.GetInt(HKEY_CURRENT_USER, L"Software\\GorvaIT\\KAVO\\KAVO\\Abort", key, -1);
    }
};

// Answers every box with a fixed button and counts the boxes.
class FixedAnswer : public MessageBoxPresenter {
public:
    explicit FixedAnswer(int answer) : m_answer(answer) {}
    int Show(CWnd*, const std::wstring&, UINT type, UINT) override
    {
        m_types.push_back(type);
        return m_answer;
    }
    std::vector<UINT> m_types;

private:
    int m_answer;
};

// Shows boxes through a presenter for one scope.
class ShownBoxes {
public:
    explicit ShownBoxes(FixedAnswer& presenter)
    {
        SetMessageBoxPresenter(&presenter);
        SetThreadMainWnd(&m_window);
    }
    ~ShownBoxes()
    {
        SetThreadMainWnd(nullptr);
        SetMessageBoxPresenter(nullptr);
    }

private:
    CWnd m_window; // no window behind it
};

size_t Count(const std::wstring& text, const std::wstring& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(ErrorCollector, AddEndsEachTextWithOneLf)
{
    Error error;
    EXPECT_TRUE(error.IsEmpty());
    error.Add(L"abc");
    error.Add(L"def\n");
    error.Add(L"");
    EXPECT_EQ(L"abc\ndef\n\n", error.GetText().Std());
    error.Clear();
    EXPECT_TRUE(error.IsEmpty());
}

TEST_F(ErrorTest, CheckCollectsTheLastWindowsErrorAndResetsIt)
{
    Error error;
    SetLastError(2);
    EXPECT_EQ(0, error.Check(L"OpenFile"));
    EXPECT_EQ(0u, GetLastError());
    const std::wstring text = FormatSystemMessage(2);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(L"WinError(00000002) OpenFile " + text, error.GetText().Std());
    // No Windows error and no rendering context: nothing more.
    EXPECT_EQ(1, error.Check(L"Draw"));
    SetLastError(0xDEAD);
    EXPECT_EQ(0, error.Check(L"X"));
    EXPECT_EQ(L"WinError(00000002) OpenFile " + text + L"WinError(0000dead) X \n", error.GetText().Std());
}

TEST_F(ErrorTest, HiddenErrorsGoToTheLogAndShownOnesIntoABox)
{
    {
        Error hidden;
        hidden.Add(L"first failure");
        EXPECT_EQ(1, hidden.Show());
        EXPECT_TRUE(hidden.IsEmpty());
    }
    std::wstring log = ReadLog();
    EXPECT_EQ(1u, Count(log, L"first failure"));
    EXPECT_EQ(0u, Count(log, L"[OK]"));

    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Error").c_str(), L"ShowMessageBox", 1);
    {
        Error shown;
        SetLastError(0);
        EXPECT_EQ(1, shown.Check(L"read"));
        EXPECT_EQ(1, shown.GetShowFlag());
        shown.Add(L"second failure");
    } // shown when destroyed
    log = ReadLog();
    EXPECT_EQ(1u, Count(log, L"[OK]"));
    EXPECT_EQ(1u, Count(log, L"second failure"));

    Error autoShow(1);
    autoShow.Add(L"third failure");
    EXPECT_TRUE(autoShow.IsEmpty());
    EXPECT_EQ(1u, Count(ReadLog(), L"third failure"));
}

// A guarded call that brings its process down: only as the child of
// CrashedFunctionIsDisabledHeadless.
TEST(AbortChild, CrashInsideTheGuard)
{
    if (!std::getenv(kCrashVar))
        return;
    SetAppContext(QueltAppContext());
    Abort guard(L"GLDriver", 0);
    guard.SetNote(__FILE__);
    if (guard.CanRun())
        std::_Exit(0);
}

TEST_F(ErrorTest, CrashedFunctionIsDisabledHeadless)
{
    ASSERT_TRUE(RunChildTest(L"AbortChild.CrashInsideTheGuard", L"QUELT_ABORT_CRASH=1"));
    EXPECT_EQ(1, ProductAbort(L"GLDriver"));

    {
        Abort guard(L"GLDriver", 0);
        EXPECT_TRUE(guard.LastRunFailed());
        EXPECT_FALSE(guard.CanRun()); // default Yes: disable it
        EXPECT_EQ(1, ProductAbort(L"GLDriver"));
    }
    EXPECT_EQ(0, ProductAbort(L"GLDriver"));
    EXPECT_EQ(1, AppAbort(L"GLDriver_IgnoreFunction"));
    EXPECT_EQ(1u, Count(ReadLog(), L"[Yes]"));

    {
        Abort guard(L"GLDriver", 0);
        EXPECT_TRUE(guard.IsClean());
        EXPECT_FALSE(guard.CanRun()); // default No: keep it disabled
    }
    const std::wstring log = ReadLog();
    EXPECT_EQ(1u, Count(log, L"[No]"));
    EXPECT_EQ(1u, Count(log, L"Button2  [No]"));
    EXPECT_EQ(1u, Count(log, L"GLDriver\t\tこの機能は，無効に設定されています．\t\t機能を使用できる様に切替えますか？"));
    EXPECT_EQ(1, AppAbort(L"GLDriver_IgnoreFunction"));
}

TEST_F(ErrorTest, AnswersOfTheUserDecide)
{
    // A crash last time, answered No: the call runs, the switch stays.
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Abort").c_str(), L"Render", 1);
    {
        FixedAnswer no(IDNO);
        ShownBoxes boxes(no);
        Abort guard(L"Render", 1);
        EXPECT_TRUE(guard.CanRun());
        EXPECT_EQ(std::vector<UINT>{MB_YESNO}, no.m_types);
        EXPECT_EQ(-1, AppAbort(L"Render_IgnoreFunction"));
    }
    EXPECT_EQ(0, AppAbort(L"Render"));

    // Disabled, answered Yes: enabled again and run.
    m_reg.SetInt(HKEY_CURRENT_USER, AppKey(L"Abort").c_str(), L"Render_IgnoreFunction", 1);
    ResetProfileCache();
    FixedAnswer yes(IDYES);
    ShownBoxes boxes(yes);
    Abort guard(L"Render", 1);
    EXPECT_TRUE(guard.CanRun());
    EXPECT_EQ(std::vector<UINT>{MB_YESNO | MB_DEFBUTTON2}, yes.m_types);
    EXPECT_EQ(0, AppAbort(L"Render_IgnoreFunction"));
    EXPECT_EQ(1, AppAbort(L"Render"));
}

// Runs of one function side by side (worker threads making pictures): the
// marker the first run set is not the crash of a last run, and it is cleared
// when the last run ends.
TEST_F(ErrorTest, RunsSideBySideAreNotTakenForACrash)
{
    {
        Abort first(L"Render", 1);
        EXPECT_TRUE(first.IsClean());
        {
            Abort second(L"Render", 1);
            EXPECT_TRUE(second.IsClean());
            EXPECT_TRUE(second.CanRun());
        }
        EXPECT_EQ(1, AppAbort(L"Render")); // the first run is still going
    }
    EXPECT_EQ(0, AppAbort(L"Render"));
    EXPECT_EQ(-1, AppAbort(L"Render_IgnoreFunction"));

    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&refused] {
            for (int k = 0; k < 20; ++k) {
                Abort guard(L"Render", 1);
                refused += guard.CanRun() ? 0 : 1;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(0, refused.load());
    EXPECT_EQ(0, AppAbort(L"Render"));
    EXPECT_EQ(-1, AppAbort(L"Render_IgnoreFunction"));
    EXPECT_EQ(0u, Count(ReadLog(), L"前回異常終了"));
}

// Leaves a text in the process-wide collector: only as the child of
// PendingTextIsLoggedAtExit.
TEST(ErrorChild, LeaveTextPending)
{
    if (!std::getenv("QUELT_ERROR_EXIT"))
        return;
    SetAppContext(QueltAppContext());
    TheError().Add(L"left at exit");
    // The log's own state is made after the collector's.
    LogMessage(L"logged before exit");
}

TEST_F(ErrorTest, PendingTextIsLoggedAtExit)
{
    ASSERT_TRUE(RunChildTest(L"ErrorChild.LeaveTextPending", L"QUELT_ERROR_EXIT=1"));
    // The child's log file is named by its own clock.
    std::wstring logs;
    for (const std::wstring& file : ListFilesMatch(m_env.Wide("/docs/Temp/Temp/DbgDump/WC"), L"*.txt"))
        logs += Utf16ToWide(ReadBytes(file), ByteOrder::LittleEndian);
    EXPECT_EQ(1u, Count(logs, L"left at exit"));
}
