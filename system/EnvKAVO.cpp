/*
 * Reads and writes the product's settings, with a small cache in front of the data folders. A
 * folder getter goes through CachedFolder, which builds an EnvKAVO and reads the store only when
 * its remembered answer cannot be used. The folder setters write through a temporary EnvKAVO and
 * then mark both caches invalid. The settings of the other sections go straight to the base class
 * and do not involve these caches.
 */
#include "system/EnvKAVO.h"

#include <atomic>
#include <mutex>

#include "platform/FileApi.h"
#include "system/Files.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"

namespace {

// One folder cache: the last key, its value, validity and the calls since
// the last read.
struct FolderCache {
    // Guards key, value and calls; it is held for a whole lookup, including the read of the store.
    std::mutex lock;
    CString key;
    CString value;
    // Atomic because InvalidateFolderCaches clears it without taking the lock.
    std::atomic<bool> valid{false};
    int calls = 0;
};

// A function-local static is built on first use, so the cache also works when called while other
// statics are being initialised.
FolderCache& ProductCache()
{
    static FolderCache cache;
    return cache;
}

FolderCache& UserCache()
{
    static FolderCache cache;
    return cache;
}

// Shared by both caches, whose locks differ, hence atomic.
std::atomic<int> g_storeReads{0};

void InvalidateFolderCaches()
{
    // Only the flags drop; key, value and call count stay until the next read replaces them.
    ProductCache().valid = false;
    UserCache().valid = false;
}

// Remembers a single key per cache. Asking for A, B and A again reads the store three times, while
// A, A, A reads it once if the value is not empty. The read callback runs under the cache's lock,
// which is not recursive, so it must not look up a folder in the same cache.
template <typename Read> CString CachedFolder(FolderCache& cache, const wchar_t* key, Read read)
{
    std::lock_guard<std::mutex> guard(cache.lock);
    // A null key is looked up as the empty key, so the comparison below needs no null case.
    const CString wanted(key ? key : L"");
    // Calls are counted from the last read, so that the 1st, 11th, 21st...
    // call of a run of equal keys reads the store.
    if (!cache.valid || cache.key != wanted || cache.value.IsEmpty() || cache.calls >= 10) {
        cache.value = read();
        cache.valid = true;
        cache.calls = 0;
        ++g_storeReads;
    }
    cache.key = wanted;
    // Counts the reading call too: it leaves 1 after a read, and nine further calls are answered
    // from the cache before the limit of 10 forces the next read.
    ++cache.calls;
    return cache.value;
}

} // namespace

EnvKAVO::EnvKAVO(const wchar_t* name) : Env(name) {}

CString EnvKAVO::GetKAVOPath(const wchar_t* key)
{
    return GetFilePath(key, L".\\");
}

CString EnvKAVO::GetUserPath(const wchar_t* key, const wchar_t* def)
{
    return GetFilePath(key, def);
}

bool EnvKAVO::SetKAVOPath(const wchar_t* key, const wchar_t* folder)
{
    // Stored before the caches are invalidated; in the other order a lookup between the two steps
    // could cache the old folder as valid. The result of the store is not passed on.
    SetFilePath(key, folder);
    InvalidateFolderCaches();
    return true;
}

bool EnvKAVO::SetUserPath(const wchar_t* key, const wchar_t* folder)
{
    // For folder "C:\Data" and key "User_Data" the probe is "C:\Data\User_Data.WriteTest.tmp".
    const CString probe = AddLastSepCS(folder ? folder : L"", L'\\') + (key ? key : L"") + L".WriteTest.tmp";
    if (CreateEmptyFileCS(probe))
        DeleteFileW(probe);
    // Reached whether or not the probe could be made, so a folder that cannot be written to is
    // stored as well.
    return SetKAVOPath(key, folder);
}

CString GetKAVOFolder(const wchar_t* key)
{
    // The lambda is called before CachedFolder returns, so holding the bare key pointer is enough.
    // The profile object is built only when the store is really read.
    return CachedFolder(ProductCache(), key, [key] { return EnvKAVO(KAVO_ProfileName()).GetKAVOPath(key); });
}

