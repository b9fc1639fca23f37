/*
 * Serves settings from the registry or an INI file behind one set of calls. A read takes the
 * settings lock, looks in the process-wide cache, then in the store, and falls back to the
 * caller's default; with write-back on, the result is then stored as well. A write goes to the
 * store first and brings the cache into line afterwards. The Fetch, Store, LookUp and cache
 * methods take no lock themselves and rely on their caller holding it. Env and Log add folder
 * handling and a fixed section on top, and the free functions wrap short-lived or shared profiles.
 */
#include "system/Profile.h"

#include <array>

#include "platform/MsvcFormat.h"
#include "platform/PrivateProfile.h"
#include "platform/Registry.h"
#include "platform/SysTime.h"
#include "system/AppContext.h"
#include "system/CriticalS.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/ProfileCache.h"
#include "system/RegAccess.h"
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"

namespace {

CString IntText(int value)
{
    return CString(FormatText(L"%d", value));
}

} // namespace

// ---- construction ------------------------------------------------------------

Profile::Profile(const wchar_t* name)
{
    const AppContext app = GetAppContext();
    const bool named = name && *name;
    // Registry mode keeps a bare name, since RegSectionPath builds the key from it later; the
    // other branches resolve a full INI path here. The application's own profile name gets no
    // ".ini" added, unlike a caller's name.
    if (app.exists && !app.registryKey.empty())
        m_storeName = named ? CString(name) : CString(app.profileName);
    else if (named)
        m_storeName = IniPathForName(CString(name) + L".ini");
    else if (app.exists)
        m_storeName = IniPathForName(CString(app.profileName));
    else
        m_storeName = IniPathForName(GetBaseNameCS(GetModulePath(nullptr)) + L".ini");
    {
        SettingsLockHold hold;
        // The cache switch is itself a setting, so the first profiles read it from their own
        // store. An unnamed profile leaves it pending, and a later named one reads it again and
        // settles it. GetInt takes the lock a second time here, so the lock must be re-entrant.
        if (IsProfileCacheSwitchPending()) {
            SetProfileCacheSwitch(Profile::GetInt(L"Debug\\2009_09", L"UseProfileCache", GetProfileCacheSwitch()));
            if (named)
                SetProfileCacheSwitchPending(false);
        }
    }
    // m_writeBack is still 0 during this read, so the "Write" switch itself is not written back.
    // The next read already obeys it: with "Write" on, a missing "Log" is stored as 0.
    m_writeBack = Profile::GetInt(L"Debug", L"Write", 0);
    m_trace = Profile::GetInt(L"Debug", L"Log", 0);
}

// ---- the four basic operations -------------------------------------------------

int Profile::GetInt(const wchar_t* section, const wchar_t* key, int def)
{
    if (!section || !key)
        return def;
    int value = def;
    {
        SettingsLockHold hold;
        value = FetchInt(section, key, def);
    }
    // Runs after the lock is released, as WriteInt takes its own. A missing key is thereby created
    // with the caller's default.
    if (m_writeBack)
        WriteInt(section, key, value);
    return value;
}

int Profile::WriteInt(const wchar_t* section, const wchar_t* key, int value)
{
    if (!section || !key)
        return 0;
    SettingsLockHold hold;
    return StoreInt(section, key, value);
}

CString Profile::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* def)
{
    if (!section || !key)
        return CString(def);
    CString value;
    {
        SettingsLockHold hold;
        value = FetchString(section, key, def);
    }
    if (m_writeBack)
        WriteString(section, key, value);
    return value;
}

int Profile::WriteString(const wchar_t* section, const wchar_t* key, const wchar_t* text)
{
    // Only the section is required: a null key goes through because it means deleting the section.
    if (!section)
        return 0;
    SettingsLockHold hold;
    return StoreString(section, key, text);
}

int Profile::WriteStringIfAbsent(const wchar_t* section, const wchar_t* key, const wchar_t* text)
{
    if (!section || !key)
        return 0;
    // The store decides, not the cache; the lock keeps test and write together.
    SettingsLockHold hold;
    CString stored;
    return ReadStoreString(section, key, stored) ? 0 : WriteString(section, key, text);
}

