// The process-wide read cache of the settings profiles: one list of ints and
// one of texts, each entry keyed by store name, section and key compared
// ignoring case, in order of insertion. The lists are emptied when a value
// is added or updated more than 10 whole seconds (GetTickCount / 1000,
// unsigned) after the previous emptying; lookups never empty them, so a
// value only read again and again stays as long as nothing else is added.
// Everything here runs under the settings lock.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

// One cache entry.
class ProfileC_1 {
public:
    // The entry of a default construction holds -1.
    ProfileC_1() = default;
    ProfileC_1(const wchar_t* name, const wchar_t* section, const wchar_t* key, int value, const wchar_t* text);
    virtual ~ProfileC_1() = default;
    ProfileC_1(const ProfileC_1&) = default;
    ProfileC_1& operator=(const ProfileC_1&) = default;

    virtual void SetInt(int value) { m_int = value; }
    // A null text becomes empty.
    virtual void SetString(const wchar_t* text);
    virtual void CountHit() { ++m_hits; }
    virtual const CString& GetName() const { return m_name; }
    virtual const CString& GetSection() const { return m_section; }
    virtual const CString& GetKey() const { return m_key; }
    virtual int GetInt() const { return m_int; }
    virtual const CString& GetString() const { return m_text; }
    virtual int GetHits() const { return m_hits; }

private:
    CString m_name;
    CString m_section;
    CString m_key;
    int m_int = -1;
    CString m_text;
    int m_hits = 0;
};

// One list of entries with an index on the case-folded triple, so that a
// lookup does not walk the list.
class ProfileCacheList {
public:
    // Index of the entry or -1.
    int Find(const wchar_t* name, const wchar_t* section, const wchar_t* key) const;
    int Add(const ProfileC_1& entry);
    // Removes the entry of the triple, or with a null key every entry of
    // the section; the order of the others stays.
    void Remove(const wchar_t* name, const wchar_t* section, const wchar_t* key);
    void RemoveAll();
    int GetSize() const { return static_cast<int>(m_entries.size()); }
    ProfileC_1& At(int index) { return m_entries[static_cast<size_t>(index)]; }
    const ProfileC_1& At(int index) const { return m_entries[static_cast<size_t>(index)]; }

private:
    static std::wstring Fold(const wchar_t* name, const wchar_t* section, const wchar_t* key);
    void Reindex();

    std::vector<ProfileC_1> m_entries;
    std::unordered_map<std::wstring, int> m_index;
};

ProfileCacheList& ProfileIntCache();
ProfileCacheList& ProfileStringCache();

// Index of the entry (its hit count raised) or -1; -1 while the cache is
// switched off or for a null section or key.
int FindCacheEntry(ProfileCacheList& cache, const wchar_t* name, const wchar_t* section, const wchar_t* key);
// Empties the list; with trace set, first beeps (when the thread has a
// main window) and logs one "Cache " line per entry, secrets masked.
void ClearCache(ProfileCacheList& cache, int trace);

// The cache switch ("Debug\2009_09"/"UseProfileCache", start 1) and the
// flag that makes new profiles read it again (start set).
int GetProfileCacheSwitch();
void SetProfileCacheSwitch(int on);
bool IsProfileCacheSwitchPending();
void SetProfileCacheSwitchPending(bool pending);
// Time of the last clearing in whole seconds of the tick count.
DWORD GetProfileCacheLastClearing();
void SetProfileCacheLastClearing(DWORD seconds);

// Back to the start state: both lists empty, last clearing 0, switch 1 and
// pending (tests).
void ResetProfileCache();
