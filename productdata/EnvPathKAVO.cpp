// The data-folder finder: marker checks, candidate places and the dialogs.
#include "productdata/EnvPathKAVO.h"

#include "platform/FileApi.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/SpecialFolders.h"
#include "system/Browse.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/StrToolsCS.h"
#include "system/SysInfo.h"

namespace {

// Files that mark a pattern folder, looked for both in its "0" and "_" sub-folders and directly in
// it; one of them is enough.
const wchar_t* const kPatternSamples[] = {L"0\\00101.tvq", L"0\\00101.tvk", L"_\\0101.tvk",
                                          L"_\\4001.tvk",  L"_\\5000.tvk",  L"00101.tvq",
                                          L"0101.tvk",     L"4001.tvk",     L"5000.tvk"};

// The separator is added first, so folders stored with or without a trailing backslash both work.
CString Inside(const CString& folder, const wchar_t* name)
{
    return AddLastSepCS(folder) + name;
}

bool HasFile(const CString& folder, const wchar_t* name)
{
    return FileExists(Inside(folder, name));
}

bool IsFolder(const CString& path)
{
    return IsFolderW(DelLastSepCS(path).Std());
}

bool HasFolder(const CString& folder, const wchar_t* name)
{
    return IsFolder(Inside(folder, name));
}

bool HasPatternSample(const CString& folder)
{
    for (const wchar_t* sample : kPatternSamples)
        if (HasFile(folder, sample))
            return true;
    return false;
}

CString Shell(int csidl)
{
    return CString(GetSpecialFolderPath(csidl));
}

// Yes/No with the question icon: the question, CR LF and the folder.
bool AskCreate(const wchar_t* question, const CString& folder)
{
    const CString text = CString(question) + L"\r\n" + folder;
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The first sub-folder of the folder in listing order, else the folder.
CString FirstSubFolderOr(const CString& folder)
{
    // An entry that ends in a backslash is taken as a sub-folder; plain files are skipped.
    for (const std::wstring& entry : ListFolder(folder.Std(), true))
        if (!entry.empty() && entry.back() == L'\\')
            return DelLastSepCS(entry.c_str());
    return folder;
}

} // namespace

// The value ".\" stands for a setting that was never made. The comparison is exact, so an empty
// text doesn't count as unset.
bool IsUnsetDataFolder(const CString& folder)
{
    return folder == L".\\";
}

// Cuts at the last backslash, or at the last slash if there is no backslash; without either the
// answer is "\". The result has no trailing separator. A path that ends in one loses only that, so
// callers strip it first.
CString UpOneLevel(const CString& path)
{
    int cut = path.ReverseFind(L'\\');
    if (cut < 0)
        cut = path.ReverseFind(L'/');
    return cut < 0 ? CString(L"\\") : path.Left(cut);
}

// Answers the parent of the first product folder that exists, not the folder itself, since callers
// append "\KAVO\" and the sub-folder again. For the last entry that parent is the common
// application data folder.
CString GetMakerDataBase()
{
    const CString appData = Shell(CSIDL_COMMON_APPDATA);
    for (const wchar_t* below : {L"GorvaIT\\KAVO", L"GorvaNetrel\\KAVO", L"KAVO"}) {
        const CString folder = Inside(appData, below);
        if (IsFolder(folder))
            return UpOneLevel(folder);
    }
    return L"\\";
}

CString ProgramBaseOf(const CString& modulePath, const wchar_t* fallback)
{
    CString base = GetFolderCS(modulePath);
    // The test for "?" runs after each of the two cuts, so a fallback taken in the first round is
    // itself cut by one level in the second. A null fallback counts as empty.
    for (int step = 0; step < 2; ++step) {
        base = UpOneLevel(base);
        if (base.Left(1) == L"?")
            base = fallback ? fallback : L"";
    }
    return base;
}

CString GetProgramBase(const wchar_t* fallback)
{
    return ProgramBaseOf(GetModulePath(nullptr), fallback);
}

// On input folder is where the dialog starts; on success it receives the choice. After a cancel
// the function returns false without assigning it.
bool BrowseForDataFolder(const wchar_t* prompt, CString& folder)
{
    BrowseFolder browse(AfxGetMainWnd(), folder);
    browse.SetInitialPath(folder);
    browse.SetTitle(prompt);
    // Limits the choice to file-system folders, so that the result is a path files can be opened
    // under.
    browse.SetFlags(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE);
    if (!browse.DoModal())
        return false;
    folder = browse.GetResult();
    return true;
}

bool EnvPathKAVO::CheckKAVOFolders()
{
    // The order matters: the list, master and pattern checks derive candidates from the system
    // folder, and the last two also from the list folder. The first failure ends the chain, so a
    // cancelled dialog isn't followed by further ones.
    return CheckSystemFolder() && CheckListFolder() && CheckMasterFolder() && CheckPatDataFolder();
}

bool EnvPathKAVO::CheckUserFolders()
{
    // These checks don't build on one another's folders, but the chain still ends at the first one
    // that fails.
    return CheckUserMasterFolder() && CheckUserPatDataFolder() && CheckUserPatMakeFolder() &&
           CheckUserDataFolder();
}

bool EnvPathKAVO::IsSystemFolderValid()
{
    return HasFile(GetKAVO_System(), L"MsgBox.exe");
}

bool EnvPathKAVO::IsListFolderValid()
{
    return HasFile(GetKAVO_List(), L"Master.mtl");
}

// Two levels above the system folder: "C:\P\KAVO\Sys\" gives "C:\P", to which callers append
// "\KAVO\List\" and the like. Empty when the marker is missing, so callers test
// IsSystemFolderValid first.
CString EnvPathKAVO::BaseFromSystemFolder()
{
    if (!IsSystemFolderValid())
        return L"";
    return UpOneLevel(UpOneLevel(DelLastSepCS(GetKAVO_System())));
}

// One level above the list folder, without a trailing backslash; callers add it together with the
// sub-folder name.
CString EnvPathKAVO::ProductFolderFromList()
{
    if (!IsListFolderValid())
        return L"";
    return UpOneLevel(DelLastSepCS(GetKAVO_List()));
}

// Unlike ProductFolderFromList, the answer ends in a backslash, and an invalid system folder gives
// "\", not an empty text.
CString EnvPathKAVO::ProductFolderFromSystem()
{
    if (!IsSystemFolderValid())
        return L"\\";
    return UpOneLevel(DelLastSepCS(GetKAVO_System())) + L"\\";
}

bool EnvPathKAVO::CheckSystemFolder()
{
    if (IsSystemFolderValid())
        return true;
    // The stored folder serves as the fallback for the program's base. The marker then decides
    // between this candidate and the one under Program Files.
    CString folder = GetProgramBase(GetKAVO_System()) + L"\\KAVO\\Sys";
    if (!HasFile(folder, L"MsgBox.exe"))
        folder = Shell(CSIDL_PROGRAM_FILES) + L"\\KAVO\\Sys\\";
    // The dialog opens only when neither place has the marker, and starts at the Program Files
    // candidate. The folder chosen there is stored without another marker test.
    if (!HasFile(folder, L"MsgBox.exe") &&
        !BrowseForDataFolder(L"ＫＡＶＯ のシステムフォルダを確認してください", folder))
        return false;
    return SetKAVO_System(folder);
}

bool EnvPathKAVO::CheckListFolder()
{
    if (IsListFolderValid())
        return true;
    const CString makerList = GetMakerDataBase() + L"\\KAVO\\List\\";
    CString folder = makerList;
    if (HasFile(folder, L"Master.mtl"))
        return SetKAVO_List(folder);
    // Without this test BaseFromSystemFolder would answer empty, and the candidate would become
    // "\KAVO\List\" on the root of the current drive.
    if (IsSystemFolderValid()) {
        folder = BaseFromSystemFolder() + L"\\KAVO\\List\\";
        if (HasFile(folder, L"Master.mtl"))
            return SetKAVO_List(folder);
    }
    // The maker's list folder is taken even without its marker.
    folder = makerList;
    if (IsFolder(folder))
        return SetKAVO_List(folder);
    // At this point folder is the maker's list folder, which is passed on as the fallback for the
    // program's base.
    folder = GetProgramBase(folder) + L"\\KAVO\\List";
    if (!HasFile(folder, L"Master.mtl"))
        folder = Shell(CSIDL_PROGRAM_FILES) + L"\\KAVO\\List\\";
    if (!HasFile(folder, L"Master.mtl") &&
        !BrowseForDataFolder(L"ＫＡＶＯ のリスト情報テキストフォルダを確認してください", folder))
        return false;
    return SetKAVO_List(folder);
}

bool EnvPathKAVO::CheckMasterFolder()
{
    const CString stored = GetKAVO_Master();
    // Either marker keeps the stored folder, but the candidates below are judged by the BMaster
    // sub-folder alone.
    if (HasFile(stored, L"MMast.tgw") || HasFolder(stored, L"BMaster"))
        return true;
    const CString makerMaster = GetMakerDataBase() + L"\\KAVO\\Master\\";
    CString folder = makerMaster;
    if (HasFolder(folder, L"BMaster"))
        return SetKAVO_Master(folder);
    if (IsSystemFolderValid()) {
        folder = BaseFromSystemFolder() + L"\\KAVO\\Master\\";
        if (HasFolder(folder, L"BMaster"))
            return SetKAVO_Master(folder);
    }
    // Relies on the list folder that CheckListFolder has settled earlier in CheckKAVOFolders.
    if (IsListFolderValid()) {
        folder = ProductFolderFromList() + L"\\Master\\";
        if (HasFolder(folder, L"BMaster"))
            return SetKAVO_Master(folder);
    }
    // Mere existence is enough here, so this must come after the candidates that were tested for
    // BMaster; earlier, it would win over a folder that really has it.
    folder = makerMaster;
    if (IsFolder(folder))
        return SetKAVO_Master(folder);
    folder = GetProgramBase(folder) + L"\\KAVO\\Master";
    if (!HasFolder(folder, L"BMaster"))
        folder = Shell(CSIDL_PROGRAM_FILES) + L"\\KAVO\\Master\\";
    if (!HasFolder(folder, L"BMaster") &&
        !BrowseForDataFolder(L"ＫＡＶＯ のマスタデータフォルダを確認してください", folder))
        return false;
    return SetKAVO_Master(folder);
}

bool EnvPathKAVO::CheckPatDataFolder()
{
    CString folder = GetKAVO_PatData();
    if (IsUnsetDataFolder(folder) || !FileExists(DelLastSepCS(folder))) {
        folder = GetMakerDataBase() + L"\\KAVO\\PatData\\";
        // The maker's pattern folder is accepted because it exists, without a look for sample
        // files.
        if (IsFolder(folder))
            return SetKAVO_PatData(folder);
        if (IsSystemFolderValid()) {
            folder = BaseFromSystemFolder() + L"\\KAVO\\PatData\\";
            // Storing doesn't end the search here: the sample test below still has to accept the
            // folder. If the list folder's neighbour exists too, it is stored afterwards and
            // replaces this one.
            if (IsFolder(folder))
                SetKAVO_PatData(folder);
        }
        if (IsListFolderValid()) {
            folder = ProductFolderFromList() + L"\\PatData\\";
            if (IsFolder(folder))
                SetKAVO_PatData(folder);
        }
    }
    // Tests the stored folder, or the candidate tried last if the stored one was unset or missing.
    if (HasPatternSample(folder))
        return true;
    // The second round is stricter: only "00101.tvq" directly in the folder counts, not the other
    // samples.
    bool found = false;
    if (IsSystemFolderValid()) {
        folder = BaseFromSystemFolder() + L"\\KAVO\\PatData\\";
        found = HasFile(folder, L"00101.tvq");
    }
    if (!found && IsListFolderValid()) {
        folder = ProductFolderFromList() + L"\\PatData\\";
        found = HasFile(folder, L"00101.tvq");
    }
    if (!found) {
        folder = GetProgramBase(folder) + L"\\KAVO\\PatData";
        if (!HasFile(folder, L"00101.tvq"))
            folder = Shell(CSIDL_PROGRAM_FILES) + L"\\KAVO\\PatData\\";
        if (!HasFile(folder, L"00101.tvq") &&
            !BrowseForDataFolder(L"ＫＡＶＯ の部材データフォルダを確認してください", folder))
            return false;
    }
    return SetKAVO_PatData(folder);
}

// Shared by the master and pattern checks, which pass the getter and setter of their setting. A
// stored folder passes only if it is set and exists. Otherwise the default under the common
// documents is offered, and the dialog opens even when that folder exists or was just created, so
// nothing is stored until the user confirms.
bool EnvPathKAVO::CheckUserFolder(CString (*get)(), bool (*set)(const wchar_t*), const wchar_t* below,
                                  const wchar_t* question, const wchar_t* prompt)
{
    CString folder = get();
    if (!IsUnsetDataFolder(folder) && IsFolder(folder))
        return true;
    folder = Shell(CSIDL_COMMON_DOCUMENTS) + below;
    // A refusal doesn't end the check: the dialog still follows and lets the user choose another
    // folder.
    if (!IsFolder(folder) && AskCreate(question, folder))
        CreateFolders(folder.Std());
    if (!BrowseForDataFolder(prompt, folder))
        return false;
    return set(folder);
}

bool EnvPathKAVO::CheckUserMasterFolder()
{
    return CheckUserFolder(GetUser_Master, SetUser_Master, L"\\KAVO\\Master",
                           L"標準のＫＡＶＯマスタフォルダを生成しますか？",
                           L"ユーザマスタデータフォルダを確認してください");
}

bool EnvPathKAVO::CheckUserPatDataFolder()
{
    return CheckUserFolder(GetUser_PatData, SetUser_PatData, L"\\KAVO\\PatData",
                           L"標準のＫＡＶＯ部材フォルダを生成しますか？",
                           L"ユーザ部材データフォルダを確認してください");
}

bool EnvPathKAVO::CheckUserPatMakeFolder()
{
    CString folder = GetUser_PatMake();
    if (!IsUnsetDataFolder(folder) && IsFolder(folder))
        return true;
    const CString personal = Shell(CSIDL_PERSONAL);
    // Listed by preference: the first that exists becomes the dialog's start, and if none does,
    // the first is the one offered for creation.
    const CString candidates[] = {Shell(CSIDL_COMMON_DOCUMENTS) + L"\\KAVO\\PatMake",
                                  personal + L"\\KAVO\\PatMake", personal + L"\\KAVOBPM"};
    folder = candidates[0];
    for (const CString& candidate : candidates)
        if (IsFolder(candidate)) {
            folder = candidate;
            break;
        }
    if (!IsFolder(folder)) {
        if (AskCreate(L"標準のＫＡＶＯ部材作成データフォルダを生成しますか？", folder))
            CreateDirectoryW(folder);
        else
            folder = personal;
    }
    if (!BrowseForDataFolder(L"作成部材データフォルダを確認してください", folder))
        return false;
    return SetUser_PatMake(folder);
}

bool EnvPathKAVO::CheckUserDataFolder()
{
    // Unlike the other user folders, a set folder isn't tested for existence, so a path that can't
    // be reached at the moment is kept.
    if (!IsUnsetDataFolder(GetUser_Data()))
        return true;
    const CString drive = GetDriveText(GetProgramBase(L""));
    CString plan = Shell(CSIDL_COMMON_DOCUMENTS) + L"\\KAVO\\Plan";
    if (IsFolder(plan))
        plan = FirstSubFolderOr(plan);
    CString candidates[] = {plan, Shell(CSIDL_PERSONAL) + L"\\KAVO\\Plan", drive + L"\\My Documents\\KavoDat",
                            drive + L"\\QVRData"};
    // The first existing candidate is stored without asking the user; the dialog appears only when
    // all four are missing.
    for (const CString& candidate : candidates)
        if (IsFolder(candidate))
            return SetUser_Data(candidate);
    // The dialog starts at the plan folder below the personal documents.
    CString folder = candidates[1];
    if (!BrowseForDataFolder(L"設計データフォルダを確認してください", folder))
        return false;
    return SetUser_Data(folder);
}
