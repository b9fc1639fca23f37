/*
 * Carries user pattern files along with a layout and gives placed user patterns numbered copies of
 * their own. CopyLayoutPatterns branches on its storing flag: saving copies files out to the
 * layout's folder, loading copies them into a temporary folder. CopyPlacedPatternFiles goes
 * further and changes the parts themselves, so that they name the new copies. Codes become parts
 * of file paths here, so both copying paths that start from codes filter them with IsBareFileTitle
 * first. Two deletion lists and the number counter are function-local statics shared by all calls
 * in a run.
 */
#include "blocklayout/LayoutPatterns.h"

#include <memory>

#include "blocklayout/BLInf.h"
#include "blocklayout/PatternCodes.h"
#include "pattern/BAPat.h"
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
#include "system/SettingsLocations.h"
#include "system/StrToolsCS.h"
#include "system/SysInfo.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"

namespace {

// Built at the first call and destroyed at program exit, so files registered here by one load stay
// listed through later loads.
DelFileE& LoadedPatternCopies()
{
    static DelFileE list;
    return list;
}

// User number 7 gives "0007", which is compared with the first four characters of a pattern code.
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

// Two passes: CopyUserPatOnce gets each code first, then the eight-character codes of other users
// are copied directly. Copy results are not reported to the caller.
void CopyOutOnSave(const BLInf& parts, const CString& folder)
{
    const CStringArray codes = UsableCodes(parts);
    const CString prefix = UserPrefix();
    for (INT_PTR i = 0; i < codes.GetSize(); ++i)
        CopyUserPatOnce(codes[i], folder);
    for (INT_PTR i = 0; i < codes.GetSize(); ++i) {
        const CString& code = codes[i];
        // With prefix "0007", code "00070012" is passed over here, while "00030012" goes on to the
        // copy.
        if (code.GetLength() != 8 || code.Left(4) == prefix)
            continue;
        const CString target = folder + L"\\" + code + L".tvk";
        if (!FileExists(target))
            CopyFileCS(FindPatFile(code), target);
    }
}

// The name is the local time to the second, so two loads within one second append to the same log.
// The lines are the program's path, the layout's path and each file found, including those not
// copied because the temporary folder already had them.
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
    // Removes repeated paths before the count is taken for the progress range.
    UniqueArrayCS(found);
    Message progress;
    progress.SetTextRange(L"Copy Once TVK ...", int(found.GetSize()), RGB(0, 128, 0));
    const CString temp = LayoutPatternTempFolder();
    for (INT_PTR i = 0; i < found.GetSize(); ++i) {
        progress.Step();
        // Checked inside the loop, so a layout without matching files creates no temporary folder.
        if (!IsFolderCS(temp))
            CreateFoldersCS(temp);
        const CString target = temp + L"\\" + GetFileNameCS(GetUserPatPath(found[i]));
        // A file of that name already in the folder is kept and not registered again; a new one is
        // registered only after its copy succeeded.
        if (!FileExists(target) && CopyFileMkDir(found[i].Std(), target.Std(), false))
            LoadedPatternCopies().Add(target);
    }
    if (found.GetSize() > 0)
        WriteCopyLog(temp, layoutPath, found);
}

DelFileE& PlacedPatternCopies()
{
    static DelFileE list;
    return list;
}

constexpr const wchar_t* kCounterSection = L"BlockLay\\2006_08_16";
constexpr const wchar_t* kCounterKey = L"CopyPatBAPOnce";
// The numbers a copy may take: the counter runs through 000..999, and at
// most this many are tried for one pattern.
constexpr int kCopyNumbers = 1000;
constexpr int kCopyTries = 900;

// value means nothing until read is true; a default-constructed counter therefore forces a fresh
// look at the setting.
struct CopyCounter {
    bool read = false;
    int value = 0;
};

CopyCounter& PlacedCopyCounter()
{
    static CopyCounter counter;
    return counter;
}

// The next private copy name of the code that names no file yet, the
// counter written back; empty when every number tried is taken.
CString NextFreeCopyName(const CString& folder, const CString& code)
{
    CopyCounter& counter = PlacedCopyCounter();
    if (!counter.read) {
        counter.value = EnvKAVO_GetInt(kCounterSection, kCounterKey, 500);
        counter.read = true;
    }
    // From the default 500 the first number tried is 501; 999 gives (999 + 1000 + 1) % 1000 = 0,
    // and -1 gives 0 as well. When all tries fail, the counter in memory has still moved: from 500
    // it ends at 400, and the next call begins at 401.
    for (int k = 0; k < kCopyTries; ++k) {
        // Any stored value, negative or huge, steps into 000..999.
        counter.value = (counter.value % kCopyNumbers + kCopyNumbers + 1) % kCopyNumbers;
        CString number;
        number.Format(L"%03d", counter.value);
        // folder must already end in a separator. Code "00070012" with number 501 becomes
        // "0007#501.tvk".
        const CString candidate = folder + code.Left(4) + L"#" + number + L".tvk";
        if (!FileExists(candidate)) {
            EnvKAVO(KAVO_ProfileName()).WriteInt(kCounterSection, kCounterKey, counter.value);
            return candidate;
        }
    }
    return CString();
}

