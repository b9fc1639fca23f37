/*
 * Answers the registry calls from a tree of keys that the settings store lends out for the length
 * of one callback. A handle is turned into a copied path with access rights, the subkey text is
 * split and folded onto that path, and the result is looked up from the root again on each use.
 * Reads go through RegStoreRead and edits through RegStoreChange, where setting the changed flag
 * is what gets the tree saved. Handles below HKEY_LOCAL_MACHINE are answered before the store is
 * touched. The callbacks run while the store is locked, so they must not call a registry function
 * themselves.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/RegistryTree.h"

namespace {

using KeyPath = std::vector<std::wstring>; // folded names below the root

// An open key is remembered by path and not by node, because the store may replace its whole tree
// between two calls when the file has changed. A node pointer would dangle then; a path is simply
// looked up anew.
struct OpenKey {
    bool machine = false; // below HKEY_LOCAL_MACHINE: always empty
    KeyPath path;
    REGSAM access = KEY_ALL_ACCESS;
};

// Maps handle numbers to open keys for the whole process, under a mutex of its own. Get hands out
// a copy, so the mutex is free again before the store is entered and a RegCloseKey on another
// thread cannot pull the entry away in mid-call.
class HandleTable {
public:
    static HandleTable& Instance()
    {
        // Left allocated on purpose: objects destroyed at exit may still use or close their
        // handles.
        static HandleTable* table = new HandleTable;
        return *table;
    }

    bool Get(HKEY h, OpenKey& out)
    {
        // The predefined keys have no table entry. Both stand for an empty path, the root, with
        // full access; the machine flag tells them apart.
        if (h == HKEY_CURRENT_USER || h == HKEY_LOCAL_MACHINE) {
            out = OpenKey{h == HKEY_LOCAL_MACHINE, {}, KEY_ALL_ACCESS};
            return true;
        }
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = m_open.find(reinterpret_cast<uintptr_t>(h));
        if (it == m_open.end())
            return false;
        out = it->second;
        return true;
    }

    HKEY Add(OpenKey key)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Numbers count up and are not handed out again after a close, so a stale handle is
        // reported as invalid instead of reaching a key opened later.
        const uintptr_t id = m_next++;
        m_open.emplace(id, std::move(key));
        return reinterpret_cast<HKEY>(id);
    }

    bool Remove(HKEY h)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // The erase count tells whether the handle was open, so closing it twice fails the second
        // time.
        return m_open.erase(reinterpret_cast<uintptr_t>(h)) > 0;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<uintptr_t, OpenKey> m_open;
    uintptr_t m_next = 0x1000;
};

// Adds the specific rights that the generic bits stand for, since Lookup compares specific bits. A
// request of 0x80000000 becomes 0x80020019: KEY_READ is added and the generic bit stays set.
REGSAM EffectiveAccess(REGSAM access)
{
    constexpr REGSAM kMaximumAllowed = 0x02000000, kGenericAll = 0x10000000;
    constexpr REGSAM kGenericWrite = 0x40000000, kGenericRead = 0x80000000;
    if (access & (kMaximumAllowed | kGenericAll))
        access |= KEY_ALL_ACCESS;
    if (access & kGenericRead)
        access |= KEY_READ;
    if (access & kGenericWrite)
        access |= KEY_WRITE;
    return access;
}

// Splits a subkey path into its names (as spelled).
LONG SplitPath(LPCWSTR subKey, std::vector<std::wstring>& names)
{
    names.clear();
    // A null subkey counts as the empty path, which yields no names and so means hKey's own key.
    std::wstring_view p = subKey ? subKey : L"";
    // Just one trailing backslash is dropped. "A\B\" gives A and B, while "A\\" still has a
    // backslash after A, so the next name is empty and the path is refused.
    if (!p.empty() && p.back() == L'\\')
        p.remove_suffix(1);
    // An empty path skips the loop. Otherwise the loop ends at the break after the last name or at
    // a bad name; in that case names holds the part already split and must not be used.
    for (size_t start = 0; !p.empty();) {
        const size_t cut = std::min(p.find(L'\\', start), p.size());
        const std::wstring_view name = p.substr(start, cut - start);
        if (name.empty())
            return ERROR_BAD_PATHNAME;
        if (!IsValidRegKeyName(name))
            return ERROR_INVALID_PARAMETER;
        names.emplace_back(name);
        if (cut == p.size())
            break;
        start = cut + 1;
    }
    return ERROR_SUCCESS;
}

// base + the folded names; false past the depth limit.
bool JoinPath(const KeyPath& base, const std::vector<std::wstring>& names, KeyPath& out)
{
    if (base.size() + names.size() > kRegMaxDepth)
        return false;
    out = base;
    for (const auto& n : names)
        out.push_back(FoldRegName(n));
    return true;
}

// The key of the first count names of path, or null.
RegNode* Resolve(const RegNode& root, const KeyPath& path, size_t count)
{
    // One walk serves both the const tree of a read and the writable tree of a change. Callers
    // under RegStoreRead must treat the result as const, as ReadKey does by binding it to a const
    // pointer.
    RegNode* node = const_cast<RegNode*>(&root);
    // Stops at the first missing name. A count of 0 returns the root itself, which is how the
    // parent of a top-level key is found.
    for (size_t i = 0; i < count && node; ++i)
        node = node->FindKey(path[i]);
    return node;
}

RegNode* Resolve(const RegNode& root, const KeyPath& path)
{
    return Resolve(root, path, path.size());
}

// The size in bytes as callers see it, with the NUL that the stored text lacks: "abc" takes (3 +
// 1) * 4 = 16 bytes with a 4-byte wchar_t.
DWORD DataSize(const RegValue& v)
{
    return v.type == REG_DWORD ? 4 : static_cast<DWORD>((v.text.size() + 1) * sizeof(wchar_t));
}

// Fills the caller's type, data and size for both the query and the value enumerator. The type is
// written first, so it is known even when the buffer turns out too small. Both callers have
// already refused a data pointer without a size pointer.
LONG CopyData(const RegValue& v, DWORD* type, BYTE* data, DWORD* cbData)
{
    if (type)
        *type = v.type;
    if (!cbData)
        return ERROR_SUCCESS;
    const DWORD size = DataSize(v);
    if (!data) {
        *cbData = size;
        return ERROR_SUCCESS;
    }
    // Nothing is copied in part. For "abc", a 12-byte buffer stays untouched and *cbData becomes
    // 16, the size to retry with.
    if (*cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    if (v.type == REG_DWORD) {
        std::memcpy(data, &v.number, 4);
    } else {
        std::memcpy(data, v.text.c_str(), size);
    }
    *cbData = size;
    return ERROR_SUCCESS;
}

// *cch counts the NUL on entry but not on return. A name of 5 characters needs *cch of at least 6
// and leaves 5 behind, so an enumeration loop must set it back to the buffer size before the next
// call. When the buffer is too small, *cch is left as it was.
LONG CopyName(const std::wstring& name, LPWSTR buffer, DWORD* cch)
{
    if (*cch <= name.size())
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The value a RegSetValueExW call describes, or the reason it is refused.
LONG MakeValue(LPCWSTR valueName, DWORD type, const BYTE* data, DWORD cbData, RegValue& value)
{
    value.name = valueName ? valueName : L"";
    if (value.name.size() > kRegMaxValueName)
        return ERROR_INVALID_PARAMETER;
    value.type = type;
    if (type == REG_DWORD) {
        if (cbData != 4 || !data)
            return ERROR_INVALID_PARAMETER;
        // Copied bytewise because the caller's buffer need not be aligned for a DWORD.
        std::memcpy(&value.number, data, 4);
        return ERROR_SUCCESS;
    }
    if (type != REG_SZ)
        return ERROR_NOT_SUPPORTED;
    // Refuses a size that cuts a character in half and a null pointer with a size. A size of 0 is
    // accepted and stores the empty text.
    if (cbData % sizeof(wchar_t) != 0 || (cbData && !data))
        return ERROR_INVALID_PARAMETER;
    const size_t units = cbData / sizeof(wchar_t);
    value.text.resize(units);
    if (units)
        std::memcpy(value.text.data(), data, cbData);
    // The stored text ends before its first NUL, and one without a NUL is kept whole. The 24 bytes
    // of "ab", NUL, "cd", NUL become "ab", which reads back as 12 bytes.
    const size_t nul = value.text.find(L'\0');
    if (nul != std::wstring::npos)
        value.text.resize(nul);
    return ERROR_SUCCESS;
}

// The open key behind hKey, checked for the access an operation needs.
LONG Lookup(HKEY hKey, REGSAM needed, OpenKey& key)
{
    if (!HandleTable::Instance().Get(hKey, key))
        return ERROR_INVALID_HANDLE;
    // All the needed bits must be present; a need of 0 passes for any open handle.
    if ((key.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// The key a call names: the open key hKey names, subKey's names below it,
// and the full path they make.
struct Target {
    OpenKey base;
    // Kept as spelled, because CreateMissing gives new keys this spelling.
    std::vector<std::wstring> names;
    // Folded, for lookups from the root; it starts with base.path.
    KeyPath full;
};

// Asks for no access right here, since opening needs none on hKey and creating tests its own right
// once a key proves missing. An invalid handle is reported before a bad path.
LONG FindTarget(HKEY hKey, LPCWSTR subKey, Target& target)
{
    LONG rc = Lookup(hKey, 0, target.base);
    if (rc == ERROR_SUCCESS)
        rc = SplitPath(subKey, target.names);
    if (rc == ERROR_SUCCESS && !JoinPath(target.base.path, target.names, target.full))
        rc = ERROR_INVALID_PARAMETER;
    return rc;
}

// The start of opening a key: *phkResult emptied, the target found.
LONG StartOpen(HKEY hKey, LPCWSTR subKey, PHKEY phkResult, Target& target)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return FindTarget(hKey, subKey, target);
}

// The new handle gets the rights asked for; those of the handle it was opened from play no part.
HKEY AddHandle(bool machine, const KeyPath& path, REGSAM access)
{
    return HandleTable::Instance().Add(OpenKey{machine, path, EffectiveAccess(access)});
}

// Reads the key an open handle names: ERROR_KEY_DELETED when it is gone.
template <class Fn>
LONG ReadKey(const OpenKey& key, Fn&& fn)
{
    // The node belongs to the store and is valid just inside the callback, so fn must copy out
    // what the caller needs.
    return RegStoreRead([&](const RegNode& root) -> LONG {
        const RegNode* node = Resolve(root, key.path);
        return node ? fn(*node) : static_cast<LONG>(ERROR_KEY_DELETED);
    });
}

// The writing twin of ReadKey. A key that was deleted since its handle was opened is reported and
// not made again. fn must set changed when it alters the node, or the edit is not saved.
template <class Fn>
LONG ChangeKey(const OpenKey& key, Fn&& fn)
{
    return RegStoreChange([&](RegNode& root, bool& changed) -> LONG {
        RegNode* node = Resolve(root, key.path);
        return node ? fn(*node, changed) : static_cast<LONG>(ERROR_KEY_DELETED);
    });
}

LONG OpenExisting(const Target& target, REGSAM access, PHKEY phkResult)
{
    const LONG rc = RegStoreRead([&](const RegNode& root) -> LONG {
        // Two lookups in the same callback, so both see one state of the tree. They separate a
        // deleted hKey from a missing subkey, and RegCreateKeyExW makes keys just for the second
        // answer.
        if (!Resolve(root, target.base.path))
            return ERROR_KEY_DELETED;
        return Resolve(root, target.full) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
    if (rc == ERROR_SUCCESS)
        *phkResult = AddHandle(false, target.full, access);
    return rc;
}

// Makes the target's missing keys; *created tells whether any was missing
// (another process may have made them meanwhile).
LONG CreateMissing(const Target& target, bool* created)
{
    return ChangeKey(target.base, [&](RegNode& node, bool& changed) -> LONG {
        RegNode* at = &node;
        for (const auto& name : target.names) {
            // Looked up again although OpenExisting found the path incomplete, because the store
            // was unlocked in between.
            RegNode* next = at->FindKey(FoldRegName(name));
            // The right is needed from the first missing key on, and that test comes before
            // anything is added. For A\B\C with A present, a handle without the right is refused
            // at B and the tree stays unchanged.
            if (!next && !(target.base.access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            if (!next) {
                next = at->AddKey(name);
                changed = true;
            }
            at = next;
        }
        *created = changed;
        return ERROR_SUCCESS;
    });
}

} // namespace

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR subKey, DWORD, REGSAM access, PHKEY phkResult)
{
    Target target;
    const LONG rc = StartOpen(hKey, subKey, phkResult, target);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!target.base.machine)
        return OpenExisting(target, access, phkResult);
    // The machine root has no subkeys, so it can be opened again itself but no name below it
    // exists.
    if (!target.names.empty())
        return ERROR_FILE_NOT_FOUND;
    *phkResult = AddHandle(true, {}, access);
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, const void*,
                        PHKEY phkResult, DWORD* disposition)
{
    // Null is refused here, unlike in RegOpenKeyExW. An empty text passes and opens hKey's own key
    // again.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    Target target;
    LONG rc = StartOpen(hKey, subKey, phkResult, target);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (target.base.machine)
        return ERROR_ACCESS_DENIED;
    // Opening first spares the lock when the key exists, as it mostly does.
    rc = OpenExisting(target, access, phkResult);
    bool created = false;
    // Other failures, ERROR_KEY_DELETED among them, go back to the caller without an attempt to
    // create.
    if (rc == ERROR_FILE_NOT_FOUND) {
        rc = CreateMissing(target, &created);
        if (rc == ERROR_SUCCESS)
            *phkResult = AddHandle(false, target.full, access);
    }
    // When another process made the key between the two steps, created stays false and the caller
    // is told that it opened an existing key.
    if (rc == ERROR_SUCCESS && disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return rc;
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* cbData)
{
    OpenKey key;
    const LONG rc = Lookup(hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (data && !cbData)
        return ERROR_INVALID_PARAMETER;
    if (key.machine)
        return ERROR_FILE_NOT_FOUND;
    // Folded before the store is entered, to keep the work under its lock short. A null name
    // becomes the empty one, the default value.
    const std::wstring folded = FoldRegName(valueName ? valueName : L"");
    return ReadKey(key, [&](const RegNode& node) -> LONG {
        const RegValue* v = node.FindValue(folded);
        return v ? CopyData(*v, type, data, cbData) : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD cbData)
{
    OpenKey key;
    LONG rc = Lookup(hKey, KEY_SET_VALUE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (key.machine)
        return ERROR_ACCESS_DENIED;
    RegValue value;
    // The value is built and checked first, so bad input is refused without taking the store's
    // lock.
    rc = MakeValue(valueName, type, data, cbData, value);
    if (rc != ERROR_SUCCESS)
        return rc;
    return ChangeKey(key, [&](RegNode& node, bool& changed) -> LONG {
        // The callback runs at most once per call, so the value can be moved out of it. When
        // SetValue reports no change, the file is not written.
        changed = node.SetValue(std::move(value));
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR valueName)
{
    OpenKey key;
    const LONG rc = Lookup(hKey, KEY_SET_VALUE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (key.machine)
        return ERROR_ACCESS_DENIED;
    const std::wstring folded = FoldRegName(valueName ? valueName : L"");
    return ChangeKey(key, [&](RegNode& node, bool& changed) -> LONG {
        changed = node.RemoveValue(folded);
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR subKey)
{
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    Target target;
    const LONG rc = FindTarget(hKey, subKey, target);
    if (rc != ERROR_SUCCESS)
        return rc;
    const KeyPath& full = target.full;
    // An empty path is the root, which cannot be deleted. The test also keeps size() - 1 and
    // back() below within bounds.
    if (target.base.machine || full.empty())
        return ERROR_ACCESS_DENIED;
    return RegStoreChange([&](RegNode& root, bool& changed) -> LONG {
        // Works from the root and not through ChangeKey, because removing a key takes its parent.
        RegNode* parent = Resolve(root, full, full.size() - 1);
        const RegNode* target = parent ? parent->FindKey(full.back()) : nullptr;
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        // Subkeys must be deleted first, from the bottom up; values go together with their key.
        // Handles still open on it answer ERROR_KEY_DELETED afterwards.
        if (!target->keys.empty())
            return ERROR_ACCESS_DENIED;
        changed = parent->RemoveKey(full.back());
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD index, LPWSTR name, DWORD* cchName, DWORD*, LPWSTR keyClass,
                      DWORD* cchClass, void* lastWriteTime)
{
    OpenKey key;
    const LONG rc = Lookup(hKey, KEY_ENUMERATE_SUB_KEYS, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!name || !cchName)
        return ERROR_INVALID_PARAMETER;
    if (lastWriteTime)
        return ERROR_NOT_SUPPORTED;
    if (key.machine)
        return ERROR_NO_MORE_ITEMS;
    return ReadKey(key, [&](const RegNode& node) -> LONG {
        // The index counts in the tree as it is at this call. Deleting subkey 0 moves subkey 1 to
        // index 0, so a loop that deletes while counting up would skip keys.
        if (index >= node.keys.size())
            return ERROR_NO_MORE_ITEMS;
        const LONG copied = CopyName(node.keys[index]->name, name, cchName);
        // With a class size of 0 there is no room even for the NUL, so the buffer is not written.
        if (copied == ERROR_SUCCESS && keyClass && cchClass) {
            if (*cchClass > 0)
                keyClass[0] = L'\0';
            *cchClass = 0;
        }
        return copied;
    });
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD index, LPWSTR valueName, DWORD* cchValueName, DWORD*, DWORD* type,
                      BYTE* data, DWORD* cbData)
{
    OpenKey key;
    const LONG rc = Lookup(hKey, KEY_QUERY_VALUE, key);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (!valueName || !cchValueName || (data && !cbData))
        return ERROR_INVALID_PARAMETER;
    if (key.machine)
        return ERROR_NO_MORE_ITEMS;
    return ReadKey(key, [&](const RegNode& node) -> LONG {
        if (index >= node.values.size())
            return ERROR_NO_MORE_ITEMS;
        const RegValue& v = node.values[index];
        const LONG copied = CopyName(v.name, valueName, cchValueName);
        // The name comes first: if it does not fit, type and data stay untouched. If just the data
        // do not fit, the name and its length are already filled in, so both sizes must be set
        // again before a retry.
        return copied == ERROR_SUCCESS ? CopyData(v, type, data, cbData) : copied;
    });
}

LSTATUS RegCloseKey(HKEY hKey)
{
    // The predefined keys are not in the table, where Remove would report them as invalid.
    if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return HandleTable::Instance().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
