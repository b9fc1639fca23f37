/*
 * Checks the settings of section "Fence" through one table, so that each key is tested for its
 * default, its setter and its stored form by the same loops. The test first reads the defaults,
 * then writes a different value to each key, drops the profile cache and reads everything back
 * through new EnvFence objects. That order matters: defaults can be seen just before the first
 * write, and without the cache reset the values might come from memory.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "blocklayout/EnvFence.h"
#include "system/ProfileCache.h"
#include "tests/system/SettingsFixture.h"

namespace {

using EnvFenceTest = SettingsFixture;

// One key of section "Fence": name, default, reader, writer, and whether
// the profile keeps it as a double.
struct FenceKey {
    const wchar_t* key;
    double def;
    // Both accessors pass a double, so that integer and real keys fit in one table.
    std::function<double(EnvFence&)> get;
    std::function<int(EnvFence&, double)> set;
    bool real;
};

// The setter's name is pasted together from the getter's: PartWidth gives SetPartWidth.
#define REAL_KEY(key, def, name) \
    FenceKey { key, def, [](EnvFence& e) { return e.name(); }, [](EnvFence& e, double v) { return e.Set##name(v); }, true }
// Here the setter is named in full, and the value is cut to int before it is stored.
#define INT_KEY(key, def, name, setter)                                                                                 \
    FenceKey { key, def, [](EnvFence& e) { return double(e.name()); },                                                \
               [](EnvFence& e, double v) { return e.setter(int(v)); }, false }

const FenceKey kKeys[] = {
    REAL_KEY(L"部材間口", 100.0, PartWidth),
    REAL_KEY(L"部材奥行", 100.0, PartDepth),
    REAL_KEY(L"部材高さ", 0.0, PartHeight),
    INT_KEY(L"部材単位", 0x7fff, PartUnit, SetPartUnit),
    REAL_KEY(L"敷地間口", 1.0, SiteWidth),
    REAL_KEY(L"敷地奥行", 1.0, SiteDepth),
    REAL_KEY(L"敷地高さ", 0.0, SiteHeight),
    INT_KEY(L"敷地単位", 0x7fff, SiteUnit, SetSiteUnit),
    INT_KEY(L"切数3000", 0, FenceCut3000, SetFenceCut3000),
    INT_KEY(L"切数目地", 1, FenceCutJoint, SetFenceCutJoint),
};

TEST_F(EnvFenceTest, DefaultsThenEveryKeyReadBackFromAFreshStore)
{
    {
        EnvFence env;
        for (const FenceKey& k : kKeys)
            EXPECT_EQ(k.def, k.get(env)) << k.key;
    }
    // Key i gets 10 i + 1, a quarter more for a double.
    auto valueOf = [](size_t i, const FenceKey& k) { return 10.0 * double(i) + 1 + (k.real ? 0.25 : 0); };
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        EnvFence env;
        EXPECT_NE(0, kKeys[i].set(env, valueOf(i, kKeys[i]))) << kKeys[i].key;
    }
    ResetProfileCache();
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const FenceKey& k = kKeys[i];
        const double value = valueOf(i, k);
        EnvFence env;
        EXPECT_EQ(value, k.get(env)) << k.key;
        // Reads past the accessor by key name; the fallback -1 is none of the written values, so a
        // missing key shows.
        if (k.real) // the double form, under the key with the profile's suffix
            EXPECT_EQ(value, env.GetDouble(L"Fence", k.key, -1)) << k.key;
        else
            EXPECT_EQ(int(value), env.GetInt(L"Fence", k.key, -1)) << k.key;
    }
    // Entry 8 was stored as 81, not its default 0, so equal results mean that both classes read
    // the stored key.
    EXPECT_EQ(EnvFence().FenceCut3000(), EnvKAVO(KAVO_ProfileName()).FenceCut3000()) << "one key, one reader";
}

} // namespace
