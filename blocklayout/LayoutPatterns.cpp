#include "blocklayout/LayoutPatterns.h"

#include "blocklayout/BLInf.h"
#include "blocklayout/PatternCodes.h"
#include "pattern/PatFile.h"
#include "pattern/UserPatCopy.h"
#include "platform/SysTime.h"
#include "system/ArrayPasses.h"
#include "system/DelFiles.h"
#include "system/FolderTree.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/Paths.h"
#include "system/StrToolsCS.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"

namespace {

DelFileE& LoadedPatternCopies()
{
    static DelFileE list;
    return list;
}

CString UserPrefix()
{
    CString prefix;
    prefix.Format(L"%04d", LayoutUserNumber());
    return prefix;
}

// The used codes that may name a file; the others are logged and left out.
CStringArray UsableCodes(const BLInf& parts)
{
    CStringArray codes, usable;
    GetPatternCodes34(parts, codes);
    for (INT_PTR i = 0; i < codes.GetSize(); ++i) {
        if (IsBareFileTitle(codes[i]))
            usable.Add(codes[i]);
        else
            LogMessage(CString(L"CopyPatternsOnce: 部材コードがファイル名になりません: ") + codes[i]);
    }
    return usable;
}

void CopyOutOnSave(const BLInf& parts, const CString& folder)
{
    const CStringArray codes = UsableCodes(parts);
    const CString prefix = UserPrefix();
    for (INT_PTR i = 0; i < codes.GetSize(); ++i)
        CopyUserPatOnce(codes[i], folder);
    for (INT_PTR i = 0; i < codes.GetSize(); ++i) {
        const CString& code = codes[i];
        if (code.GetLength() != 8 || code.Left(4) == prefix)
            continue;
        const CString target = folder + L"\\" + code + L".tvk";
        if (!FileExists(target))
            CopyFileCS(FindPatFile(code), target);
    }
}

void WriteCopyLog(const CString& temp, const CString& layoutPath, const CStringArray& found)
{
    SYSTEMTIME t{};
    GetLocalTime(&t);
    CString stamp;
    stamp.Format(L"%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    const CString log = AddLastSepCS(temp) + stamp + L".txt";
    CString text = CString(GetModulePathW().c_str()) + L"\r\n" + layoutPath + L"\r\n";
    for (INT_PTR i = 0; i < found.GetSize(); ++i)
        text += found[i] + L"\r\n";
    AppendTextUTF16(log.Std(), text);
    LoadedPatternCopies().Add(log);
}

void TakeInOnLoad(const CString& folder, const CString& layoutPath)
{
    AppendOncePatPath(folder);
    CStringArray found;
    GetFileList(folder, &found, UserPrefix() + L"????.tvk", true);
    UniqueArrayCS(found);
    Message progress;
    progress.SetTextRange(L"Copy Once TVK ...", int(found.GetSize()), RGB(0, 128, 0));
    const CString temp = LayoutPatternTempFolder();
    for (INT_PTR i = 0; i < found.GetSize(); ++i) {
        progress.Step();
        if (!IsFolderCS(temp))
            CreateFoldersCS(temp);
        const CString target = temp + L"\\" + GetFileNameCS(GetUserPatPath(found[i]));
        if (!FileExists(target) && CopyFileMkDir(found[i].Std(), target.Std(), false))
            LoadedPatternCopies().Add(target);
    }
    if (found.GetSize() > 0)
        WriteCopyLog(temp, layoutPath, found);
}

} // namespace

int LayoutUserNumber()
{
    return EnvKAVO_GetInt(L"BlockLay\\2006_08_16", L"UserNumber", 0);
}

CString LayoutPatternTempFolder()
{
    return GetProductTempFolderCS() + L"BL_PCTV.tmp";
}

int CopyLayoutPatterns(const BLInf& parts, const CString& layoutPath, bool storing)
{
    const CString folder = GetFolderCS(layoutPath);
    if (storing)
        CopyOutOnSave(parts, folder);
    else
        TakeInOnLoad(folder, layoutPath);
    return 1;
}
