// The reason of a failed read: kept by the innermost scope of the thread,
// the first one heard, and its text.
#include <gtest/gtest.h>

#include <thread>

#include "system/ReadFailure.h"

namespace {

TEST(ReadFailure, InnermostScopeKeepsTheFirstReason)
{
    ReportReadFailure(L"OBJ", L"nobody hears this");
    ReadFailureScope outer;
    EXPECT_TRUE(ReadFailureWanted());
    {
        ReadFailureScope inner;
        ReportReadFailure(L"PLY", L"first", LineAt(12));
        EXPECT_FALSE(ReadFailureWanted());
        ReportReadFailure(L"STL", L"second", ByteAt(84));
        EXPECT_EQ(inner.Failure().Text(), L"PLY: first（12 行目）");
    }
    EXPECT_TRUE(outer.Failure().IsEmpty());
    // An empty reason is none.
    ReportReadFailure(L"DXF", L"");
    EXPECT_TRUE(outer.Failure().IsEmpty());
    // Another thread's reports do not reach this thread's scope.
    std::thread([] { ReportReadFailure(L"AMF", L"elsewhere"); }).join();
    EXPECT_TRUE(outer.Failure().IsEmpty());
    ReportReadFailure(L"3MF", L"no model", ElementAt(L"model"));
    EXPECT_EQ(outer.Failure().Text(), L"3MF: no model（要素 <model>）");
}

TEST(ReadFailure, TextOfEachShape)
{
    const struct {
        ReadFailure failure;
        const wchar_t* text;
    } cases[] = {
        {{}, L""},
        {{L"X3D", L"", L"anywhere"}, L""},
        {{L"", L"what alone", L""}, L"what alone"},
        {{L"OBJ", L"what", L""}, L"OBJ: what"},
        {{L"OBJ", L"what", L"where"}, L"OBJ: what（where）"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.failure.Text(), c.text);
}

} // namespace
