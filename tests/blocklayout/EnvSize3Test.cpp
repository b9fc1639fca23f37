// The settings of the 3D dimensions: key names, defaults and the negated
// accessors.
#include <gtest/gtest.h>

#include "blocklayout/EnvSize3.h"
#include "system/AppContext.h"
#include "system/SettingsLocations.h"
#include "tests/blocklayout/Size3Settings.h"

namespace {

// Holds member function pointers, so one loop can call each getter and setter on the shared
// EnvSize3 object.
struct IntKey {
    const wchar_t* key;
    int def;
    int (EnvSize3::*get)();
    int (EnvSize3::*set)(int);
};

// A key that takes an int belongs in this table: the tests take its default from here, and
// ClearKeys removes what is listed here and nothing else.
const IntKey kIntKeys[] = {
    {L"小０付加", 0, &EnvSize3::KeepZeros, &EnvSize3::SetKeepZeros},
    {L"小数部桁", 0, &EnvSize3::Decimals, &EnvSize3::SetDecimals},
    {L"２Ｄ自動", 1, &EnvSize3::AutoViews, &EnvSize3::SetAutoViews},
    {L"２平面図", 1, &EnvSize3::PlanView, &EnvSize3::SetPlanView},
    {L"２外観図", 1, &EnvSize3::ExternalView, &EnvSize3::SetExternalView},
    {L"２正面図", 1, &EnvSize3::FrontView, &EnvSize3::SetFrontView},
    {L"２側面図", 1, &EnvSize3::SideView, &EnvSize3::SetSideView},
    {L"計算種類", 1, &EnvSize3::CalcCutFirst, &EnvSize3::SetCalcCutFirst},
    {L"計算目地", 1, &EnvSize3::CalcJoint, &EnvSize3::SetCalcJoint},
    {L"計算目地外", 1, &EnvSize3::CalcJointFollow, &EnvSize3::SetCalcJointFollow},
    {L"線上目地", 1, &EnvSize3::LineJoint, &EnvSize3::SetLineJoint},
    {L"線上目地外", 1, &EnvSize3::LineJointFollow, &EnvSize3::SetLineJointFollow},
    {L"平行目地", 1, &EnvSize3::ParaJoint, &EnvSize3::SetParaJoint},
    {L"平行目地外", 1, &EnvSize3::ParaJointFollow, &EnvSize3::SetParaJointFollow},
    {L"平行方向Ｘ", 0, &EnvSize3::ParaModeX, &EnvSize3::SetParaModeX},
    {L"平行方向Ｙ", 0, &EnvSize3::ParaModeY, &EnvSize3::SetParaModeY},
    {L"平行方向Ｚ", 2, &EnvSize3::ParaModeZ, &EnvSize3::SetParaModeZ},
    {L"敷地０付加", 0, &EnvSize3::SiteKeepZeros, &EnvSize3::SetSiteKeepZeros},
    {L"敷地単付加", 1, &EnvSize3::SiteAddUnitName, &EnvSize3::SetSiteAddUnitName},
    {L"敷地単敷地", 1, &EnvSize3::SiteInSiteUnit, &EnvSize3::SetSiteInSiteUnit},
    {L"平行間隔", 10, &EnvSize3::ParaGap, &EnvSize3::SetParaGap},
    {L"敷地間隔", 20, &EnvSize3::SiteGap, &EnvSize3::SetSiteGap},
    {L"単位付加", 0, &EnvSize3::AddUnitName, &EnvSize3::SetAddUnitName},
    {L"単位変３", 0, &EnvSize3::Shaku3, &EnvSize3::SetShaku3},
    {L"単位種別", -300, &EnvSize3::UnitChoice, &EnvSize3::SetUnitChoice},
};

// Removes the keys of the table again.
struct ClearKeys {
    // Writing a null string deletes the key. The tests here have no settings fixture and share one
    // store, so a value left behind would spoil the default check of a later test. As a destructor
    // it also runs when a test is left early.
    ~ClearKeys()
    {
        for (const IntKey& k : kIntKeys)
            TheEnvSize3().WriteString(L"Size3", k.key, nullptr);
    }
};

} // namespace

