// The folder getters in parallel loops while the main thread sets folders:
// every value handed out is one that was stored, with its separator.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "system/EnvKAVO.h"

TEST(EnvKAVO, GettersInParallelLoopsWhileFoldersAreSet)
{
    SetKAVO_List(L"\\a");
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread readers([&] {
#pragma omp parallel for num_threads(4) schedule(static)
        for (int i = 0; i < 4000; ++i) {
            const CString v = i % 3 ? GetKAVO_List() : GetUser_Data();
            if (v != L"\\a\\" && v != L"\\b\\" && v != L".\\")
                ++bad;
        }
        done = true;
    });
    for (int i = 0; !done; ++i)
        SetKAVO_List(i % 2 ? L"\\a" : L"\\b");
    readers.join();
    EXPECT_EQ(0, bad.load());
    SetKAVO_List(L"");
}
