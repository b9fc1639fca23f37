// Debug copies of a layout in the product's Debug work folder.
#include "blocklayout/BlockLay.h"
#include "blocklayout/DebugCopy.h"
#include "blocklayout/TvrVersion.h"
#include "blocklayout/WorkFolders.h"
#include "draw2d/PreviewCache.h"
#include "draw2d/TitleCache.h"
#include "platform/Archive.h"
#include "platform/File.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/LogMessage.h"

namespace {

// Used on the user-interface thread only, as the layout's other operations.
int g_counter = 0;

constexpr int kCounterModulus = 100;

} // namespace

CString DebugCopyFolderName(const SYSTEMTIME& t)
{
    CString name;
    name.Format(L"%04d%02d%02d", int(t.wYear), int(t.wMonth), int(t.wDay));
    return name;
}

CString DebugCopyFileName(const SYSTEMTIME& t, int counter)
{
    CString name;
    name.Format(L"%02d%02d_%02d.tvr", int(t.wHour), int(t.wMinute), counter % kCounterModulus);
    return name;
}

int GetDebugCopyCounter() { return g_counter; }
void SetDebugCopyCounter(int counter) { g_counter = counter % kCounterModulus; }

int BlockLay::SaveQuietCopy(const wchar_t* path)
{
    // What storing does before the body, but the user patterns stay where
    // they are: copying them would register moves of the user's own files
    // into the copy's folder.
    FreeDeletedParts();
    RefreshFenceBL();
    return StoreThroughMemory(path, [this](CArchive& ar) { StoreBody(ar, ChooseTvrVersionQuiet); });
}

int BlockLay::DumpDebugFile(int removeAfterwards)
{
    const std::wstring debug = MakeKAVOTmpFolder(L"Debug");
    if (debug.empty())
        return 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::wstring folder = debug + L"\\" + DebugCopyFolderName(now).GetString();
    CreateFolders(folder);
    // The first counter after the last one whose name is free, so that a
    // copy never replaces another written in the same minute.
    std::wstring path;
    for (int tries = 0; tries < kCounterModulus && path.empty(); ++tries) {
        const int counter = (g_counter + 1) % kCounterModulus;
        g_counter = counter;
        const std::wstring candidate = folder + L"\\" + DebugCopyFileName(now, counter).GetString();
        if (!FileExistsW(candidate))
            path = candidate;
    }
    if (path.empty()) {
        LogMessage((L"every debug copy name of the minute is taken: " + folder).c_str());
        return 0;
    }
    BlockLay copy(*this);
    const int result = copy.SaveQuietCopy(path.c_str());
    CStringArray noted;
    noted.Add(path.c_str());
    AppendOtherFiles(noted);
    if (removeAfterwards) {
        DelFF_E_DeleteShared(path);
        DelFF_E_DeleteShared(TitleMFCacheName(path.c_str()).GetString());
        ClearKAVOTmpFolder(L"Debug");
    }
    return result;
}
