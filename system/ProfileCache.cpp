/*
 * Keeps settings values in memory in two lists, one of ints and one of texts, that hang off a
 * single process-wide state. A list pairs a vector of entries with a hash map from the folded
 * name, section and key to the position in that vector, so each change to the vector has to be
 * carried into the map. FindCacheEntry is where the switch takes effect; adding, removing and
 * clearing work whether it is on or off. The switch, its pending flag and the time of the last
 * clearing are only stored here: acting on them is up to the callers.
 */
#include "system/ProfileCache.h"

#include "platform/Beep.h"
#include "platform/CharClass.h"
#include "platform/MessageBox.h"
#include "platform/MsvcFormat.h"
#include "system/LogMessage.h"
#include "system/Profile.h"

namespace {

// ResetProfileCache assigns these start values by hand, so a changed default or a new field must
// be carried over there.
struct CacheState {
    ProfileCacheList ints;
    ProfileCacheList texts;
    DWORD lastClearing = 0;
    int on = 1;
    bool pending = true;
};

CacheState& State()
{
    // Never destroyed, as the settings lock.
    static CacheState& state = *new CacheState;
    return state;
}

const wchar_t* OrEmpty(const wchar_t* s)
{
    return s ? s : L"";
}

} // namespace

ProfileC_1::ProfileC_1(const wchar_t* name, const wchar_t* section, const wchar_t* key, int value,
                       const wchar_t* text)
    : m_name(OrEmpty(name)), m_section(OrEmpty(section)), m_key(OrEmpty(key)), m_int(value), m_text(OrEmpty(text))
{
}

void ProfileC_1::SetString(const wchar_t* text)
{
    m_text = OrEmpty(text);
}

// Builds the map key, e.g. ("App", "Main", "Size") gives "app\1main\1size\1". A null part counts
// as an empty one, so both find the same entry.
std::wstring ProfileCacheList::Fold(const wchar_t* name, const wchar_t* section, const wchar_t* key)
{
    std::wstring folded;
    for (const wchar_t* part : {name, section, key}) {
        for (const wchar_t* c = OrEmpty(part); *c; ++c)
            folded += ToLowerW(*c);
        // A separator no name holds, so that ("ab", "c") and ("a", "bc") differ.
        folded += L'\x1';
    }
    return folded;
}

int ProfileCacheList::Find(const wchar_t* name, const wchar_t* section, const wchar_t* key) const
{
    const auto it = m_index.find(Fold(name, section, key));
    return it == m_index.end() ? -1 : it->second;
}

// Expects a triple that is not in the list yet: emplace leaves an existing mapping alone, so Find
// would go on giving the older entry while the returned index names the new one. Growth of the
// vector can move the entries, so a reference from At does not outlive an Add.
int ProfileCacheList::Add(const ProfileC_1& entry)
{
    const int index = GetSize();
    m_entries.push_back(entry);
    m_index.emplace(Fold(entry.GetName(), entry.GetSection(), entry.GetKey()), index);
    return index;
}

// An empty key is not a null key: it removes just the entry whose key is empty.
void ProfileCacheList::Remove(const wchar_t* name, const wchar_t* section, const wchar_t* key)
{
    const std::wstring sectionOnly = key ? std::wstring() : Fold(name, section, L"");
    const std::wstring one = key ? Fold(name, section, key) : std::wstring();
    const size_t before = m_entries.size();
    std::erase_if(m_entries, [&](const ProfileC_1& e) {
        return key ? Fold(e.GetName(), e.GetSection(), e.GetKey()) == one
                   : Fold(e.GetName(), e.GetSection(), L"") == sectionOnly;
    });
    // Erasing shifts the later entries: with a, b, c at 0, 1, 2, removing a puts b at 0 while the
    // map still says 1.
    if (m_entries.size() != before)
        Reindex();
}

void ProfileCacheList::RemoveAll()
{
    m_entries.clear();
    m_index.clear();
}

void ProfileCacheList::Reindex()
{
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(Fold(m_entries[i].GetName(), m_entries[i].GetSection(), m_entries[i].GetKey()),
                        static_cast<int>(i));
}

ProfileCacheList& ProfileIntCache()
{
    return State().ints;
}

ProfileCacheList& ProfileStringCache()
{
    return State().texts;
}

int FindCacheEntry(ProfileCacheList& cache, const wchar_t* name, const wchar_t* section, const wchar_t* key)
{
    if (!State().on || !section || !key)
        return -1;
    const int index = cache.Find(name, section, key);
    if (index >= 0)
        cache.At(index).CountHit();
    return index;
}

// Leaves the time of the last clearing alone; a caller that counts from it must set it itself.
void ClearCache(ProfileCacheList& cache, int trace)
{
    if (trace) {
        if (AfxGetMainWnd())
            MessageBeep(MB_ICONASTERISK);
        for (int i = 0; i < cache.GetSize(); ++i) {
            const ProfileC_1& e = cache.At(i);
            const CString key = e.GetKey();
            LogMessage(FormatText(L"Cache \t %s\t %s\t %s\t %s\t %s\t %d", e.GetName().Std(), e.GetSection().Std(),
                                  key.Std(), TraceValue(key, FormatText(L"%d", e.GetInt())).Std(),
                                  TraceValue(key, e.GetString()).Std(), e.GetHits())
                           .c_str());
        }
    }
    cache.RemoveAll();
}

int GetProfileCacheSwitch()
{
    return State().on;
}

// The lists are not emptied: entries cached before switching off are found again after switching
// on, unless they were cleared in between.
void SetProfileCacheSwitch(int on)
{
    State().on = on;
}

bool IsProfileCacheSwitchPending()
{
    return State().pending;
}

void SetProfileCacheSwitchPending(bool pending)
{
    State().pending = pending;
}

DWORD GetProfileCacheLastClearing()
{
    return State().lastClearing;
}

void SetProfileCacheLastClearing(DWORD seconds)
{
    State().lastClearing = seconds;
}

void ResetProfileCache()
{
    CacheState& s = State();
    s.ints.RemoveAll();
    s.texts.RemoveAll();
    s.lastClearing = 0;
    s.on = 1;
    s.pending = true;
}
