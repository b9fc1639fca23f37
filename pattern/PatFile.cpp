/*
 * Turns a pattern code into a number, a file name and a folder, looks for its file in a fixed
 * order of places, and rebuilds an old block as one numbered file. Codes pass through
 * PatCodeToNumber and PatCodeToTVQName first; the folder functions cut the sub-folder out of the
 * resulting name, and FindPatFile combines those with the layout folders. The layout folder list
 * and the key table are shared by the whole process, each behind its own lock. FindPatKey searches
 * only what is in memory, so LoadPatKeyTable has to run before it.
 */
#include "pattern/PatFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include "draw2d/FileInf.h"
#include "pattern/MaPat.h"
#include "platform/CodePage.h"
#include "platform/CrtNumbers.h"
#include "platform/File.h"
#include "platform/FileApi.h"
#include "platform/MemFile.h"
#include "platform/MsvcFormat.h"
#include "platform/SafeReplace.h"
#include "platform/SettingsSnapshot.h"
#include "platform/SysTime.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"

namespace {

// all_of is true for an empty range, so an empty text counts as digits and PatCodeToNumber hands
// it to WinWtoi instead of giving -1.
bool IsDigits(const CString& s)
{
    return std::all_of(s.Std().begin(), s.Std().end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

int LetterValue(wchar_t c)
{
    // Starting at 10 puts letter codes directly above the three-digit ones: 999 is the highest of
    // those, and "A00" gives 1000.
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    return -1;
}

CString DropLast(const CString& s, int n)
{
    // The clamp turns a text shorter than n into an empty one instead of passing Left a negative
    // count.
    return s.Left(std::max(0, s.GetLength() - n));
}

// --- Layout folders ------------------------------------------------------------------

struct PatPathList {
    // Taken shared by GetPatPaths and exclusively by AddPatPathOnce. The order of the folders is
    // the lookup order, and no folder is listed twice.
    std::shared_mutex lock;
    std::vector<CString> folders;
};

PatPathList& PatPaths()
{
    static PatPathList list;
    return list;
}

// A plain call count on which no other data depends, so relaxed order is enough.
std::atomic<long long> g_patFolderCalls{0};

// --- Legacy key table ----------------------------------------------------------------

struct KeyTable {
    std::mutex lock;
    // Set only after every record was read; a failed load leaves it false and the next call tries
    // again.
    bool loaded = false;
    std::vector<PatKeyRecord> records;
};

KeyTable& Keys()
{
    static KeyTable table;
    return table;
}

// Low byte first, then taken as signed: 2C 01 gives 300, FF FF gives -1.
int16_t Le16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

// A code or name that may become a bare file name: no separator, no "..",
// no drive colon, no control character.
bool IsBareNamePart(const CString& s)
{
    // The two dots are refused anywhere, so "A..B" fails too. An empty text passes;
    // ConvertPatBlockFile tests the code for that itself.
    if (s.Find(L"..") >= 0)
        return false;
    return std::none_of(s.Std().begin(), s.Std().end(),
                        [](wchar_t c) { return c == L'\\' || c == L'/' || c == L':' || c < 0x20 || c == 0x7F; });
}

// The date of the first conversion in the process.
const SYSTEMTIME& ConversionDate()
{
    // Evaluated once, so all files converted by one process carry the same date, even when the run
    // passes midnight.
    static const SYSTEMTIME date = [] {
        SYSTEMTIME t{};
        GetLocalTime(&t);
        return t;
    }();
    return date;
}

std::string NameField(const wchar_t* name)
{
    std::u16string units(32, u'\0');
    const std::wstring text = name ? name : L"";
    // Stopping at 31 leaves the last of the 32 units zero, so the field is terminated however long
    // the name is. A character beyond 16 bits becomes one U+FFFD rather than two units.
    for (size_t i = 0; i < text.size() && i < 31; ++i)
        units[i] = text[i] > 0xFFFF ? u'\uFFFD' : char16_t(text[i]);
    std::string bytes(64, '\0');
    for (size_t i = 0; i < 32; ++i) {
        // Written low byte first whatever the machine's own order is: "A" becomes 41 00.
        bytes[2 * i] = char(units[i] & 0xFF);
        bytes[2 * i + 1] = char(units[i] >> 8);
    }
    return bytes;
}

// The block's data after its header: (size / 2) + 1 chunks of at most 512
// bytes, fewer at the file's end.
bool AppendBlockChunks(const CString& blockPath, int size, std::string& out)
{
    CFile block;
    if (!block.Open(blockPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        // Called for the file position: Read leaves the file at 256, where the chunks begin. The
        // header bytes are not used here.
        PatFileHead head;
        head.Read(block);
        if (block.GetLength() < 256)
            return false;
        char chunk[512];
        // A size of 5 gives 5 / 2 + 1 = 3 chunks, at most 1536 bytes; a size of 0 still copies
        // one.
        for (int i = 0; i < size / 2 + 1; ++i) {
            const UINT got = block.Read(chunk, sizeof chunk);
            out.append(chunk, got);
            // A short read is the end of the file and counts as success.
            if (got < sizeof chunk)
                break;
        }
        block.Close();
        return true;
    } catch (const CFileException&) {
        block.Abort();
        return false;
    }
}

} // namespace

// --- Codes -------------------------------------------------------------------------

int PatCodeToNumber(const wchar_t* code)
{
    if (!code)
        return 0;
    const CString c(code);
    if (IsDigits(c))
        return WinWtoi(code);
    // The colon test keeps a drive root such as "C:\" from being read as a letter code. "A12"
    // gives 10 * 100 + 12 = 1012.
    if (c.GetLength() == 3 && LetterValue(c[0]) >= 0 && c[1] != L':')
        return LetterValue(c[0]) * 100 + WinWtoi(code + 1);
    return -1;
}

int PatCodeToPatBlockNo(const wchar_t* code)
{
    // Code "123" is block 23 and "A05" block 905. Codes below 100 and codes without a number come
    // out negative, which LegacyPatBlockPath turns into an empty path.
    return code ? PatCodeToNumber(code) - 100 : 0;
}

CString PatCodeToTVQName(const wchar_t* code)
{
    const CString c(code ? code : L"");
    // The range test must stand before the cast to BYTE, which would cut a wide character down to
    // an unrelated byte. "12" gives 00012.tvq and "A05" 01005.tvq, while the eight digits 12345678
    // keep their own name.
    const bool shortCode = !c.IsEmpty() && unsigned(c[0]) <= 255 && !IsDBCSLeadByte(BYTE(c[0])) && c.GetLength() < 8;
    const int number = shortCode ? PatCodeToNumber(c) : -1;
    // A code without a number keeps its own name, so no two share one.
    if (number < 0)
        return c + L".tvq";
    return CString(FormatText(L"%05d.tvq", number));
}

bool IsUserPatName(const wchar_t* path)
{
    const CString p(path ? path : L"");
    if (p.GetLength() <= 7)
        return false;
    // The extension is dropped only when there is a separator: "x\ABCD-001.tvk" passes, but a bare
    // "ABCD-001.tvk" is measured with its extension and fails.
    const CString title = p.FindOneOf(L"\\/") >= 0 ? GetBaseNameCS(p) : p;
    static const wchar_t kSeparators[] = L"_-=#$%&@~^!'+;,.()[]{}";
    return title.GetLength() == 8 && std::wcschr(kSeparators, title[4]) != nullptr;
}

// --- Folders -----------------------------------------------------------------------

namespace {

// A drive path or a path from the root has no pattern folder.
bool IsRootedCode(const CString& c) { return c.GetLength() > 2 && (c[1] == L':' || c[0] == L'\\'); }

} // namespace

CString GetPatFolder(const wchar_t* code, bool user, bool subFolder, bool check)
{
    const CString c(code ? code : L"");
    if (IsRootedCode(c))
        return CString();
    return GetPatFolderIn(user || c.GetLength() > 6 ? GetUser_PatData() : GetKAVO_PatData(), code, subFolder, check);
}

CString GetPatFolderIn(const CString& folder, const wchar_t* code, bool subFolder, bool check)
{
    const CString c(code ? code : L"");
    if (IsRootedCode(c))
        return CString();
    if (c.IsEmpty() || !subFolder)
        return folder;
    // A code of up to three characters is first widened to its numbered name, so "12" becomes
    // "00012" and lands in "0\", the same sub-folder as "01234". "ABCD-001" goes to "ABCD\"; names
    // over eight characters get no sub-folder.
    const CString name = c.GetLength() <= 3 ? DropLast(PatCodeToTVQName(c), 4) : c;
    CString sub;
    if (name.GetLength() >= 5 && name.GetLength() <= 8)
        sub = DropLast(name, 4) + L"\\";
    else if (name.GetLength() == 4)
        sub = L"_\\";
    // Without check the sub-folder's path is returned even if it does not exist; GetUserPatPath
    // needs that to create it.
    if (!check || IsFolderCS(folder + sub))
        return folder + sub;
    return folder;
}

CString GetPatFolderCounted(const wchar_t* code, bool subFolder, bool check, bool user)
{
    g_patFolderCalls.fetch_add(1, std::memory_order_relaxed);
    // The flags are ordered differently in the two functions: user is last here and second there.
    // All are bool, so a mix-up would still compile.
    return GetPatFolder(code, user, subFolder, check);
}

long long GetPatFolderCalls()
{
    return g_patFolderCalls.load(std::memory_order_relaxed);
}

namespace {

bool AddPatPathOnce(const wchar_t* folder, bool first)
{
    const CString f(folder ? folder : L"");
    // The disk is asked before the lock is taken, so a slow drive does not hold up readers of the
    // list.
    if (!IsFolderCS(f))
        return false;
    PatPathList& list = PatPaths();
    // One exclusive lock covers both the search and the insertion; otherwise two threads could add
    // the same folder twice.
    std::unique_lock<std::shared_mutex> guard(list.lock);
    if (std::find(list.folders.begin(), list.folders.end(), f) == list.folders.end()) {
        list.folders.insert(first ? list.folders.begin() : list.folders.end(), f);
        // Pattern lookups kept for an open snapshot search the new folder too.
        NoteOwnWrite();
    }
    return true;
}

} // namespace

bool AddOncePatPath(const wchar_t* folder)
{
    return AddPatPathOnce(folder, true);
}

bool AppendOncePatPath(const wchar_t* folder)
{
    return AddPatPathOnce(folder, false);
}

std::vector<CString> GetPatPaths()
{
    PatPathList& list = PatPaths();
    std::shared_lock<std::shared_mutex> guard(list.lock);
    // Hands out a copy, so callers can test files folder by folder without holding the lock.
    return list.folders;
}

CString FindUserPatFolder(const wchar_t* code, bool nameTest)
{
    if (nameTest && !IsUserPatName(code))
        return CString();
    const CString c(code ? code : L"");
    // The first hit wins, so a folder put in front hides the same code in later ones.
    for (const CString& folder : GetPatPaths())
        if (FileExists(folder + L"\\" + c + L".tvk"))
            return folder + L"\\";
    return CString();
}

CString GetPatTVQPath(const wchar_t* code)
{
    const CString c(code ? code : L"");
    if (FileExists(c, true) && !IsFolderCS(c))
        return c;
    const CString folder = GetKAVO_PatData();
    const bool unc = folder.Left(2) == L"\\\\";
    // For "12" this tries 12.tvq, then 00012.tvq.
    for (const CString& candidate : {folder + c + L".tvq", folder + PatCodeToTVQName(c)})
        if (FileExists(candidate, !unc))
            return candidate;
    // This name is not known to exist; FindPatFile and Pat::Load test it again.
    return c + L".tvq";
}

CString FindPatFile(const wchar_t* code)
{
    const CString c(code ? code : L"");
    if (c.IsEmpty())
        return CString();
    const int len = c.GetLength();
    const CString n = len <= 3 ? DropLast(PatCodeToTVQName(c), 4) : c;
    // With check on, p1 and u1 fall back to p0 and u0 when there is no sub-folder. For a code over
    // six characters the p and u folders are the same, because GetPatFolder then picks the user's.
    // For a rooted path all four are empty, and the candidates are the path itself plus an
    // extension.
    const CString p0 = GetPatFolder(c, false, false, true);
    const CString p1 = GetPatFolder(c, false, true, true);
    const CString u0 = GetPatFolder(c, true, false, true);
    const CString u1 = GetPatFolder(c, true, true, true);
    const CString l1 = FindUserPatFolder(c, true);
    const CString l0 = FindUserPatFolder(c, false);

    std::vector<CString> candidates;
    // Three-character codes prefer the numbered file to the text form; for other codes the .tvq
    // comes after all .tvk candidates. The order of the push_back calls is the order of
    // preference.
    if (len == 3)
        candidates.push_back(p1 + n + L".tvq");
    if (!l1.IsEmpty())
        candidates.push_back(l1 + n + L".tvk");
    if (len == 8)
        candidates.push_back(l0 + n + L".tvk");
    for (const CString* folder : {&p1, &p0, &u1, &u0})
        candidates.push_back(*folder + n + L".tvk");
    candidates.push_back(p1 + n + L".tvq");
    for (const CString& path : candidates)
        if (FileExists(path))
            return path;
    if (n.GetLength() != 8)
        if (const CString tvq = GetPatTVQPath(c); FileExists(tvq))
            return tvq;
    for (const CString& path : {n, c, l0 + n + L".tvk"})
        if (FileExists(path))
            return path;

    // A four-character code is tried once more as a five-character one: "1234" becomes "01234",
    // which moves the search from "_\" to "0\" and to 01234.tvq.
    if (len == 4 && unsigned(c[0]) <= 254) {
        const CString f = L"0" + c;
        const CString q0 = GetPatFolder(f, false, false, true);
        const CString q1 = GetPatFolder(f, false, true, true);
        for (const CString& path : {q1 + f + L".tvk", q0 + f + L".tvk", q1 + f + L".tvq", GetPatTVQPath(f), f, c})
            if (FileExists(path))
                return path;
    }
    return CString();
}

CString GetUserPatPath(const wchar_t* path)
{
    // Read once per process; a later change of the setting has no effect until the next start.
    static const int makeSubFolder = EnvKAVO_GetInt(L"BAPat", L"TVxMakeSubFolder", 0);
    const CString p(path ? path : L"");
    if (p.IsEmpty())
        return GetUser_PatData();
    const CString title = GetBaseNameCS(p);
    CString folder = GetPatFolder(title, true, true, false);
    if (!IsFolderCS(DelLastSepCS(folder)) && makeSubFolder != 0)
        CreateDirectoryW(DelLastSepCS(folder));
    // Tested again because creation may be switched off or may have failed; the file then belongs
    // directly in the user pattern folder.
    if (!IsFolderCS(DelLastSepCS(folder)))
        folder = GetPatFolder(title, true, false, false);
    return folder + GetFileNameCS(p);
}

// --- Legacy block area ---------------------------------------------------------------

CString GetPatBlockPath() { return L"c:\\kavomast\\patblock\\Pat"; }
CString GetPatKeyPath() { return L"c:\\kavomast\\patblock\\PatKey"; }

CString LegacyPatBlockPath(const wchar_t* code)
{
    const int block = PatCodeToPatBlockNo(code);
    if (block < 0)
        return CString();
    // Three digits are the least width, not a limit: "123" gives Pat023, "1234" gives Pat1134.
    return CString(FormatText(L"%s%03d", GetPatBlockPath().GetString(), block));
}

int PatFileHead::Read(CFile& file)
{
    // Cleared first, so that after a failed read KeyCount gives 0. An exception also skips the
    // Seek to 256; LoadPatKeyTable and OpenBlock therefore set the position themselves.
    std::memset(bytes, 0, sizeof bytes);
    try {
        file.Seek(0, CFile::begin);
        file.Read(bytes, sizeof bytes);
        file.Seek(256, CFile::begin);
    } catch (const CFileException&) {
    }
    return 1;
}

int32_t PatFileHead::KeyCount() const
{
    // Each byte is widened to unsigned before the shift, as a promoted int shifted by 24 could run
    // into the sign bit.
    return int32_t(uint32_t(bytes[13]) | (uint32_t(bytes[14]) << 8) | (uint32_t(bytes[15]) << 16) |
                   (uint32_t(bytes[16]) << 24));
}

bool LoadPatKeyTable()
{
    KeyTable& table = Keys();
    // Held during the whole read, so a second thread waits and then finds the table loaded.
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.loaded)
        return true;
    const CString path = GetPatKeyPath();
    if (!FileExists(path))
        return false;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        PatFileHead head;
        head.Read(file);
        const ULONGLONG length = file.GetLength();
        // The length test keeps the unsigned subtraction from wrapping. A file of 1256 bytes has
        // room for 1000 / 20 = 50 records: a header count of 80 is cut to 50, a negative one to 0.
        const long long fits = length > 256 ? (long long)((length - 256) / kPatKeyRecordSize) : 0;
        const long long count = std::clamp<long long>(head.KeyCount(), 0, fits);
        std::vector<PatKeyRecord> records(size_t(count), PatKeyRecord{});
        file.Seek(256, CFile::begin);
        for (auto& r : records)
            file.Read(r.data(), kPatKeyRecordSize);
        file.Close();
        // The shared table changes only here, after the last read that can throw.
        table.records = std::move(records);
        table.loaded = true;
        return true;
    } catch (const CFileException&) {
        file.Abort();
        return false;
    }
}

void UnloadPatKeyTable()
{
    KeyTable& table = Keys();
    std::lock_guard<std::mutex> guard(table.lock);
    table.loaded = false;
    table.records.clear();
}

bool FindPatKey(int key, PatKeyRecord* record)
{
    KeyTable& table = Keys();
    std::lock_guard<std::mutex> guard(table.lock);
    for (const PatKeyRecord& r : table.records) {
        const int k = Le16(r.data());
        // Key 0 matches nothing, not even a search for 0, so code "100" (block 0) has no record.
        // Among equal keys the first record wins.
        if (k != 0 && k == key) {
            if (record)
                *record = r;
            return true;
        }
    }
    return false;
}

bool ConvertPatBlockFile(const wchar_t* code, const wchar_t* name, const wchar_t* folder)
{
    const CString c(code ? code : L"");
    const CString title(name ? name : L"");
    const CString fileName = PatCodeToTVQName(c);
    if (c.IsEmpty() || !IsBareNamePart(c) || !IsBareNamePart(title) || !IsBareNamePart(fileName))
        return false;
    const SYSTEMTIME& date = ConversionDate();
    // The result needs no test: when loading fails the table is empty and FindPatKey below returns
    // false.
    LoadPatKeyTable();
    PatKeyRecord key{};
    const CString blockPath = LegacyPatBlockPath(c);
    if (blockPath.IsEmpty() || !FindPatKey(PatCodeToPatBlockNo(c), &key) || !FileExists(blockPath, true))
        return false;

    CMemFile out;
    // ReadSingleFileHead compares the first two texts, so changing them here would make Pat::Load
    // refuse the written files.
    FileInf info(L"KAVOPAT", L"1.0",
                 CString(FormatText(L"%04d/%02d/%02d %5d", int(date.wYear), int(date.wMonth), int(date.wDay),
                                    PatCodeToNumber(c))),
                 L"９８／０３／１０ Win32");
    if (!info.Write(out))
        return false;
    std::string bytes(out.Bytes().begin(), out.Bytes().end());
    // The reader depends on this order: the name at 0 and the key at 64 after the file
    // information, then the tables.
    bytes += NameField(title);
    bytes.append(reinterpret_cast<const char*>(key.data()), key.size());
    // The whole file is put together in memory, so a failure up to here leaves the target
    // untouched.
    if (!AppendBlockChunks(blockPath, Le16(key.data() + 2), bytes))
        return false;
    const CString target = AddLastSepCS(folder && *folder ? folder : GetWorkFolder().c_str()) + fileName;
    return SafeReplace(target.Std(), bytes);
}

bool RecalcPatternFile(const wchar_t* source, const wchar_t* target)
{
    MaPat pattern;
    if (!pattern.Load(source))
        return false;
    pattern.Recalc();
    // The size lines take their lengths from the evaluated pattern, so this has to follow Recalc.
    pattern.UpdateSizPLengths();
    return pattern.StoreFile(target);
}