int Profile::WriteIntIfAbsent(const wchar_t* section, const wchar_t* key, int value)
{
    if (!section || !key)
        return 0;
    SettingsLockHold hold;
    int stored = 0;
    // The value read is discarded; only its presence counts. WriteInt locks again inside the lock
    // held here.
    return ReadStoreInt(section, key, stored) ? 0 : WriteInt(section, key, value);
}

// ---- store accessors -------------------------------------------------------------

bool Profile::ReadStoreInt(const wchar_t* section, const wchar_t* key, int& value)
{
    if (!AppUsesRegistry())
        return ReadIniIntIfPresent(section, key, m_storeName, value);
    RegAccess reg;
    const int read = reg.GetInt(HKEY_CURRENT_USER, RegSectionPath(m_storeName, section), key, value);
    // The registry read always returns a number, so the error text is what tells a missing value
    // from a stored one. value is assigned only after this test, which keeps the caller's default
    // intact.
    if (!reg.GetErrorText().empty())
        return false;
    value = read;
    return true;
}

bool Profile::ReadStoreString(const wchar_t* section, const wchar_t* key, CString& value)
{
    if (!AppUsesRegistry())
        return ReadIniTextIfPresent(section, key, m_storeName, value);
    RegAccess reg;
    const std::wstring read = reg.GetString(HKEY_CURRENT_USER, RegSectionPath(m_storeName, section), key, L"");
    if (!reg.GetErrorText().empty())
        return false;
    value = CString(read);
    return true;
}

Profile::Found Profile::LookUpInt(const wchar_t* section, const wchar_t* key, int& value)
{
    // The index is good only while the lock is held, since another thread could clear or change
    // the cache.
    const int hit = FindCachedInt(section, key);
    if (hit >= 0) {
        value = ProfileIntCache().At(hit).GetInt();
        return Found::Cache;
    }
    // An absent key is not cached, so two callers asking with defaults 1 and 2 get 1 and 2.
    if (!ReadStoreInt(section, key, value))
        return Found::None;
    if (AppObjectExists())
        CacheInt(section, key, value);
    return Found::Store;
}

Profile::Found Profile::LookUpString(const wchar_t* section, const wchar_t* key, CString& value)
{
    const int hit = FindCachedString(section, key);
    if (hit >= 0) {
        value = ProfileStringCache().At(hit).GetString();
        return Found::Cache;
    }
    if (!ReadStoreString(section, key, value))
        return Found::None;
    if (AppObjectExists())
        CacheString(section, key, value);
    return Found::Store;
}

bool Profile::GetStringIfPresent(const wchar_t* section, const wchar_t* key, CString& value)
{
    if (!section || !key)
        return false;
    SettingsLockHold hold;
    return LookUpString(section, key, value) != Found::None;
}

int Profile::FetchInt(const wchar_t* section, const wchar_t* key, int def)
{
    if (!section || !key)
        return def;
    int value = def;
    // Cache hits are not traced. A key found nowhere is, with the default shown both as default
    // and as value.
    if (LookUpInt(section, key, value) != Found::Cache && AppObjectExists())
        Trace(L"GetInt", section, key, IntText(def), IntText(value));
    return value;
}

CString Profile::FetchString(const wchar_t* section, const wchar_t* key, const wchar_t* def)
{
    CString value = CString(def);
    if (!section || !key)
        return value;
    if (LookUpString(section, key, value) != Found::Cache && AppObjectExists())
        Trace(L"GetStr", section, key, CString(def), value);
    return value;
}

int Profile::StoreInt(const wchar_t* section, const wchar_t* key, int value)
{
    if (!section || !key)
        return 0;
    int ok = 0;
    if (AppUsesRegistry())
        ok = RegAccess().SetInt(HKEY_CURRENT_USER, RegSectionPath(m_storeName, section), key, value);
    else
        ok = WritePrivateProfileString(section, key, IntText(value), m_storeName) ? 1 : 0;
    // Only a value the store took enters the cache; the text entry of the
    // key no longer tells the store's value.
    if (ok) {
        CacheInt(section, key, value);
        // Without this, a key cached as text "5" and then written as the number 7 would still read
        // as "5" through GetString.
        ProfileStringCache().Remove(GetStoreName(), section, key);
    }
    return ok;
}

