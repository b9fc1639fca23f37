// The progress display's sink of the main window: events run at a draw only
// while a work runs, and a cancel asked for stops the work once, never from
// inside a parallel loop, where an exception would end the program.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/WorkProgress.h"
#include "platform/GuiApp.h"
#include "tests/common/Widgets.h"
#include "tests/system/GuiFixture.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

class WorkProgressTest : public GuiTest {};

TEST_F(WorkProgressTest, EventsRunOnlyWhileAWorkRuns)
{
    WindowProgressSink sink;
    int ran = 0;
    QTimer::singleShot(0, [&] { ++ran; });
    sink.PeekQueue();
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(sink.RequestCancel()) << "no work to cancel";
    sink.BeginWork(false);
    EXPECT_FALSE(sink.RequestCancel()) << "the work cannot be cancelled";
    sink.PeekQueue();
    EXPECT_EQ(ran, 1);
    sink.EndWork();
    EXPECT_FALSE(sink.Working());
}

TEST_F(WorkProgressTest, CancelStopsTheWorkOnceAndNotInsideAParallelLoop)
{
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        WindowProgressSink sink;
        sink.BeginWork(true);
        ASSERT_TRUE(sink.RequestCancel());
        bool thrownInside = false;
#pragma omp parallel num_threads(threads)
        {
#pragma omp master
            {
                try {
                    sink.PeekQueue();
                } catch (const WorkCancelled&) {
                    thrownInside = true;
                }
            }
        }
        EXPECT_FALSE(thrownInside);
        EXPECT_THROW(sink.PeekQueue(), WorkCancelled);
        EXPECT_NO_THROW(sink.PeekQueue()) << "thrown twice";
        // Once the work has begun to change what it cannot take back.
        ASSERT_TRUE(sink.RequestCancel());
        sink.ForbidCancel();
        EXPECT_NO_THROW(sink.PeekQueue());
        EXPECT_FALSE(sink.RequestCancel());
        sink.EndWork();
    }
}

} // namespace
