#include "meshio/ReadThreads.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "meshio/STL.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/meshio/MeshTestUtil.h"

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

// A small ASCII STL is read on one thread, its pieces in turn through one
// buffer, a large one piece by piece on several: both give the same model,
// over several pieces, with LF and with CR LF lines.
TEST(FileReadThreads, SmallAsciiStlReadInTurnGivesThePiecesModel)
{
    for (const char* end : {"\n", "\r\n"}) {
        SCOPED_TRACE(std::string(end) == "\n" ? "LF" : "CR LF");
        std::string text = "solid s" + std::string(end);
        char line[160];
        for (int f = 0; text.size() < (size_t(5) << 19); ++f) {
            std::snprintf(line, sizeof line, "facet normal 0 %d -1%s outer loop%s", f % 3, end, end);
            text += line;
            for (int c = 0; c < 3; ++c) {
                std::snprintf(line, sizeof line, "  vertex %.6g %d %.3f%s", f * 0.37 + c, (f + c) % 50, -0.125 * c, end);
                text += line;
            }
            text += "endloop" + std::string(end) + "endfacet" + std::string(end);
        }
        text += "endsolid s" + std::string(end);
        const ScratchFolder folder;
        const std::wstring path = folder.WidePath("/gear.stl");
        ASSERT_TRUE(WriteFileBytes(path, ByteVec(text.begin(), text.end())));
        const GonsA pieces = STL_ReadGonsA(path.c_str(), TextRoad::Auto);
        GonsA whole;
        WithFourThreads([&] { whole = STL_ReadGonsA(path.c_str(), TextRoad::Auto); });
        ASSERT_EQ(whole.size(), pieces.size());
        ASSERT_GT(whole.size(), 0u);
        EXPECT_GT(whole[0].Faces().size(), 10000u);
        for (size_t i = 0; i < whole.size(); ++i)
            meshtest::ExpectSameSet(whole[i], pieces[i]);
    }
}
