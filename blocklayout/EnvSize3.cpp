/*
 * Maps the 3D dimension settings to keys of one profile section and hands out a shared accessor to
 * them. Integer settings pass through two small helpers that fix the section, while the text sizes
 * call the base class's double functions directly. The negated forms hold no key of their own and
 * work through their positive partners. TheEnvSize3 builds a new accessor whenever the application
 * context's generation differs from the one it last saw.
 */
#include "blocklayout/EnvSize3.h"

#include <deque>
#include <mutex>

#include "system/AppContext.h"
#include "system/SettingsLocations.h"

namespace {

const wchar_t kSection[] = L"Size3";

} // namespace

int EnvSize3::Int(const wchar_t* key, int def)
{
    return GetInt(kSection, key, def);
}

int EnvSize3::PutInt(const wchar_t* key, int value)
{
    return WriteInt(kSection, key, value);
}

double EnvSize3::TextHeight() { return GetDouble(kSection, L"文字の高", 14.0); }
double EnvSize3::TextWidth() { return GetDouble(kSection, L"文字の幅", 7.0); }
// The key strings mix full-width characters into the names and must match the setters' strings
// exactly, since a key that differs in width is another key.
int EnvSize3::KeepZeros() { return Int(L"小０付加", 0); }
int EnvSize3::Decimals() { return Int(L"小数部桁", 0); }
int EnvSize3::AutoViews() { return Int(L"２Ｄ自動", 1); }
int EnvSize3::PlanView() { return Int(L"２平面図", 1); }
int EnvSize3::ExternalView() { return Int(L"２外観図", 1); }
int EnvSize3::FrontView() { return Int(L"２正面図", 1); }
int EnvSize3::SideView() { return Int(L"２側面図", 1); }
int EnvSize3::CalcCutFirst() { return Int(L"計算種類", 1); }
int EnvSize3::CalcJoint() { return Int(L"計算目地", 1); }
int EnvSize3::CalcJointFollow() { return Int(L"計算目地外", 1); }
int EnvSize3::LineJoint() { return Int(L"線上目地", 1); }
int EnvSize3::LineJointFollow() { return Int(L"線上目地外", 1); }
int EnvSize3::ParaJoint() { return Int(L"平行目地", 1); }
int EnvSize3::ParaJointFollow() { return Int(L"平行目地外", 1); }
int EnvSize3::ParaModeX() { return Int(L"平行方向Ｘ", 0); }
int EnvSize3::ParaModeY() { return Int(L"平行方向Ｙ", 0); }
// Z defaults to 2 whereas X and Y default to 0, so the three directions start out different on an
// empty profile.
int EnvSize3::ParaModeZ() { return Int(L"平行方向Ｚ", 2); }
int EnvSize3::SiteKeepZeros() { return Int(L"敷地０付加", 0); }
int EnvSize3::SiteAddUnitName() { return Int(L"敷地単付加", 1); }
int EnvSize3::SiteInSiteUnit() { return Int(L"敷地単敷地", 1); }
int EnvSize3::ParaGap() { return Int(L"平行間隔", 10); }
int EnvSize3::SiteGap() { return Int(L"敷地間隔", 20); }
int EnvSize3::AddUnitName() { return Int(L"単位付加", 0); }
int EnvSize3::Shaku3() { return Int(L"単位変３", 0); }
int EnvSize3::UnitChoice() { return Int(L"単位種別", -300); }