CString GetUserFolder(const wchar_t* key, const wchar_t* def)
{
    // The default is not part of the cache key: while an entry holds, a call with the same key and
    // another default gets the remembered folder.
    return CachedFolder(UserCache(), key, [key, def] { return EnvKAVO(KAVO_ProfileName()).GetUserPath(key, def); });
}

// These four share one cache entry, so calling them in turn reads the store each time; repeated
// calls of the same one profit from it.
CString GetKAVO_List() { return GetKAVOFolder(L"KAVO_List"); }
CString GetKAVO_Master() { return GetKAVOFolder(L"KAVO_Master"); }
CString GetKAVO_PatData() { return GetKAVOFolder(L"KAVO_PatData"); }
CString GetKAVO_System() { return GetKAVOFolder(L"KAVO_System"); }
CString GetUser_Data() { return GetUserFolder(L"User_Data", L""); }
CString GetUser_Master() { return GetUserFolder(L"User_Master", L""); }
CString GetUser_PatData() { return GetUserFolder(L"User_PatData", L""); }
CString GetUser_PatMake() { return GetUserFolder(L"User_PatMake", L""); }

// Each setter must name the same key as its getter above, or the getter never sees the stored
// folder.
bool SetKAVO_List(const wchar_t* folder) { return EnvKAVO(KAVO_ProfileName()).SetKAVOPath(L"KAVO_List", folder); }
bool SetKAVO_Master(const wchar_t* folder) { return EnvKAVO(KAVO_ProfileName()).SetKAVOPath(L"KAVO_Master", folder); }
bool SetKAVO_PatData(const wchar_t* folder) { return EnvKAVO(KAVO_ProfileName()).SetKAVOPath(L"KAVO_PatData", folder); }
bool SetKAVO_System(const wchar_t* folder) { return EnvKAVO(KAVO_ProfileName()).SetKAVOPath(L"KAVO_System", folder); }
bool SetUser_Data(const wchar_t* folder) { return EnvKAVO(KAVO_ProfileName()).SetUserPath(L"User_Data", folder); }
bool SetUser_Master(const wchar_t* folder) { return EnvKAVO(KAVO_ProfileName()).SetUserPath(L"User_Master", folder); }
bool SetUser_PatData(const wchar_t* folder) { return EnvKAVO(KAVO_ProfileName()).SetUserPath(L"User_PatData", folder); }
bool SetUser_PatMake(const wchar_t* folder) { return EnvKAVO(KAVO_ProfileName()).SetUserPath(L"User_PatMake", folder); }

int EnvKAVO_GetInt(const wchar_t* section, const wchar_t* key, int def)
{
    return EnvKAVO(KAVO_ProfileName()).GetInt(section, key, def);
}

int FolderCacheReads()
{
    return g_storeReads;
}

// --- Settings of sections "Dec", "Draw" and "Fence" ---------------------------------

int EnvKAVO::DecAngle() { return GetInt(L"Dec", L"角度", 3); }
int EnvKAVO::DecCutCount() { return GetInt(L"Dec", L"切数", 3); }
int EnvKAVO::DecSite() { return GetInt(L"Dec", L"敷地", 3); }
int EnvKAVO::DecSize() { return GetInt(L"Dec", L"寸法", 2); }
int EnvKAVO::DecVolume() { return GetInt(L"Dec", L"体積", 5); }
int EnvKAVO::CountJoint() { return GetInt(L"Draw", L"Count_目地", 4); }
int EnvKAVO::CountSize() { return GetInt(L"Draw", L"Count_寸法", 10); }
int EnvKAVO::InCnv3MMode() { return GetInt(L"Draw", L"InCnv3_M法", 0); }
int EnvKAVO::FenceCut3000() { return GetInt(L"Fence", L"切数3000", 0); }
int EnvKAVO::FenceCutJoint() { return GetInt(L"Fence", L"切数目地", 1); }
CString EnvKAVO::ExpPlusText() { return GetString(L"Draw", L"Exp_たす", L"+"); }
CString EnvKAVO::ExpMinusText() { return GetString(L"Draw", L"Exp_ひく", L"-"); }
CString EnvKAVO::ExpTimesText() { return GetString(L"Draw", L"Exp_かける", L"*"); }
CString EnvKAVO::ExpDivideText() { return GetString(L"Draw", L"Exp_わる", L"/"); }
CString EnvKAVO::ExpOpenText() { return GetString(L"Draw", L"Exp_(", L"("); }
CString EnvKAVO::ExpCloseText() { return GetString(L"Draw", L"Exp_)", L")"); }
// The key ends in a full-width point while the default is the ASCII one; the writer
// SetExpPointText has to spell the key the same way.
CString EnvKAVO::ExpPointText() { return GetString(L"Draw", L"Exp_．", L"."); }
int EnvKAVO::ExpOtherFullWidth() { return GetInt(L"Draw", L"Exp他を全角", 0); }
CString EnvKAVO::SaiUnitText() { return GetString(L"Draw", L"さい", L"切"); }

