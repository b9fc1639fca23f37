// The product's settings profile "KAVO" and its eight data folders of
// section "FilePath". Every folder handed out ends in a separator and is
// never empty (".\" when nothing is stored).
#pragma once

#include "platform/CString.h"
#include "system/Profile.h"

class EnvKAVO : public Env {
public:
    // Callers pass KAVO_ProfileName().
    explicit EnvKAVO(const wchar_t* name);

    // "FilePath"/key with the default ".\".
    virtual CString GetKAVOPath(const wchar_t* key);
    // "FilePath"/key with the caller's default.
    virtual CString GetUserPath(const wchar_t* key, const wchar_t* def);
    // Stores the folder and invalidates both folder caches; true.
    virtual bool SetKAVOPath(const wchar_t* key, const wchar_t* folder);
    // Makes and removes folder + key + ".WriteTest.tmp" (which creates a
    // missing folder; a failure is told to the user), then stores the
    // folder as SetKAVOPath does; true.
    virtual bool SetUserPath(const wchar_t* key, const wchar_t* folder);

    // Section "Dec": decimals of angle (3), cut-count (3), site (3),
    // dimension (2) and volume (5) texts.
    int DecAngle();
    int DecCutCount();
    int DecSite();
    int DecSize();
    int DecVolume();
    // Section "Draw": the joints (4) and sizes (10) the part information
    // walks; "InCnv3_M法" (0) corrects plain input sizes between shaku and
    // metric.
    int CountJoint();
    int CountSize();
    int InCnv3MMode();
    // Section "Fence": "切数3000" (0) takes the shaku as 0.3 m in cut counts
    // and volumes; "切数目地" (1) deducts the joints.
    int FenceCut3000();
    int FenceCutJoint();
    // Section "Draw": the words of formula texts ("+", "-", "*", "/", "(",
    // ")", ".") and "Exp他を全角" (0), full-width formula texts.
    CString ExpPlusText();
    CString ExpMinusText();
    CString ExpTimesText();
    CString ExpDivideText();
    CString ExpOpenText();
    CString ExpCloseText();
    CString ExpPointText();
    int ExpOtherFullWidth();
    // "Draw"/"さい" ("切"): the word written behind a cut count.
    CString SaiUnitText();
    // Writers of the keys above, each giving the profile's result.
    int SetDecAngle(int value);
    int SetDecCutCount(int value);
    int SetDecSite(int value);
    int SetDecSize(int value);
    int SetDecVolume(int value);
    int SetExpPlusText(const wchar_t* text);
    int SetExpMinusText(const wchar_t* text);
    int SetExpTimesText(const wchar_t* text);
    int SetExpDivideText(const wchar_t* text);
    int SetExpOpenText(const wchar_t* text);
    int SetExpCloseText(const wchar_t* text);
    int SetExpPointText(const wchar_t* text);
    int SetExpOtherFullWidth(int value);
    int SetInCnv3MMode(int value);
    int SetCountJoint(int value);
    int SetCountSize(int value);
    int SetSaiUnitText(const wchar_t* text);
    // SaiUnitText followed by "数" ("切数" by default).
    CString SaiCountText();
    // "Operation"/"拡張するか" (0); read by nobody in this program.
    int OperationExtend();
    int SetOperationExtend(int value);
    // An integer of section "BlockLay\List", through a profile of its own.
    static int GetListInt(const wchar_t* key, int def);
    static int SetListInt(const wchar_t* key, int value);
    // "BlockLay\List"/"原価" (1) and "積算" (1), through GetListInt/SetListInt.
    int ListCost();
    int SetListCost(int value);
    int ListEstimate();
    int SetListEstimate(int value);
};

// The cached readers behind the getters: the store is read when the cache
// is invalid, the key differs from the last one, the value is empty, and on
// every tenth call. The product folders share one cache, the user folders
// the other.
CString GetKAVOFolder(const wchar_t* key);
CString GetUserFolder(const wchar_t* key, const wchar_t* def);

CString GetKAVO_List();
CString GetKAVO_Master();
CString GetKAVO_PatData();
CString GetKAVO_System();
CString GetUser_Data();
CString GetUser_Master();
CString GetUser_PatData();
CString GetUser_PatMake();

bool SetKAVO_List(const wchar_t* folder);
bool SetKAVO_Master(const wchar_t* folder);
bool SetKAVO_PatData(const wchar_t* folder);
bool SetKAVO_System(const wchar_t* folder);
bool SetUser_Data(const wchar_t* folder);
bool SetUser_Master(const wchar_t* folder);
bool SetUser_PatData(const wchar_t* folder);
bool SetUser_PatMake(const wchar_t* folder);

// Profile::GetInt of the product profile.
int EnvKAVO_GetInt(const wchar_t* section, const wchar_t* key, int def);

// Tests: how many times the two cached readers read the store so far.
int FolderCacheReads();