int EnvSize3::SetTextHeight(double value) { return WriteDouble(kSection, L"文字の高", value); }
int EnvSize3::SetTextWidth(double value) { return WriteDouble(kSection, L"文字の幅", value); }
int EnvSize3::SetKeepZeros(int value) { return PutInt(L"小０付加", value); }
int EnvSize3::SetDecimals(int value) { return PutInt(L"小数部桁", value); }
int EnvSize3::SetAutoViews(int value) { return PutInt(L"２Ｄ自動", value); }
int EnvSize3::SetPlanView(int value) { return PutInt(L"２平面図", value); }
int EnvSize3::SetExternalView(int value) { return PutInt(L"２外観図", value); }
int EnvSize3::SetFrontView(int value) { return PutInt(L"２正面図", value); }
int EnvSize3::SetSideView(int value) { return PutInt(L"２側面図", value); }
int EnvSize3::SetCalcCutFirst(int value) { return PutInt(L"計算種類", value); }
int EnvSize3::SetCalcJoint(int value) { return PutInt(L"計算目地", value); }
int EnvSize3::SetCalcJointFollow(int value) { return PutInt(L"計算目地外", value); }
int EnvSize3::SetLineJoint(int value) { return PutInt(L"線上目地", value); }
int EnvSize3::SetLineJointFollow(int value) { return PutInt(L"線上目地外", value); }
int EnvSize3::SetParaJoint(int value) { return PutInt(L"平行目地", value); }
int EnvSize3::SetParaJointFollow(int value) { return PutInt(L"平行目地外", value); }
int EnvSize3::SetParaModeX(int value) { return PutInt(L"平行方向Ｘ", value); }
int EnvSize3::SetParaModeY(int value) { return PutInt(L"平行方向Ｙ", value); }
int EnvSize3::SetParaModeZ(int value) { return PutInt(L"平行方向Ｚ", value); }
int EnvSize3::SetSiteKeepZeros(int value) { return PutInt(L"敷地０付加", value); }
int EnvSize3::SetSiteAddUnitName(int value) { return PutInt(L"敷地単付加", value); }
int EnvSize3::SetSiteInSiteUnit(int value) { return PutInt(L"敷地単敷地", value); }
// The full value is kept: a 16-bit cut turned a stored 70000 into 4464.
int EnvSize3::SetParaGap(int value) { return PutInt(L"平行間隔", value); }
int EnvSize3::SetSiteGap(int value) { return PutInt(L"敷地間隔", value); }
int EnvSize3::SetAddUnitName(int value) { return PutInt(L"単位付加", value); }
int EnvSize3::SetShaku3(int value) { return PutInt(L"単位変３", value); }
int EnvSize3::SetUnitChoice(int value) { return PutInt(L"単位種別", value); }

// Derived from the positive setting, so a missing key follows that default: KeepZeros gives 0 and
// this gives 1.
int EnvSize3::NoKeepZeros() { return KeepZeros() == 0; }
int EnvSize3::CalcVolumeFirst() { return CalcCutFirst() == 0; }
int EnvSize3::SiteNoKeepZeros() { return SiteKeepZeros() == 0; }
int EnvSize3::SiteNotInSiteUnit() { return SiteInSiteUnit() == 0; }
// The comparison reduces the input to 0 or 1 before it is stored: 0 stores 1, and 5 stores 0.
int EnvSize3::SetNoKeepZeros(int value) { return SetKeepZeros(value == 0); }
int EnvSize3::SetCalcVolumeFirst(int value) { return SetCalcCutFirst(value == 0); }
int EnvSize3::SetSiteNoKeepZeros(int value) { return SetSiteKeepZeros(value == 0); }
int EnvSize3::SetSiteNotInSiteUnit(int value) { return SetSiteInSiteUnit(value == 0); }

EnvSize3& TheEnvSize3()
{
    // Guards the list and the generation number against two first calls at once. It is released on
    // return, so it does not cover what callers then do with the accessor.
    static std::mutex mutex;
    // Never destroyed, never shrunk: callers may hold a reference.
    static std::deque<EnvSize3>& made = *new std::deque<EnvSize3>;
    // Starts at 0, which may equal the current generation; the made.empty() test below is what
    // forces the first accessor to be built.
    static unsigned madeFor = 0;
    std::lock_guard<std::mutex> lock(mutex);
    const unsigned now = AppContextGeneration();
    if (made.empty() || madeFor != now) {
        // Appending to a deque leaves references to its existing elements valid, which a vector
        // would not when it grows. One accessor is added for each change noticed here, and the
        // older ones stay.
        made.emplace_back(KAVO_ProfileName());
        madeFor = now;
    }
    return made.back();
}
