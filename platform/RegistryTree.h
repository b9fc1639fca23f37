// The key tree of the settings store and its text form.
//
// Text form (UTF-8, one item a line):
//   [HKEY_CURRENT_USER\Software\GorvaIT]   a key, by its full path
//   "name"=dword:0000002a                  a REG_DWORD value of that key
//   "name"="text"                          a REG_SZ value
//   @="text"                               the key's unnamed default value
// Inside quotes \\ \" \n \r \t and \xHH (other control characters) are the
// only escapes. Empty lines and lines starting with ';' are skipped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

// Windows' limits: key names 255 characters, value names 16,383, 512 levels.
constexpr size_t kRegMaxKeyName = 255;
constexpr size_t kRegMaxValueName = 16383;
constexpr size_t kRegMaxDepth = 512;

// The comparison form of a key or value name (simple upper case, the same
// in every process whatever its locale).
std::wstring FoldRegName(std::wstring_view name);

// False when a key name cannot be held: empty, too long, or with a control
// character (the text form has no escape for key names).
bool IsValidRegKeyName(std::wstring_view name);

struct RegValue {
    std::wstring name;   // first spelling; empty for the default value
    std::wstring folded;
    DWORD type = REG_NONE; // REG_DWORD or REG_SZ
    DWORD number = 0;
    std::wstring text;

    bool SameData(const RegValue& other) const
    {
        return type == other.type && number == other.number && text == other.text;
    }
};

// A key: subkeys and values, each kept sorted by folded name, so lookups
// are binary searches and enumeration by index is direct.
struct RegNode {
    std::wstring name; // first spelling
    std::wstring folded;
    std::vector<std::unique_ptr<RegNode>> keys;
    std::vector<RegValue> values;

    RegNode* FindKey(std::wstring_view foldedName) const;
    // The subkey of that name, made when missing (*created tells which).
    RegNode* AddKey(const std::wstring& keyName, bool* created = nullptr);
    bool RemoveKey(std::wstring_view foldedName);

    const RegValue* FindValue(std::wstring_view foldedName) const;
    // Stores the data; an existing value keeps its spelling. False when the
    // value already held exactly this data.
    bool SetValue(RegValue value);
    bool RemoveValue(std::wstring_view foldedName);
};

struct RegParseError {
    size_t line = 0; // 1-based
    std::string reason;
};

// Fills root (which must be empty) from the text form. False on the first
// fault (bad UTF-8, unknown line, bad escape, bad number, a name past the
// limits, a value before any key, a key outside HKEY_CURRENT_USER); root is
// then left partly filled. Time n log n in the text's size. A later value
// of the same key and name wins over an earlier one.
bool ParseRegText(std::string_view text, RegNode& root, RegParseError& error);

// The text form of the tree, keys depth-first in sorted order.
std::string SerializeRegText(const RegNode& root);