int Profile::StoreString(const wchar_t* section, const wchar_t* key, const wchar_t* text)
{
    if (!section)
        return 0;
    int ok = 0;
    if (AppUsesRegistry())
        ok = RegAccess().SetString(HKEY_CURRENT_USER, RegSectionPath(m_storeName, section), key, text);
    else
        ok = WritePrivateProfileString(section, key, text, m_storeName) ? 1 : 0;
    // The entries go even when the deletion failed; that costs no more than another read of the
    // store.
    if (!key || !text) {
        // Deleted: the next read goes to the store and answers its default.
        ProfileIntCache().Remove(GetStoreName(), section, key);
        ProfileStringCache().Remove(GetStoreName(), section, key);
    } else if (ok) {
        CacheString(section, key, text);
        ProfileIntCache().Remove(GetStoreName(), section, key);
    }
    return ok;
}

void Profile::Trace(const wchar_t* what, const wchar_t* section, const wchar_t* key, const CString& def,
                    const CString& value) const
{
    if (!m_trace)
        return;
    // The default is masked like the value, since it can hold a secret too.
    LogMessage(FormatText(L"%s\t %s\t %s\t %s\t %s\t %s", what, GetStoreName(), section, key, TraceValue(key, def),
                          TraceValue(key, value))
                   .c_str());
}

// ---- cache slots ---------------------------------------------------------------

int Profile::FindCachedInt(const wchar_t* section, const wchar_t* key)
{
    // The store name is part of the lookup, so profiles of different stores share one cache
    // without mixing their entries.
    return FindCacheEntry(ProfileIntCache(), GetStoreName(), section, key);
}

int Profile::FindCachedString(const wchar_t* section, const wchar_t* key)
{
    return FindCacheEntry(ProfileStringCache(), GetStoreName(), section, key);
}

int Profile::CacheInt(const wchar_t* section, const wchar_t* key, int value)
{
    if (!GetProfileCacheSwitch())
        return 0;
    // Must come before the lookup: a clearing after it would leave index pointing at an entry that
    // is gone.
    ExpireCache();
    const int index = FindCachedInt(section, key);
    if (index >= 0)
        ProfileIntCache().At(index).SetInt(value);
    else
        ProfileIntCache().Add(ProfileC_1(GetStoreName(), section, key, value, L""));
    return 1;
}

int Profile::CacheString(const wchar_t* section, const wchar_t* key, const wchar_t* text)
{
    if (!GetProfileCacheSwitch())
        return 0;
    ExpireCache();
    const int index = FindCachedString(section, key);
    if (index >= 0)
        ProfileStringCache().At(index).SetString(text);
    else
        ProfileStringCache().Add(ProfileC_1(GetStoreName(), section, key, 0, text));
    return 1;
}

int Profile::ExpireCache()
{
    const DWORD now = GetTickCount() / 1000;
    // Whole seconds are compared: after a clearing at 100, 110 still keeps the entries and 111
    // clears them. The check runs when a value is about to be cached, so a cache hit alone does
    // not clear anything.
    if (now - GetProfileCacheLastClearing() > 10) {
        SetProfileCacheLastClearing(now);
        ClearCache(ProfileIntCache(), m_trace);
        ClearCache(ProfileStringCache(), m_trace);
    }
    return 1;
}

// ---- Env, Log ------------------------------------------------------------------

CString Env::GetFilePath(const wchar_t* key, const wchar_t* def)
{
    const CString folder = GetString(L"FilePath", key, def);
    return folder.IsEmpty() ? CString(L".\\") : AddLastSepCS(folder, L'\\');
}

int Env::SetFilePath(const wchar_t* key, const wchar_t* folder)
{
    const CString text = folder && *folder ? AddLastSepCS(folder, L'\\') : CString(folder);
    // A null folder must stay null to delete the value; text would be empty and store an empty
    // value instead.
    return WriteString(L"FilePath", key, folder ? static_cast<const wchar_t*>(text) : nullptr);
}

