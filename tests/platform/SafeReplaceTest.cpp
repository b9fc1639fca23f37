#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/LastError.h"
#include "platform/SafeReplace.h"
#include "tests/common/Scratch.h"

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(0, stat(path.c_str(), &st));
    return st.st_mode & 07777;
}

// Names in the folder other than the ones the test made.
std::string Leftovers(const ScratchFolder& dir)
{
    return RunShOutput("ls -A \"$0\" | grep -v -e '^doc' -e '^link' -e '^sub$' || true", {dir.Path()});
}

} // namespace

TEST(SafeReplace, CreatesReplacesAndKeepsPermissionBits)
{
    ScratchFolder dir;
    const std::string doc = dir.Path() + "/doc.txt";
    ASSERT_TRUE(SafeReplace(dir.WidePath("/doc.txt"), "first"));
    EXPECT_EQ("first", ReadSysFile(doc));

    ASSERT_EQ(0, chmod(doc.c_str(), 0640));
    // The program path may name the file in another case.
    ASSERT_TRUE(SafeReplace(dir.WidePath("/DOC.TXT"), "second, longer"));
    EXPECT_EQ("second, longer", ReadSysFile(doc));
    EXPECT_EQ(0640u, ModeOf(doc));
    EXPECT_EQ("", Leftovers(dir));
}

TEST(SafeReplace, LinkStaysAndItsTargetIsReplaced)
{
    ScratchFolder dir;
    RunSh("mkdir \"$0/sub\" && printf old > \"$0/sub/doc.txt\" && ln -s sub/doc.txt \"$0/link.txt\"", {dir.Path()});
    ASSERT_TRUE(SafeReplace(dir.WidePath("/link.txt"), "new"));
    struct stat st {};
    ASSERT_EQ(0, lstat((dir.Path() + "/link.txt").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ("new", ReadSysFile(dir.Path() + "/sub/doc.txt"));
}

TEST(SafeReplace, RefusalsLeaveTheOldFileWhole)
{
    ScratchFolder dir;
    const std::string doc = dir.Path() + "/doc.txt";
    WriteSysFile(doc, "old");
    ASSERT_EQ(0, chmod(doc.c_str(), 0444));
    EXPECT_FALSE(SafeReplace(dir.WidePath("/doc.txt"), "new"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_EQ("old", ReadSysFile(doc));

    RunSh("mkdir \"$0/sub\"", {dir.Path()});
    EXPECT_FALSE(SafeReplace(dir.WidePath("/sub"), "x"));
    EXPECT_FALSE(SafeReplace(dir.WidePath("/missing/doc.txt"), "x"));
    EXPECT_EQ("", Leftovers(dir));
}

TEST(SafeReplace, AbandonedOrFailedWriteKeepsTheOldFile)
{
    ScratchFolder dir;
    const std::string doc = dir.Path() + "/doc.txt";
    WriteSysFile(doc, "old");
    {
        SafeReplaceFile file;
        ASSERT_TRUE(file.Open(dir.WidePath("/doc.txt")));
        ASSERT_TRUE(file.Write(std::string(3 << 20, 'x')));
        // Dropped without Commit, as when the writer stops half way.
    }
    EXPECT_EQ("old", ReadSysFile(doc));
    EXPECT_EQ("", Leftovers(dir));

    SafeReplaceFile file;
    ASSERT_TRUE(file.Open(dir.WidePath("/doc.txt")));
    ASSERT_TRUE(file.Write("partial"));
    // The folder loses the temporary file before the rename.
    RunSh("rm -f \"$0\"/.doc.txt.tmp*", {dir.Path()});
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ("old", ReadSysFile(doc));
}

TEST(SafeReplace, LargeWritesArriveInOrder)
{
    ScratchFolder dir;
    std::string expected;
    SafeReplaceFile file;
    ASSERT_TRUE(file.Open(dir.WidePath("/doc.bin")));
    for (int i = 0; i < 200; ++i) {
        const std::string piece(static_cast<size_t>(i) * 997 + (i % 50 == 0 ? (2 << 20) : 0), static_cast<char>('a' + i % 26));
        expected += piece;
        ASSERT_TRUE(file.Write(piece));
    }
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(ReadSysFile(dir.Path() + "/doc.bin") == expected);
}

// A start removes the temporary files of writers whose process has ended
// (killed mid-write), its own id's among them, and keeps those of running
// processes and every other name or kind of entry.
TEST(SafeReplace, StartRemovesTheTemporariesOfEndedWriters)
{
    ScratchFolder dir;
    const std::string ended = RunShOutput("sh -c 'echo $$'");
    ASSERT_FALSE(ended.empty());
    const std::string gone = ended.substr(0, ended.find('\n'));
    const std::string own = std::to_string(getpid());
    const struct {
        std::string name;
        bool removed;
    } files[] = {
        {".-000.tvk.tmp" + gone + "_0", true},
        {".a.tmp5_1.tmp" + gone + "_12", true},
        {".registry.reg.tmp" + own + "_3", true},
        // Process 1 always runs.
        {".-001.tvk.tmp1_0", false},
        {"-002.tvk.tmp" + gone + "_0", false},
        {".-003.tvk.tmp" + gone, false},
        {".-004.tvk.tmp" + gone + "_", false},
        {".-005.tvk.tmpx" + gone + "_0", false},
        {".tmp" + gone + "_0", false},
    };
    for (const auto& f : files)
        WriteSysFile(dir.Path() + "/" + f.name, "x");
    // A folder and a link of a temporary's name stay, and so does what the
    // link points at.
    RunSh("mkdir \"$0/.f.tmp$1_0\" && printf k > \"$0/kept\" && ln -s kept \"$0/.g.tmp$1_0\"", {dir.Path(), gone});

    EXPECT_EQ(3, RemoveEndedWritersTemps(dir.WidePath()));
    for (const auto& f : files)
        EXPECT_EQ(!f.removed, SysFileExists(dir.Path() + "/" + f.name)) << f.name;
    EXPECT_EQ(0, RunSh("test -d \"$0/.f.tmp$1_0\" && test -L \"$0/.g.tmp$1_0\" && test -f \"$0/kept\"", {dir.Path(), gone}));
    EXPECT_EQ(0, RemoveEndedWritersTemps(dir.WidePath()));
    EXPECT_EQ(0, RemoveEndedWritersTemps(dir.WidePath("/missing")));
}