// The private copy of one user pattern: the name its parts take, or empty
// when they keep their code.
CString MakePrivateCopy(const CString& code, const CString& folder)
{
    const CString source = FindPatFile(code);
    if (source.IsEmpty()) {
        LogMessage(CString(L"CopyPlacedPatterns: 部材ファイルが見つかりません: ") + code);
        return CString();
    }
    // The number is taken and written to the settings before the copy, so a copy that fails uses
    // it up.
    const CString target = NextFreeCopyName(folder, code);
    if (target.IsEmpty()) {
        LogMessage(CString(L"CopyPlacedPatterns: 空き番号がないため複写しません: ") + code);
        return CString();
    }
    // Never over a file, even one made since the look.
    if (!CopyFileMkDir(source.Std(), target.Std(), true))
        return source;
    // Registered only after the copy succeeded, so the deletion list never receives a file that
    // someone else created under this name.
    PlacedPatternCopies().Add(target);
    return GetBaseNameCS(target);
}

// A code whose parts get a private copy: a bare user pattern name that is
// not a private copy already.
bool IsCopiedCode(const CString& code)
{
    if (!IsBareFileTitle(code)) {
        LogMessage(CString(L"CopyPlacedPatterns: 部材コードがファイル名になりません: ") + code);
        return false;
    }
    // The order matters: the fifth character is read only once IsUserPatName has accepted the
    // code.
    return IsUserPatName(code) && code[4] != L'#';
}

// Null records are skipped. All parts with the code change together, so one copy serves them all.
void RenameParts(BLInf& parts, const CString& from, const CString& to)
{
    for (auto& record : parts.GetArray())
        if (record && record->GetShape() == from)
            record->SetShape(to);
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

// The result is 1 even when single files could not be copied; parts is not used when loading.
int CopyLayoutPatterns(const BLInf& parts, const CString& layoutPath, bool storing)
{
    const CString folder = GetFolderCS(layoutPath);
    if (storing)
        CopyOutOnSave(parts, folder);
    else
        TakeInOnLoad(folder, layoutPath);
    return 1;
}

int AppendMissingPatterns(const BLInf& parts, CStringArray& missing)
{
    CStringArray c1, c2, c3, c4;
    ClassifyPatternCodes(parts, &c1, &c2, &c3, &c4);
    // missing is extended, not cleared. Each code gets a new BAPat, so nothing of an earlier load
    // can affect the next answer.
    for (const CStringArray* list : {&c1, &c2, &c4, &c3}) {
        for (INT_PTR i = 0; i < list->GetSize(); ++i) {
            const CString& code = (*list)[i];
            if (!IsBareFileTitle(code) || !std::make_unique<BAPat>()->LoadByName(code, 5, 0))
                missing.Add(code);
        }
    }
    return 1;
}

int CopyPlacedPatternFiles(BLInf& parts)
{
    CStringArray used;
    // The codes are collected once, before any part is renamed, so names given out in the loop are
    // not copied again.
    GetPatternCodes34(parts, used);
    const CString user = GetUser_PatData();
    if (user.IsEmpty()) {
        LogMessage(L"CopyPlacedPatterns: 部材フォルダがありません");
        return 1;
    }
    const CString folder = AddLastSepCS(user);
    for (INT_PTR i = 0; i < used.GetSize(); ++i) {
        const CString code = used[i];
        if (!IsCopiedCode(code))
            continue;
        const CString name = MakePrivateCopy(code, folder);
        if (!name.IsEmpty())
            RenameParts(parts, code, name);
    }
    return 1;
}

// Clears the memory only; the stored setting keeps the last number taken.
void ResetPlacedCopyCounter()
{
    PlacedCopyCounter() = CopyCounter();
}

CString MissingPartsText(const CStringArray& names)
{
    CString text = L"この環境には，以下の部材が存在しないため正しく表示できません";
    text += L"\n\n";
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        text += names[i];
        // Seven names make one line of five and a second line of two; an empty list leaves just
        // the lead text.
        text += (i + 1) % 5 == 0 ? L"\n" : L"     ";
    }
    return text;
}
