#include "meshio/ReadThreads.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include "system/TextFiles.h"
#include "tests/common/Scratch.h"

namespace {

// The other tests of this program read their small files on several threads
// as before, so that the threaded road stays tested against the others.
class ThreadedRoad : public testing::Environment {
public:
    void SetUp() override { SetThreadsFromBytes(0); }
};
testing::Environment* const g_threadedRoad = testing::AddGlobalTestEnvironment(new ThreadedRoad);

// Runs the body with this thread's OpenMP count at 4 and the program's own
// size for threads, then restores both.
template <typename F> void WithFourThreads(F body)
{
    const int before = omp_get_max_threads();
    const uint64_t from = ThreadsFromBytes();
    omp_set_num_threads(4);
    SetThreadsFromBytes(kThreadsFromBytes);
    body();
    SetThreadsFromBytes(from);
    omp_set_num_threads(before);
}

} // namespace

TEST(FileReadThreads, SmallOrMissingFileReadsOnOneThreadAndTheCountComesBack)
{
    WithFourThreads([] {
        const ScratchFolder folder;
        const std::wstring small = folder.WidePath("/small.stl");
        ASSERT_TRUE(WriteFileBytes(small, ByteVec(1000, 'a')));
        for (const wchar_t* path : {small.c_str(), L"/no/such/file.stl", static_cast<const wchar_t*>(nullptr)}) {
            {
                const FileReadThreads threads(path);
                EXPECT_TRUE(threads.OneThread());
                EXPECT_EQ(omp_get_max_threads(), 1);
                int team = 0;
#pragma omp parallel
#pragma omp single
                team = omp_get_num_threads();
                EXPECT_EQ(team, 1);
            }
            EXPECT_EQ(omp_get_max_threads(), 4);
        }
    });
}

TEST(FileReadThreads, LargeFileKeepsTheThreads)
{
    WithFourThreads([] {
        const ScratchFolder folder;
        const std::wstring large = folder.WidePath("/large.stl");
        ASSERT_TRUE(WriteFileBytes(large, ByteVec(1, 'a')));
        // A sparse file of the size threads start from.
        ASSERT_EQ(truncate((folder.Path() + "/large.stl").c_str(), off_t(kThreadsFromBytes)), 0);
        const FileReadThreads threads(large.c_str());
        EXPECT_FALSE(threads.OneThread());
        EXPECT_EQ(omp_get_max_threads(), 4);
    });
}
