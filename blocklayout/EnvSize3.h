// Settings of the 3D dimensions: section "Size3" of the product profile
// (text sizes, decimals, view flags, joint choices, offsets and the unit
// choice). Values are read afresh on every call.
#pragma once

#include "system/EnvKAVO.h"

class EnvSize3 : public EnvKAVO {
public:
    // Callers pass KAVO_ProfileName().
    explicit EnvSize3(const wchar_t* name) : EnvKAVO(name) {}

    // Getters read section "Size3" with the default named; setters write the
    // value and return the store's result. The site decimals are DecSite
    // (section "Dec"/"敷地", 3).
    double TextHeight();          // "文字の高", 14.0
    double TextWidth();           // "文字の幅", 7.0
    int KeepZeros();              // "小０付加", 0: no trimming, pad with '0'
    int Decimals();               // "小数部桁", 0
    int AutoViews();              // "２Ｄ自動", 1
    int PlanView();               // "２平面図", 1
    int ExternalView();           // "２外観図", 1
    int FrontView();              // "２正面図", 1
    int SideView();               // "２側面図", 1
    int CalcCutFirst();           // "計算種類", 1: cut count before volume
    int CalcJoint();              // "計算目地", 1
    int CalcJointFollow();        // "計算目地外", 1: the layout's joint value
    int LineJoint();              // "線上目地", 1
    int LineJointFollow();        // "線上目地外", 1
    int ParaJoint();              // "平行目地", 1
    int ParaJointFollow();        // "平行目地外", 1
    int ParaModeX();              // "平行方向Ｘ", 0
    int ParaModeY();              // "平行方向Ｙ", 0
    int ParaModeZ();              // "平行方向Ｚ", 2
    int SiteKeepZeros();          // "敷地０付加", 0
    int SiteAddUnitName();        // "敷地単付加", 1
    int SiteInSiteUnit();         // "敷地単敷地", 1
    int ParaGap();                // "平行間隔", 10 (percent)
    int SiteGap();                // "敷地間隔", 20 (percent)
    int AddUnitName();            // "単位付加", 0
    int Shaku3();                 // "単位変３", 0: one shaku = 0.3 m
    int UnitChoice();             // "単位種別", -300

    int SetTextHeight(double value);
    int SetTextWidth(double value);
    int SetKeepZeros(int value);
    int SetDecimals(int value);
    int SetAutoViews(int value);
    int SetPlanView(int value);
    int SetExternalView(int value);
    int SetFrontView(int value);
    int SetSideView(int value);
    int SetCalcCutFirst(int value);
    int SetCalcJoint(int value);
    int SetCalcJointFollow(int value);
    int SetLineJoint(int value);
    int SetLineJointFollow(int value);
    int SetParaJoint(int value);
    int SetParaJointFollow(int value);
    int SetParaModeX(int value);
    int SetParaModeY(int value);
    int SetParaModeZ(int value);
    int SetSiteKeepZeros(int value);
    int SetSiteAddUnitName(int value);
    int SetSiteInSiteUnit(int value);
    // The whole value is stored and read back (70000 stays 70000).
    int SetParaGap(int value);
    int SetSiteGap(int value);
    int SetAddUnitName(int value);
    int SetShaku3(int value);
    int SetUnitChoice(int value);

    // Negated forms: the getter is 1 when the stored value is 0, the setter
    // stores 1 for 0 and 0 for anything else.
    int NoKeepZeros();
    int CalcVolumeFirst();
    int SiteNoKeepZeros();
    int SiteNotInSiteUnit();
    int SetNoKeepZeros(int value);
    int SetCalcVolumeFirst(int value);
    int SetSiteNoKeepZeros(int value);
    int SetSiteNotInSiteUnit(int value);

private:
    int Int(const wchar_t* key, int def);
    int PutInt(const wchar_t* key, int value);
};

// The accessor of the current settings store: made on first use and again
// after the application context changed (the store is chosen when a profile
// is made). Accessors handed out earlier stay valid.
EnvSize3& TheEnvSize3();