// --- Writers of sections "Dec" and "Draw", sections "Operation" and "BlockLay\List" ---

int EnvKAVO::SetDecAngle(int value) { return WriteInt(L"Dec", L"角度", value); }
// Section and key must match the reader's character for character. They are also the names in the
// stored profile, so renaming one leaves values already saved unread.
int EnvKAVO::SetDecCutCount(int value) { return WriteInt(L"Dec", L"切数", value); }
int EnvKAVO::SetDecSite(int value) { return WriteInt(L"Dec", L"敷地", value); }
int EnvKAVO::SetDecSize(int value) { return WriteInt(L"Dec", L"寸法", value); }
int EnvKAVO::SetDecVolume(int value) { return WriteInt(L"Dec", L"体積", value); }
int EnvKAVO::SetExpPlusText(const wchar_t* text) { return WriteString(L"Draw", L"Exp_たす", text); }
int EnvKAVO::SetExpMinusText(const wchar_t* text) { return WriteString(L"Draw", L"Exp_ひく", text); }
int EnvKAVO::SetExpTimesText(const wchar_t* text) { return WriteString(L"Draw", L"Exp_かける", text); }
int EnvKAVO::SetExpDivideText(const wchar_t* text) { return WriteString(L"Draw", L"Exp_わる", text); }
int EnvKAVO::SetExpOpenText(const wchar_t* text) { return WriteString(L"Draw", L"Exp_(", text); }
int EnvKAVO::SetExpCloseText(const wchar_t* text) { return WriteString(L"Draw", L"Exp_)", text); }
int EnvKAVO::SetExpPointText(const wchar_t* text) { return WriteString(L"Draw", L"Exp_．", text); }
int EnvKAVO::SetExpOtherFullWidth(int value) { return WriteInt(L"Draw", L"Exp他を全角", value); }
int EnvKAVO::SetInCnv3MMode(int value) { return WriteInt(L"Draw", L"InCnv3_M法", value); }
int EnvKAVO::SetCountJoint(int value) { return WriteInt(L"Draw", L"Count_目地", value); }
int EnvKAVO::SetCountSize(int value) { return WriteInt(L"Draw", L"Count_寸法", value); }
int EnvKAVO::SetSaiUnitText(const wchar_t* text) { return WriteString(L"Draw", L"さい", text); }
// Follows the stored unit word: after SetSaiUnitText with "才" it gives "才数".
CString EnvKAVO::SaiCountText() { return SaiUnitText() + L"数"; }
int EnvKAVO::OperationExtend() { return GetInt(L"Operation", L"拡張するか", 0); }
int EnvKAVO::SetOperationExtend(int value) { return WriteInt(L"Operation", L"拡張するか", value); }

int EnvKAVO::GetListInt(const wchar_t* key, int def)
{
    // Being static, this opens the product profile by itself and ignores the name an EnvKAVO
    // object was made with.
    return EnvKAVO(KAVO_ProfileName()).GetInt(L"BlockLay\\List", key, def);
}

int EnvKAVO::SetListInt(const wchar_t* key, int value)
{
    return EnvKAVO(KAVO_ProfileName()).WriteInt(L"BlockLay\\List", key, value);
}

// Called on an object, yet read from the product profile through GetListInt, as are the three
// members below; an EnvKAVO made for another profile name shares these values.
int EnvKAVO::ListCost() { return GetListInt(L"原価", 1); }
int EnvKAVO::SetListCost(int value) { return SetListInt(L"原価", value); }
int EnvKAVO::ListEstimate() { return GetListInt(L"積算", 1); }
int EnvKAVO::SetListEstimate(int value) { return SetListInt(L"積算", value); }