Log::Log() : Profile(L"Log")
{
    const AppContext app = GetAppContext();
    // The section is fixed at construction. An application object created later does not change
    // it, which matters for the shared log below.
    m_section = app.exists ? CString(app.profileName) : CString(L"ErrorLog");
}

int Log::WriteString(const wchar_t* key, const wchar_t* text)
{
    // A null key is passed on and deletes the whole log section.
    return Profile::WriteString(m_section, key, text);
}

int Log::WriteInt(const wchar_t* key, int value)
{
    return Profile::WriteInt(m_section, key, value);
}

int Log::WriteDouble(const wchar_t* key, double value)
{
    return Profile::WriteDouble(m_section, key, value);
}

int Log::WriteOrDelete(const wchar_t* key, const wchar_t* text, bool flag)
{
    return Profile::WriteString(m_section, key, flag ? text : nullptr);
}

namespace {

Log& TheLog()
{
    // Never destroyed: destructors of other static objects may still record.
    static Log& log = *new Log;
    return log;
}

} // namespace

void Log_WriteString(const wchar_t* key, const wchar_t* text)
{
    TheLog().WriteString(key, text);
}

void Log_WriteInt(const wchar_t* key, int value)
{
    TheLog().WriteInt(key, value);
}

void Log_WriteDouble(const wchar_t* key, double value)
{
    TheLog().WriteDouble(key, value);
}

void Log_WriteOrDelete(const wchar_t* key, const wchar_t* text, bool flag)
{
    TheLog().WriteOrDelete(key, text, flag);
}

// ---- product shortcuts and helpers --------------------------------------------------

int GetProductInt(const wchar_t* section, const wchar_t* key, int def)
{
    // A fresh Env for each call resolves the store name and reads the "Debug" switches anew, so a
    // change of application context takes effect at the next call.
    return Env(KAVO_ProfileName()).GetInt(section, key, def);
}

CString GetProductString(const wchar_t* section, const wchar_t* key, const wchar_t* def)
{
    return Env(KAVO_ProfileName()).GetString(section, key, def);
}

CString GetProductListFolder()
{
    return Env(KAVO_ProfileName()).GetFilePath(L"List", L".\\");
}

CString GetProductSystemFolder()
{
    return Env(KAVO_ProfileName()).GetFilePath(L"System", L".\\");
}

CString RegSectionPath(const wchar_t* storeName, const wchar_t* section)
{
    const AppContext app = GetAppContext();
    if (!app.exists)
        return CString(section);
    // Registry key "App", store "KAVO" and section "Mouse" give Software\App\KAVO\Mouse.
    return CString(L"Software\\" + app.registryKey + L"\\") + CString(storeName) + L"\\" + CString(section);
}

CString ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* def, const wchar_t* path)
{
    // The call is told 10000, terminator included, so the text is cut at 9,999 characters; the
    // zeroed element beyond that keeps the buffer terminated.
    std::array<wchar_t, 10001> buffer{};
    GetPrivateProfileString(section, key, def, buffer.data(), 10000, path);
    return CString(buffer.data());
}

bool ReadIniIntIfPresent(const wchar_t* section, const wchar_t* key, const wchar_t* path, int& value)
{
    return GetPrivateProfileIntIfPresent(section, key, path, value);
}

bool ReadIniTextIfPresent(const wchar_t* section, const wchar_t* key, const wchar_t* path, CString& value)
{
    std::wstring text;
    // The same limit as in ReadIniString, so both cut a long value alike.
    if (!GetPrivateProfileStringIfPresent(section, key, path, 10000, text))
        return false;
    value = CString(text);
    return true;
}

bool IsSecretKey(const wchar_t* key)
{
    const std::wstring lower = CString(key).MakeLower().Std();
    // Matches anywhere in the key, so harmless names such as "Author" or "Compass" are masked as
    // well.
    for (const wchar_t* word : {L"pass", L"pwd", L"secret", L"token", L"auth"})
        if (lower.find(word) != std::wstring::npos)
            return true;
    return false;
}

CString TraceValue(const wchar_t* key, const CString& value)
{
    // The mask has a fixed length, so it does not show how long the value is or whether it is
    // empty.
    return IsSecretKey(key) ? CString(L"********") : value;
}
