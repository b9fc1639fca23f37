/*
 * Runs the accessors of EnvKAVO against two tables whose rows tie a raw section and key to a
 * default, a getter and a setter. The same rows drive the default check and the read-back check,
 * so one added row covers a new setting in both. The default check needs a profile with nothing
 * stored. The read-back check uses new objects after a cache reset, so a value cannot come from
 * the object that wrote it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "system/EnvKAVO.h"
#include "system/ProfileCache.h"
#include "system/SettingsLocations.h"
#include "tests/system/SettingsFixture.h"

namespace {

using EnvKAVOSettings = SettingsFixture;

EnvKAVO Kavo()
{
    return EnvKAVO(KAVO_ProfileName());
}

// One integer key: its store place, default, reader and writer.
struct IntKey {
    const wchar_t* section;
    const wchar_t* key;
    int def;
    std::function<int(EnvKAVO&)> get;
    std::function<int(EnvKAVO&, int)> set;
};

struct TextKey {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* def;
    std::function<CString(EnvKAVO&)> get;
    std::function<int(EnvKAVO&, const wchar_t*)> set;
};

// The name is used as the getter and pasted after Set for the setter: DecAngle gives e.DecAngle()
// and e.SetDecAngle(v). A getter and setter that break this naming cannot use the macro.
#define INT_KEY(section, key, def, name)                                                                      \
    IntKey { section, key, def, [](EnvKAVO& e) { return e.name(); }, [](EnvKAVO& e, int v) { return e.Set##name(v); } }
#define TEXT_KEY(key, def, name)                                                                               \
    TextKey { L"Draw", key, def, [](EnvKAVO& e) { return e.name(); },                                           \
              [](EnvKAVO& e, const wchar_t* v) { return e.Set##name(v); } }

const IntKey kIntKeys[] = {
    INT_KEY(L"Dec", L"角度", 3, DecAngle),
    INT_KEY(L"Dec", L"切数", 3, DecCutCount),
    INT_KEY(L"Dec", L"敷地", 3, DecSite),
    INT_KEY(L"Dec", L"寸法", 2, DecSize),
    INT_KEY(L"Dec", L"体積", 5, DecVolume),
    INT_KEY(L"Draw", L"Exp他を全角", 0, ExpOtherFullWidth),
    INT_KEY(L"Draw", L"InCnv3_M法", 0, InCnv3MMode),
    INT_KEY(L"Draw", L"Count_目地", 4, CountJoint),
    INT_KEY(L"Draw", L"Count_寸法", 10, CountSize),
    INT_KEY(L"Operation", L"拡張するか", 0, OperationExtend),
    INT_KEY(L"BlockLay\\List", L"原価", 1, ListCost),
    INT_KEY(L"BlockLay\\List", L"積算", 1, ListEstimate),
};

// Key spelling matters to the character: the point's key ends in a full-width stop, while its
// default is the ASCII one.
const TextKey kTextKeys[] = {
    TEXT_KEY(L"Exp_たす", L"+", ExpPlusText),   TEXT_KEY(L"Exp_ひく", L"-", ExpMinusText),
    TEXT_KEY(L"Exp_かける", L"*", ExpTimesText), TEXT_KEY(L"Exp_わる", L"/", ExpDivideText),
    TEXT_KEY(L"Exp_(", L"(", ExpOpenText),      TEXT_KEY(L"Exp_)", L")", ExpCloseText),
    TEXT_KEY(L"Exp_．", L".", ExpPointText),    TEXT_KEY(L"さい", L"切", SaiUnitText),
};

TEST_F(EnvKAVOSettings, EmptyProfileGivesTheDefaults)
{
    EnvKAVO env = Kavo();
    for (const IntKey& k : kIntKeys)
        EXPECT_EQ(k.def, k.get(env)) << k.key;
    for (const TextKey& k : kTextKeys)
        EXPECT_EQ(k.def, k.get(env).Std()) << k.key;
    // Has no row because it has no key here: it is the sai unit followed by 数, so the default 切
    // gives 切数.
    EXPECT_EQ(L"切数", env.SaiCountText().Std());
}

TEST_F(EnvKAVOSettings, EveryKeyIsStoredUnderItsExactNameAndReadBackFresh)
{
    // The twelve rows get 101 to 112, distinct from each other and from every default, so a setter
    // writing to a neighbour's key or a getter returning its default is caught.
    int value = 100;
    for (const IntKey& k : kIntKeys) {
        EnvKAVO writer = Kavo();
        EXPECT_NE(0, k.set(writer, ++value)) << k.key;
    }
    for (const TextKey& k : kTextKeys) {
        EnvKAVO writer = Kavo();
        EXPECT_NE(0, k.set(writer, (std::wstring(L"値") + k.key).c_str())) << k.key;
    }
    ResetProfileCache();
    // Restarts the count so that each row expects the number it was given above; both loops must
    // keep the same order.
    value = 100;
    for (const IntKey& k : kIntKeys) {
        EnvKAVO reader = Kavo();
        ++value;
        EXPECT_EQ(value, k.get(reader)) << k.key;
        // The key and section as they stand, backslash and full width kept.
        EXPECT_EQ(value, reader.GetInt(k.section, k.key, -1)) << k.key;
    }
    for (const TextKey& k : kTextKeys) {
        EnvKAVO reader = Kavo();
        EXPECT_EQ(std::wstring(L"値") + k.key, k.get(reader).Std()) << k.key;
        EXPECT_EQ(std::wstring(L"値") + k.key, reader.GetString(k.section, k.key, L"").Std()) << k.key;
    }
}

TEST_F(EnvKAVOSettings, OneFormulaWordChangesAlone)
{
    EnvKAVO env = Kavo();
    env.SetExpTimesText(L"×");
    EXPECT_EQ(L"×", env.ExpTimesText().Std());
    for (const TextKey& k : kTextKeys) {
        // Wrapped in a string so that the characters are compared, not the pointers.
        if (std::wstring(k.key) != L"Exp_かける") {
            EXPECT_EQ(k.def, k.get(env).Std()) << k.key;
        }
    }
    env.SetSaiUnitText(L"才");
    EXPECT_EQ(L"才数", env.SaiCountText().Std());
}

TEST_F(EnvKAVOSettings, ListIntegersThroughTheirOwnProfile)
{
    EXPECT_EQ(7, EnvKAVO::GetListInt(L"未知", 7));
    // Zero is stored on purpose: the default and the fallback below are both 1, so a stored 0
    // taken for a missing key would show.
    EXPECT_NE(0, EnvKAVO::SetListInt(L"原価", 0));
    EXPECT_EQ(0, Kavo().ListCost());
    EXPECT_EQ(0, EnvKAVO::GetListInt(L"原価", 1));
}

} // namespace