TEST(EnvSize3, EveryKeyReadsItsDefaultAndItsOwnStoredValue)
{
    ClearKeys clear;
    EnvSize3& env = TheEnvSize3();
    // These three are not in the table, so their defaults alone are checked.
    EXPECT_EQ(14.0, env.TextHeight());
    EXPECT_EQ(7.0, env.TextWidth());
    EXPECT_EQ(3, env.DecSite());
    // The defaults are read in a loop of their own, before the first setter runs.
    for (const IntKey& k : kIntKeys)
        EXPECT_EQ(k.def, (env.*k.get)()) << k.key;
    // Each setter writes its own key under its exact name.
    for (const IntKey& k : kIntKeys) {
        // Default plus 7 is never the default itself: 0 becomes 7, 1 becomes 8 and -300 becomes
        // -293. It also shows that flags are stored as given, not reduced to 0 or 1.
        EXPECT_TRUE((env.*k.set)(k.def + 7)) << k.key;
        // Reads by the key's text, past the getter. The fallback 12345 equals no expected value,
        // so a setter that wrote under another name is noticed even if its getter shares the
        // mistake.
        EXPECT_EQ(k.def + 7, env.GetInt(L"Size3", k.key, 12345)) << k.key;
        EXPECT_EQ(k.def + 7, (env.*k.get)()) << k.key;
    }
}

TEST(EnvSize3, NegatedAccessorsInvertTheStoredFlag)
{
    ClearKeys clear;
    EnvSize3& env = TheEnvSize3();
    struct Case {
        int (EnvSize3::*get)();
        int (EnvSize3::*set)(int);
        // Reads the same stored flag without the negation.
        int (EnvSize3::*plain)();
    };
    const Case cases[] = {
        {&EnvSize3::NoKeepZeros, &EnvSize3::SetNoKeepZeros, &EnvSize3::KeepZeros},
        {&EnvSize3::CalcVolumeFirst, &EnvSize3::SetCalcVolumeFirst, &EnvSize3::CalcCutFirst},
        {&EnvSize3::SiteNoKeepZeros, &EnvSize3::SetSiteNoKeepZeros, &EnvSize3::SiteKeepZeros},
        {&EnvSize3::SiteNotInSiteUnit, &EnvSize3::SetSiteNotInSiteUnit, &EnvSize3::SiteInSiteUnit},
    };
    for (const Case& c : cases) {
        (env.*c.set)(0);
        // Setting the negated form to 0 stores 1 in the plain flag.
        EXPECT_EQ(1, (env.*c.plain)());
        EXPECT_EQ(0, (env.*c.get)());
        (env.*c.set)(5);
        // A value other than 0 or 1 is reduced to a truth value: 5 stores 0 in the plain flag, and
        // the negated getter gives 1, not 5.
        EXPECT_EQ(0, (env.*c.plain)());
        EXPECT_EQ(1, (env.*c.get)());
    }
}

TEST(EnvSize3, ParallelGapKeepsValuesBeyondSixteenBits)
{
    ClearKeys clear;
    EnvSize3& env = TheEnvSize3();
    // Cut to sixteen bits, 70000 would come back as 4464.
    env.SetParaGap(70000);
    // Cut to sixteen bits this would be 20, the default of the key, and the loss would look like a
    // value that was never stored.
    env.SetSiteGap(65536 + 20);
    EXPECT_EQ(70000, env.ParaGap());
    EXPECT_EQ(65556, env.SiteGap());
}

// The accessor follows the application context: made under a registry
// context and used after the context went back to INI files, it must not
// keep the registry's store name (which, as an INI path, is a file "KAVO"
// in the current folder).
TEST(EnvSize3, FollowsTheStoreOfTheCurrentContext)
{
    // The context is global to the process, so it is kept here and put back in the last line for
    // the tests that follow.
    const AppContext before = GetAppContext();
    SetAppContext(QueltAppContext());
    // The reference is used again after the context has changed, so the accessor of the earlier
    // context has to stay alive.
    EnvSize3& underRegistry = TheEnvSize3();
    // A newly built EnvKAVO takes its store from the current context and serves as the measure,
    // both here and after the switch.
    EXPECT_EQ(EnvKAVO(KAVO_ProfileName()).GetStoreName(), underRegistry.GetStoreName());
    SetAppContext(AppContext{});
    EXPECT_EQ(EnvKAVO(KAVO_ProfileName()).GetStoreName(), TheEnvSize3().GetStoreName());
    // The accessor made under the registry keeps its own store; the switch brings another object
    // into use instead of changing this one.
    EXPECT_NE(underRegistry.GetStoreName(), TheEnvSize3().GetStoreName());
    EXPECT_EQ(&TheEnvSize3(), &TheEnvSize3()); // made once per context
    SetAppContext(before);
}
