/*
 * Sorts files into kinds by their extension alone, without opening them. Picture and metafile
 * kinds use fixed names; table, shell and text kinds also or only use lists from the product INI
 * file. Those lists sit in one cache for the process, guarded by a mutex and read again when the
 * INI file's stamp changes. The kinds may overlap: with the default lists, "tga" is both a picture
 * and a shell extension.
 */
#include "draw2d/FileKinds.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/Collections.h"
#include "platform/FileStamp.h"
#include "system/Paths.h"
#include "system/ProductIni.h"
#include "system/StrToolsCS.h"

namespace {

enum ListId { kCsvList, kShellList, kTextList, kListCount };

struct ListKey {
    const wchar_t* key;
    // Holds backslash sequences spelled out, not real line breaks; ReadList unescapes them before
    // SplitList cuts at CR LF.
    const wchar_t* escapedDefault;
};

// Indexed by ListId, so the rows must keep the order of the enum.
constexpr ListKey kLists[kListCount] = {{L"File_C_SV_Ext", L"csv\\r\\ntsv\\r\\nssv\\r\\n"},
                                        {L"File_ShellExt", L"tga\\r\\nstl\\r\\n"},
                                        {L"File_Text_Ext", L"txt\\r\\nini\\r\\n"}};

// Atomic because FileKindListReads reads it without the cache's lock.
std::atomic<int> g_listReads{0};

CString ReadList(ListId id)
{
    return UnescapeText(ReadKAVOIniString(L"DocIB", kLists[id].key, kLists[id].escapedDefault));
}

std::vector<CString> SplitList(const CString& text)
{
    CStringArray pieces;
    SplitByTextCS(text, pieces, L"\r\n");
    std::vector<CString> lines;
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i)
        lines.push_back(pieces[i]);
    return lines;
}

// The three lists as of the INI file's stamp.
class ListCache {
public:
    bool Holds(ListId id, const CString& ext)
    {
        // Held through the search as well, since another thread's refill would replace the lines
        // being searched.
        std::lock_guard<std::mutex> hold(m_lock);
        const std::wstring path(KAVOIniPath());
        // Any difference in the stamp counts, not just a newer time. One stamp covers the whole
        // INI file, so all three lists are refilled together.
        if (!m_read || !(GetFileStamp(path) == m_stamp)) {
            for (int i = 0; i < kListCount; ++i)
                m_lines[i] = SplitList(ReadList(ListId(i)));
            // Taken after the reads: the product INI reader stamps the file
            // it read.
            m_stamp = GetFileStamp(path);
            m_read = true;
            ++g_listReads;
        }
        const std::vector<CString>& lines = m_lines[id];
        // An exact comparison with a lower-cased extension, so a list line must be in lower case
        // and without a dot to match.
        return std::find(lines.begin(), lines.end(), ext) != lines.end();
    }

private:
    std::mutex m_lock;
    bool m_read = false;
    FileStamp m_stamp;
    std::vector<CString> m_lines[kListCount];
};

ListCache& Lists()
{
    static ListCache cache;
    return cache;
}

CString LowerExt(const wchar_t* path) { return GetExtCS(path ? path : L"").MakeLower(); }

bool OneOf(const CString& ext, std::initializer_list<const wchar_t*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const wchar_t* n) { return ext == n; });
}

} // namespace

bool IsPictureExt(const wchar_t* path)
{
    return OneOf(LowerExt(path), {L"bmp", L"tga", L"ajp", L"prw", L"jpg", L"pcx", L"ppm", L"pgm", L"pbm", L"png",
                                  L"tif", L"epx", L"epp", L"itx"});
}

bool IsMetafileExt(const wchar_t* path) { return OneOf(LowerExt(path), {L"emf", L"wmf"}); }

bool IsCsvExt(const wchar_t* path)
{
    const CString ext = LowerExt(path);
    // The fixed names come first: they count even when the INI list leaves them out, and they need
    // no look at the INI file.
    return OneOf(ext, {L"csv", L"tsv", L"ssv"}) || Lists().Holds(kCsvList, ext);
}

// No fixed names here, so the list alone decides.
bool IsShellExt(const wchar_t* path) { return Lists().Holds(kShellList, LowerExt(path)); }

bool IsTextExt(const wchar_t* path)
{
    const CString ext = LowerExt(path);
    return ext == L"txt" || Lists().Holds(kTextList, ext);
}

// The list getters read the INI text anew on each call, past the cache, and do not add to the
// count of list reads.
CString GetCsvExtList() { return ReadList(kCsvList); }
CString GetShellExtList() { return ReadList(kShellList); }
CString GetTextExtList() { return ReadList(kTextList); }

int FileKindListReads() { return g_listReads; }
