/*
 * Tests CacheFile on real files whose modification times and write permission are set through
 * shell commands. The tests share one source path and one cache path and create the files they
 * need at them. The first test runs CheckCache over a table of file states; the others check what
 * CopyToCache and CopyTimeToCache take from the source and when they refuse.
 */
#include <gtest/gtest.h>

#include "system/CacheFile.h"
#include "system/Files.h"
#include "tests/system/FileFixture.h"

namespace {

class CacheFileTest : public FileFixture {
protected:
    std::wstring m_source = P(L"src.tvk");
    std::wstring m_cache = P(L"cache.tvk");

    // Sets the modification time, seconds since 1970.
    static void SetMTime(const std::wstring& path, int64_t t)
    {
        RunSh("touch -m -d @$1 \"$0\"", {ToSysPath(path), std::to_string(t)});
    }
    static void SetReadOnly(const std::wstring& path) { RunSh("chmod a-w \"$0\"", {ToSysPath(path)}); }
    static int64_t MTime(const std::wstring& path) { return F_Stat(path).GetMTime(); }
};

} // namespace

TEST_F(CacheFileTest, CheckCacheKeepsOrRemovesTheCache)
{
    constexpr int64_t kSource = 1700000000;
    const struct {
        const char* name;
        bool source;        // the source exists
        int cacheAge;       // seconds the cache is older than the source; -1: no cache
        bool readOnly;      // the cache is read-only
        bool result;
        bool cacheStays;
    } cases[] = {
        {"no cache", true, -1, false, true, false},
        {"same time", true, 0, false, true, true},
        {"within 5 s", true, 5, false, true, true},
        {"stale", true, 100, false, true, false},
        {"stale but read-only", true, 100, true, true, true},
        {"source deleted", false, 0, false, false, false},
        {"source deleted, read-only cache", false, 0, true, false, true},
    };
    for (const auto& c : cases) {
        // Clears both files so that no case sees what the one before left; -f keeps the commands
        // quiet when a file is absent.
        RunSh("chmod -f u+w \"$0\"; rm -f \"$0\" \"$1\"", {ToSysPath(m_cache), ToSysPath(m_source)});
        if (c.source) {
            Put(m_source, "source");
            SetMTime(m_source, kSource);
        }
        if (c.cacheAge >= 0) {
            Put(m_cache, "cache");
            // An age of 5 gives 1699999995, which still counts as current; an age of 100 gives
            // 1699999900, and that cache is removed unless it is read-only.
            SetMTime(m_cache, kSource - c.cacheAge);
            if (c.readOnly)
                SetReadOnly(m_cache);
        }
        CacheFile cache;
        // In the table the result follows the source alone: true in each row that has one, even
        // when the cache is missing or gets removed. The call must come before CacheExists, which
        // looks at what it left behind.
        EXPECT_EQ(cache.CheckCache(m_cache.c_str(), m_source.c_str()), c.result) << c.name;
        EXPECT_EQ(cache.CacheExists(m_cache.c_str()), c.cacheStays) << c.name;
    }
}

TEST_F(CacheFileTest, CopyToCacheTakesTheSourceTimeAndDropsReadOnly)
{
    Put(m_source, "pattern bytes");
    SetMTime(m_source, 1600000000);
    // Done after Put has written the file; the readOnly check below then shows that the copy did
    // not inherit the attribute.
    SetReadOnly(m_source);
    CacheFile cache;
    ASSERT_TRUE(cache.CopyToCache(m_cache.c_str(), m_source.c_str()));
    EXPECT_EQ(Get(m_cache), "pattern bytes");
    EXPECT_EQ(MTime(m_cache), 1600000000);
    EXPECT_EQ(GetFileAttrCS(m_cache.c_str()) & CFile::readOnly, 0);
    // The fresh copy is current.
    EXPECT_TRUE(cache.CheckCache(m_cache.c_str(), m_source.c_str()));
    EXPECT_TRUE(cache.CacheExists(m_cache.c_str()));
}

TEST_F(CacheFileTest, CopiesRefuseWithoutSourceOrCache)
{
    EXPECT_FALSE(CacheFile().CopyToCache(m_cache.c_str(), m_source.c_str())); // no source
    EXPECT_FALSE(CacheFile().CopyTimeToCache(m_cache.c_str(), m_source.c_str()));
    Put(m_source, "s");
    EXPECT_FALSE(CacheFile().CopyToCache(L"", m_source.c_str()));
    EXPECT_FALSE(CacheFile().CopyTimeToCache(m_cache.c_str(), m_source.c_str())); // no cache file
    EXPECT_FALSE(FileExistsW(m_cache));

    SetMTime(m_source, 1500000000);
    // The content differs from the source's "s", so the last check would notice if bytes were
    // copied along with the time.
    Put(m_cache, "old copy");
    ASSERT_TRUE(CacheFile().CopyTimeToCache(m_cache.c_str(), m_source.c_str()));
    EXPECT_EQ(MTime(m_cache), 1500000000);
    EXPECT_EQ(Get(m_cache), "old copy");
}
