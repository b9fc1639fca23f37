// Settings snapshots: answers kept for an open snapshot are worked out once,
// again in the next snapshot, and again at once after a write of this
// process through the settings writers or the file layer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/FileApi.h"
#include "platform/PrivateProfile.h"
#include "platform/SafeReplace.h"
#include "platform/SettingsSnapshot.h"
#include "tests/common/Scratch.h"

namespace {

// How many times the memo worked the key out.
struct CountingMemo {
    SnapshotMemo<int, int> memo;
    int made = 0;
    int Get(int key)
    {
        return memo.Get(key, [&] {
            ++made;
            return key * 10;
        });
    }
};

} // namespace

TEST(SettingsSnapshot, MemoWorksEachKeyOutOncePerSnapshot)
{
    CountingMemo m;
    EXPECT_EQ(10, m.Get(1));
    EXPECT_EQ(10, m.Get(1));
    EXPECT_EQ(2, m.made); // outside a snapshot nothing is kept
    {
        const SettingsSnapshot snapshot;
        EXPECT_EQ(10, m.Get(1));
        EXPECT_EQ(20, m.Get(2));
        {
            const SettingsSnapshot nested;
            EXPECT_EQ(10, m.Get(1));
        }
        EXPECT_EQ(10, m.Get(1));
        EXPECT_EQ(20, m.Get(2));
        EXPECT_EQ(4, m.made);
        NoteOwnWrite();
        EXPECT_EQ(10, m.Get(1));
        EXPECT_EQ(5, m.made);
    }
    {
        const SettingsSnapshot next;
        EXPECT_EQ(10, m.Get(1));
        EXPECT_EQ(6, m.made);
    }
}

// Every write of the file layer and the INI writer gives an open snapshot a
// new number, whether or not it succeeded.
TEST(SettingsSnapshot, WritesOfThisProcessRenumberTheOpenSnapshot)
{
    ScratchFolder dir;
    const std::wstring a = dir.WidePath("/a.txt");
    const std::wstring b = dir.WidePath("/b.txt");
    const std::wstring sub = dir.WidePath("/sub");
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"safe replace", [&] { EXPECT_TRUE(SafeReplace(a, "x")); }},
        {"copy", [&] { EXPECT_TRUE(CopyFileW(a.c_str(), b.c_str(), FALSE)); }},
        {"delete", [&] { EXPECT_TRUE(DeleteFileW(b.c_str())); }},
        {"move", [&] { EXPECT_TRUE(MoveFileW(a.c_str(), b.c_str())); }},
        {"failed move", [&] { EXPECT_FALSE(MoveFileW(a.c_str(), b.c_str())); }},
        {"make folder", [&] { EXPECT_TRUE(CreateDirectoryW(sub.c_str(), nullptr)); }},
        {"remove folder", [&] { EXPECT_TRUE(RemoveDirectoryW(sub.c_str())); }},
        {"INI value", [&] { EXPECT_TRUE(WritePrivateProfileString(L"S", L"k", L"1", b.c_str())); }},
    };
    EXPECT_EQ(0u, OpenSettingsSnapshot());
    const SettingsSnapshot snapshot;
    for (const auto& [what, write] : writes) {
        const uint64_t before = OpenSettingsSnapshot();
        write();
        EXPECT_NE(before, OpenSettingsSnapshot()) << what;
        EXPECT_NE(0u, OpenSettingsSnapshot()) << what;
    }
    // A read leaves the number as it was.
    const uint64_t kept = OpenSettingsSnapshot();
    EXPECT_EQ(1u, GetPrivateProfileInt(L"S", L"k", 0, b.c_str()));
    EXPECT_EQ(kept, OpenSettingsSnapshot());
}
