// Pattern codes, pattern file names and folders, and the legacy
// pattern-block area. A code is a product pattern code (digits, or three
// characters beginning with a letter), a user pattern name (eight characters
// with a separator in the fifth place) or a path. ".tvk" is the pattern as
// text, ".tvh" its archive form, ".tvq" a numbered file ("%05d.tvq").
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/CString.h"

class CFile;

// Digits only (also the empty text): their value; three characters, a
// letter first (A..Z either case worth 10..35) and no ':' second: letter *
// 100 + the number from the second character; else -1. Null gives 0.
int PatCodeToNumber(const wchar_t* code);
// PatCodeToNumber - 100; null gives 0.
int PatCodeToPatBlockNo(const wchar_t* code);
// "%05d.tvq" of the number for a short code (under eight characters, its
// first character not above 255 and no lead byte) that has a number; any
// other code followed by ".tvq".
CString PatCodeToTVQName(const wchar_t* code);
// More than seven characters, and the title (the file name without
// extension when the path has a separator, else the whole text) is eight
// characters with one of _-=#$%&@~^!'+;,.()[]{} fifth.
bool IsUserPatName(const wchar_t* path);

// The folder (ending in a backslash) of a code's pattern: the product's
// pattern folder, or the user's (user flag, or a code over six characters);
// with subFolder the sub-folder of the name ("0\" for 12345 less four
// characters, "_\" for four-character names); with check only an existing
// sub-folder. Empty for a drive path or a path from the root.
CString GetPatFolder(const wchar_t* code, bool user, bool subFolder, bool check);
// GetPatFolder with the pattern folder given (ending in a backslash).
CString GetPatFolderIn(const CString& folder, const wchar_t* code, bool subFolder, bool check);
// The same, counting its calls (GetPatFolderCalls).
CString GetPatFolderCounted(const wchar_t* code, bool subFolder, bool check, bool user);
long long GetPatFolderCalls();
// The first layout folder holding code + ".tvk", with a trailing
// backslash; empty when none or when nameTest is on and the code is no
// user pattern name.
CString FindUserPatFolder(const wchar_t* code, bool nameTest);
// The path of an existing pattern file for the code, or empty.
CString FindPatFile(const wchar_t* code);
// The code itself when it names a non-empty file; else the product folder's
// code + ".tvq" or PatCodeToTVQName when it exists; else code + ".tvq".
CString GetPatTVQPath(const wchar_t* code);
// Where a user pattern file belongs in the user pattern folder (its
// sub-folder, made when "BAPat"/"TVxMakeSubFolder" is set); the user
// pattern folder for an empty path.
CString GetUserPatPath(const wchar_t* path);

// Adds an existing folder to the front of the layout folders unless it is
// listed (exact compare); false only when the path is not a folder.
bool AddOncePatPath(const wchar_t* folder);
// The same at the end of the layout folders, so that it never shadows the
// folders listed before it.
bool AppendOncePatPath(const wchar_t* folder);
// The layout folders in lookup order: those put first, most recent first,
// then those appended, oldest first.
std::vector<CString> GetPatPaths();

// --- Legacy pattern-block area ------------------------------------------------------

constexpr int kPatKeyRecordSize = 20;
using PatKeyRecord = std::array<uint8_t, kPatKeyRecordSize>;

// "c:\kavomast\patblock\Pat" and "c:\kavomast\patblock\PatKey".
CString GetPatBlockPath();
CString GetPatKeyPath();
// "%s%03d" of GetPatBlockPath and the block number; empty when the number
// is negative.
CString LegacyPatBlockPath(const wchar_t* code);

// The 256-byte header of a legacy pattern file.
struct PatFileHead {
    uint8_t bytes[256] = {};

    // Reads the header from offset 0 and leaves the file at 256; a file
    // error is ignored. 1.
    int Read(CFile& file);
    // The little-endian 32-bit value at byte 13 (the key file's count).
    int32_t KeyCount() const;
};

// Loads the key table once per process: true when loaded (now or before),
// false when the key file is missing or cannot be opened. At most
// (file size - 256) / 20 records are taken, whatever the header says.
bool LoadPatKeyTable();
// Forgets the loaded table (tests).
void UnloadPatKeyTable();
// The first record whose 16-bit key is not 0 and equals key; false when none.
bool FindPatKey(int key, PatKeyRecord* record);

// Writes the pattern of one legacy block as the single file
// PatCodeToTVQName(code) in folder (the work folder when empty): file
// information, the 64-byte name, the key record and (size / 2) + 1 chunks
// of block data. False for a code or name that is no bare file name, a
// missing key or block, or a failed write.
bool ConvertPatBlockFile(const wchar_t* code, const wchar_t* name, const wchar_t* folder);

// Loads the pattern file source (its layout by extension), evaluates it,
// sets its size lines to their lengths and writes it whole to target (the
// layout of the target's extension); false when either file fails.
bool RecalcPatternFile(const wchar_t* source, const wchar_t* target);
