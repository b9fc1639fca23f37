// The watched product setting answers as GetProductInt after every kind of
// change, also once the store's stamp is settled and the full read skipped.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "platform/SysTime.h"
#include "system/ProductIntWatch.h"
#include "system/Profile.h"
#include "system/SettingsLocations.h"
#include "tests/system/SettingsFixture.h"

namespace {

// The wall clock that stamps are judged by, held still between settlings.
int64_t g_now = 0;
int64_t HeldClock() { return g_now; }

class ProductIntWatchTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        g_now = std::time(nullptr);
        SetWallClockSource(HeldClock);
    }
    void TearDown() override
    {
        SetWallClockSource(nullptr);
        SettingsFixture::TearDown();
    }
    static int Direct() { return GetProductInt(L"Parts", L"Watched", -1); }
    static void Write(int value) { Env(KAVO_ProfileName()).WriteInt(L"Parts", L"Watched", value); }
    // Stamps stand for the contents only once they are more than a second
    // old: the clock moves two seconds past everything written so far.
    static void Settle() { g_now = std::time(nullptr) + 2; }
};

TEST_F(ProductIntWatchTest, AnswersAsTheFullReadAfterWritesAndMovedSettings)
{
    const struct {
        const char* name;
        AppContext context;
    } stores[] = {{"registry", QueltAppContext()}, {"INI file", AppContext{}}};
    for (const auto& store : stores) {
        SCOPED_TRACE(store.name);
        SetAppContext(store.context);
        ResetProfileCache();
        ProductIntWatch watch(L"Parts", L"Watched", -1);
        EXPECT_EQ(-1, watch.Get());
        Write(5);
        EXPECT_EQ(5, watch.Get());
        Settle();
        // Read in full once with settled stamps, then answered from them.
        EXPECT_EQ(5, watch.Get());
        EXPECT_EQ(5, watch.Get());
        Write(7);
        EXPECT_EQ(7, Direct());
        EXPECT_EQ(7, watch.Get());
        Settle();
        EXPECT_EQ(7, watch.Get());
        EXPECT_EQ(7, watch.Get());
        {
            // Settings of another home: nothing stored there.
            EnvOverride config("XDG_CONFIG_HOME", m_env.Sys() + "/other-cfg");
            EnvOverride docs("QUELT_COMMON_DOCUMENTS", m_env.Sys() + "/other-docs");
            ResetProfileCache();
            EXPECT_EQ(-1, Direct());
            EXPECT_EQ(-1, watch.Get());
        }
        ResetProfileCache();
        EXPECT_EQ(7, watch.Get());
        Write(-1);
    }
}

} // namespace
