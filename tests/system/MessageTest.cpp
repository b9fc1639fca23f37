/*
 * Checks the progress displays: the counters Message and MessageBase with MessageMFC, the block
 * counter MessageSteps, alerts, and the message pump. Drawing needs a registered sink and a main
 * window on the calling thread, which Attach provides; without them the counters count silently.
 * FakeSink records what would be drawn, and the tests compare its texts, bars and call counts.
 * Time comes from g_tick, which stands still until a test moves it, so whether a draw is due is
 * decided by the test and not by the machine's speed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

#include <omp.h>

#include "platform/MessageBox.h"
#include "platform/SysTime.h"
#include "platform/Wnd.h"
#include "system/Message.h"
#include "system/MessageSteps.h"
#include "tests/common/FakeProgressSink.h"

namespace {

// Atomic because the workers of the parallel test move it while others read it. It is not set back
// between tests; it runs on through the whole program.
std::atomic<DWORD> g_tick{100000};
DWORD FakeTick()
{
    return g_tick.load();
}

// A main window on this thread, the sink registered and the clock injected.
class ProgressTest : public testing::Test {
protected:
    void Attach(FakeSink& sink)
    {
        // Both calls are needed before anything is drawn; the headless test makes the first one
        // alone.
        SetProgressSink(&sink);
        SetThreadMainWnd(&m_window);
    }
    void SetUp() override
    {
        SetTickSource(FakeTick);
        // Moves past any draw made at the tick where the previous test stopped, so that a new test
        // does not begin inside its interval.
        Later();
    }
    void TearDown() override
    {
        SetThreadMainWnd(nullptr);
        SetProgressSink(nullptr);
        SetTickSource(nullptr);
    }
    // Moves the clock past every draw interval.
    static void Later() { g_tick += 1000; }

private:
    CWnd m_window; // no window behind it
};

TEST_F(ProgressTest, HeadlessCountsWithoutDrawing)
{
    FakeSink sink(true);
    SetProgressSink(&sink); // registered, but this thread has no main window
    Message m(L"work");
    EXPECT_EQ(m.SetRange(10), 0);
    // Step returns 0 when nothing is shown, yet the position moves on, so a calculation without a
    // window still has a correct count and ratio.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.Step(), 0);
    EXPECT_EQ(m.GetPos(), 3);
    EXPECT_DOUBLE_EQ(m.GetRatio(), 0.3);
    EXPECT_EQ(m.SetPos(5), 0);

    MessageMFC mfc(L"work", 20);
    mfc.SetPos(5);
    EXPECT_EQ(mfc.GetPos(), 5u);
    EXPECT_FALSE(mfc.ShowInTitle());
    EXPECT_EQ(PeekMessageOnce(), 1);
    EXPECT_TRUE(PumpMessages());
    // None of the three counts can be negative, so a sum of 0 means that there was no text, no
    // peek and no bar.
    EXPECT_EQ(sink.textWrites + sink.peeks + int(sink.fills.size()), 0);
}

TEST_F(ProgressTest, MessagePercentagesAndWrap)
{
    FakeSink sink(true);
    Attach(sink);
    Message m(L"text");
    m.SetRange(10);
    // The percentage counts the step now under way: at position 4 of 10 it is (4 + 1) / 10 = 50 %,
    // and at 9 it is 100 %.
    EXPECT_EQ(m.SetPos(4), 1);
    EXPECT_EQ(m.GetPercent(), 50);
    EXPECT_EQ(m.SetPos(9), 1);
    EXPECT_EQ(m.GetPercent(), 100);
    Later();
    // Going back to 5 neither lowers the percentage nor draws, even though the clock has moved far
    // enough for a draw.
    const int writes = sink.textWrites;
    EXPECT_EQ(m.SetPos(5), 0);
    EXPECT_EQ(m.GetPercent(), 100);
    EXPECT_EQ(sink.textWrites, writes);
    for (int i = 0; i < 10; ++i)
        m.Step();
    EXPECT_EQ(m.GetPos(), 10);
    Later();
    EXPECT_EQ(m.Step(), 1); // at the total: wraps to 0, then 10 %
    EXPECT_EQ(m.GetPos(), 0);
    EXPECT_EQ(m.GetPercent(), 10);
    // A total of 0 is refused and the old one stays in force.
    EXPECT_EQ(m.SetTotal(0), 0);
    EXPECT_EQ(m.GetTotal(), 10);
}

TEST_F(ProgressTest, StepByStopsAtTheTotalAndWrapsFromIt)
{
    FakeSink sink(true);
    Attach(sink);
    Message m(L"blocks");
    m.SetRange(10);
    // {count, position after, percentage after}: the position stops at the
    // total and wraps from it as Step does; no count is no step.
    const struct {
        // Traced from 0 with total 10: 4 gives (4 + 1) / 10 = 50 %; 0 and -3 change nothing; 5
        // more reach 9; another 5 would reach 14 and stop at 10. From the total the next call goes
        // to 0 whatever its count, so 3 gives position 0 and 10 %.
        int count, pos, percent;
    } steps[] = {{4, 4, 50}, {0, 4, 50}, {-3, 4, 50}, {5, 9, 100}, {5, 10, 100}, {3, 0, 10}, {1, 1, 20}};
    for (const auto& s : steps) {
        Later();
        m.StepBy(s.count);
        EXPECT_EQ(m.GetPos(), s.pos) << s.count;
        EXPECT_EQ(m.GetPercent(), s.percent) << s.count;
    }
    EXPECT_EQ(m.Label(), L"blocks  (1/10)  ");
}

// Steps counted a block at a time end where a Step per element ends while
// they stay within the total, and reach the message only a block at a time.
TEST(MessageStepsTest, BlocksEndWhereAStepPerElementEnds)
{
    constexpr int block = MessageSteps::kBlock;
    const struct {
        // The step counts lie at and around one block, where a slip by one would show. None
        // exceeds its total, since the two ways of counting need to agree only up to there.
        int total, steps;
    } cases[] = {{10, 0}, {1, 1}, {block, block - 1}, {block, block}, {block + 1, block + 1}, {10000, 8193},
                 {10000, 10000}, {3 * block, 2 * block}};
    for (const auto& c : cases) {
        Message each(L"each"), blocked(L"blocked");
        each.SetRange(c.total);
        blocked.SetRange(c.total);
        MessageSteps steps(blocked);
        for (int i = 0; i < c.steps; ++i) {
            each.Step();
            steps.Step();
            // Integer division cuts down to whole blocks: the message stays at 0 until step number
            // block arrives, then holds that value until the next block is full.
            EXPECT_EQ(blocked.GetPos(), (i + 1) / block * block) << c.total << " " << c.steps << " at " << i;
        }
        // Sends the steps of the unfinished block. With block + 1 steps the message stands at
        // block before this call and at block + 1 after it; a loop that ends normally has to make
        // the call, as the destructor does not.
        steps.Flush();
        EXPECT_EQ(blocked.GetPos(), each.GetPos()) << c.total << " " << c.steps;
    }
    // A loop left early (a cancel thrown from the display) sends nothing
    // more from the destructor.
    Message left(L"left");
    left.SetRange(100);
    {
        MessageSteps steps(left);
        for (int i = 0; i < 7; ++i)
            steps.Step();
    }
    EXPECT_EQ(left.GetPos(), 0);
}

TEST_F(ProgressTest, MessageStatusBarDrawing)
{
    FakeSink sink(true);
    Attach(sink);
    Message m(L"text");
    m.SetRange(10, 0x00FF00);
    for (int i = 0; i < 3; ++i)
        m.Step();
    EXPECT_EQ(m.Label(), L"text  (3/10)  ");
    Later();
    sink.fills.clear();
    m.SetPos(4);
    EXPECT_EQ(sink.statusText, L"text  (3/10)  ");
    // The bar fills the right half of item 0 (shrunk) up to 50 %.
    ASSERT_EQ(sink.fills.size(), 1u);
    // The right half of the item runs from 100 to 199, and half of that, for (4 + 1) / 10, ends at
    // 149. The status text still reads 3/10 at this moment.
    EXPECT_EQ(sink.fills[0].rect, CRect(100, 0, 149, 19));
    EXPECT_EQ(sink.fills[0].color, 0x00FF00u);
    EXPECT_GT(sink.peeks, 0);
    m.Clear();
    EXPECT_EQ(sink.statusText, L"");
    EXPECT_EQ(sink.invalidates, 1);
}

TEST_F(ProgressTest, MessageDrawsAreThrottled)
{
    FakeSink sink(true);
    Attach(sink);
    Message m(L"t");
    m.SetRange(1000);
    const int before = sink.textWrites;
    m.SetPos(1);
    m.SetPos(2);
    // The interval is 100 ticks: at 99 the new position is counted but not drawn, and with one
    // tick more the next one is.
    g_tick += 99;
    m.SetPos(3);
    EXPECT_EQ(sink.textWrites, before);
    g_tick += 1;
    m.SetPos(4);
    EXPECT_GT(sink.textWrites, before);
}

TEST_F(ProgressTest, MessageTitleMode)
{
    FakeSink sink(false);
    Attach(sink);
    {
        Message m(L"job");
        m.SetRange(20);
        Later();
        m.SetPos(6); // 35 %
        // In the title there is one square for each 5 %: (6 + 1) / 20 is 35 %, hence 7 squares.
        EXPECT_EQ(sink.title, L"Main   job  " + std::wstring(7, L'\x25A0'));
        Later();
        m.SetPos(7); // 40 %
        EXPECT_EQ(sink.title, L"Main   job  " + std::wstring(8, L'\x25A0'));
        Later();
        m.SetPos(8); // 45 %... then 42 % is no multiple of 5
        m.SetRange(100);
        Later();
        m.SetPos(41);
        EXPECT_EQ(sink.title, L"Main   job  " + std::wstring(9, L'\x25A0'));
    }
    // The message has gone out of scope, and its destructor has put the plain title back.
    EXPECT_EQ(sink.title, L"Main");
}

TEST_F(ProgressTest, AlertAndNotice)
{
    FakeSink sink(true);
    Attach(sink);
    EXPECT_EQ(MessageAlert(L"Stop", 0), 1);
    EXPECT_EQ(sink.labels, std::vector<std::wstring>{L"Stop  "});
    // A COLORREF is laid out as 0x00BBGGRR, so 0x0000FF is red. Alert and Notice use the same
    // white and red with the roles exchanged.
    EXPECT_EQ(sink.labelColors, (std::pair<COLORREF, COLORREF>{0xFFFFFF, 0x0000FF}));
    EXPECT_EQ(sink.beeps, std::vector<UINT>{MB_ICONQUESTION});
    EXPECT_EQ(sink.statusText, L""); // cleared when the temporary ended
    Message m;
    m.Notice(L"Note", 0);
    EXPECT_EQ(sink.labelColors, (std::pair<COLORREF, COLORREF>{0x0000FF, 0xFFFFFF}));
    EXPECT_EQ(sink.beeps.back(), MB_ICONASTERISK);
}

TEST_F(ProgressTest, PumpStopsAtQuit)
{
    FakeSink sink(true);
    Attach(sink);
    // The fake queue's 2 stands for quit. The pump takes the two messages before it and the quit
    // itself, answers false, and leaves the last message alone.
    sink.queue = {1, 1, 2, 1};
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(sink.queue.size(), 1u);
    // One call handles at most 1000 messages, so a queue that keeps filling cannot hold the
    // caller; the one left over waits for the next call.
    sink.queue.assign(1001, 1);
    EXPECT_TRUE(PumpMessages());
    EXPECT_EQ(sink.queue.size(), 1u);
}

TEST_F(ProgressTest, NestedCountersAddUp)
{
    {
        // A total as small as 9 makes the counter stay out of the overall sum: its total reads 0
        // and its text is empty. The same value is refused later as a new total for outer, which
        // keeps its 20.
        MessageBase small(L"small", 9);
        EXPECT_EQ(small.GetTotal(), 0u);
        EXPECT_EQ(small.GetOverallCountText(), L"");
        MessageBase outer(L"outer", 20);
        MessageMFC inner(L"inner", 30);
        EXPECT_EQ(inner.GetOverallCountText(), L"( 0 / 50 )");
        EXPECT_FALSE(outer.SetTotal(9));
        EXPECT_EQ(outer.GetTotal(), 20u);
        EXPECT_TRUE(outer.SetTotal(12));
        // 12 of outer and 30 of inner; small adds nothing.
        EXPECT_EQ(MessageBase::OverallTotal(), 42u);
        inner.Step();
        inner.Step();
        outer.Step();
        EXPECT_EQ(inner.GetCountText(), L"( 2 / 30 )");
        EXPECT_EQ(MessageBase::OverallPos(), 3u);
        EXPECT_FALSE(inner.SetPos(31));
        inner.SetPos(15);
        EXPECT_DOUBLE_EQ(inner.GetRatio(), 0.5);
        // The ratio is 15 / 30, and 25 * 0.5 = 12.5 is cut to 12.
        EXPECT_EQ(inner.ScalePos(25), 12);
        EXPECT_EQ(MessageBase::OverallPos(), 15u);
    }
    // The sums are shared by the whole program, so every counter must take its part out when it
    // ends, or later displays would start with leftovers.
    EXPECT_EQ(MessageBase::LiveCounters(), 0);
    EXPECT_EQ(MessageBase::OverallTotal(), 0u);
    EXPECT_EQ(MessageBase::OverallPos(), 0u);
}

TEST_F(ProgressTest, MessageMFCTitleBar)
{
    FakeSink sink(false);
    Attach(sink);
    {
        MessageMFC m(L"job", 20);
        for (int i = 0; i < 10; ++i)
            m.Step();
        EXPECT_TRUE(m.ShowInTitle());
        // The title bar has 25 places: 10 of 20 would fill 12.5, which is cut to 12 stars, leaving
        // 13 dots.
        EXPECT_EQ(sink.title, L"Main    job  ( 10 / 20 )  " + std::wstring(12, L'*') + std::wstring(13, L'.') + L"  ");
    }
    EXPECT_EQ(sink.title, L"Main");
}

TEST_F(ProgressTest, MessageMFCDrawsWhenThePercentageChanges)
{
    FakeSink sink(true);
    Attach(sink);
    MessageMFC m(L"job", 1000);
    int draws = 0;
    for (int i = 0; i < 1000; ++i) {
        // With the clock past the interval at each step, time never holds a draw back. What
        // remains is the change of percentage, once in 10 steps, so 1000 steps give 100 draws.
        Later();
        const int before = sink.textWrites;
        m.Step();
        draws += sink.textWrites > before;
    }
    EXPECT_EQ(draws, 100);
    EXPECT_EQ(sink.statusText, L"job  ( 1000 / 1000 )  ");
    // The overall bar: right half of item 0 (shrunk), 3 down and 4 up.
    ASSERT_FALSE(sink.fills.empty());
    EXPECT_EQ(sink.fills.back().rect, CRect(100, 3, 199, 15));
    EXPECT_EQ(sink.fills.back().color, 0x008000u);
}

TEST_F(ProgressTest, ParallelStepsAreNotLost)
{
    FakeSink sink(true);
    Attach(sink); // the team's first thread is this user-interface thread
    constexpr int kWorkers = 8;
    constexpr int kSteps = 1000000;
    Message m(L"m");
    m.SetRange(kWorkers * kSteps);
    MessageMFC mfc(L"mfc", kWorkers * kSteps);
#pragma omp parallel for num_threads(kWorkers) schedule(static)
    for (int w = 0; w < kWorkers; ++w) {
        for (int i = 0; i < kSteps; ++i) {
            // Moves the clock now and then from every worker, so that draws fall due while the
            // others are counting.
            if (i % 4096 == 0)
                g_tick += 50;
            m.Step();
            mfc.Step();
        }
    }
    EXPECT_EQ(m.GetPos(), kWorkers * kSteps);
    EXPECT_EQ(mfc.GetPos(), UINT(kWorkers * kSteps));
    // The overall position equals the steps of mfc alone; Message does not take part in that sum.
    EXPECT_EQ(MessageBase::OverallPos(), UINT(kWorkers * kSteps));
    EXPECT_GT(sink.textWrites, 0);
    // Workers without a main window may count but must not touch the sink; drawing stays with the
    // thread that called Attach.
    EXPECT_EQ(sink.foreignCalls.load(), 0);
}

} // namespace
