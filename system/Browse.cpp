/*
 * Runs the file and folder choosers and sizes or reads a few controls. The shared base keeps the
 * start place twice, as text and as a shell item; the constructor stores the text alone, while
 * SetInitialPath also looks up the item. The file chooser starts from the text, the folder chooser
 * from the item's path when there is one. The product's choosers add only preset filters and start
 * folders, and results are read after DoModal.
 */
#include "system/Browse.h"

#include <algorithm>

#include "platform/CDC.h"
#include "platform/FileApi.h"
#include "platform/MessageBox.h"
#include "platform/Monitors.h"
#include "platform/SpecialFolders.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"

namespace {

// The closing double bar ends the whole filter, so this entry has to come last; the filters put
// before it end with a single bar.
constexpr wchar_t kAllFiles[] = L"すべてのファイル (*.*)|*.*||";

// The text before its last backslash (or, without one, its last slash);
// false when it has neither.
bool CutLastSeparator(CString& path)
{
    // A slash counts only when there is no backslash at all: "C:\a/b" is cut to "C:", not to
    // "C:\a".
    int at = path.ReverseFind(L'\\');
    if (at < 0)
        at = path.ReverseFind(L'/');
    if (at < 0)
        return false;
    path = path.Left(at);
    return true;
}

std::vector<std::wstring> OneOrNone(const std::vector<std::wstring>& paths, bool multiple)
{
    // Without multiple selection just the first path is passed on, even if the dialog delivers
    // more.
    if (multiple || paths.size() <= 1)
        return paths;
    return {paths.front()};
}

} // namespace

PIDLIST_ABSOLUTE PidlFromPath(const wchar_t* path)
{
    return path && *path ? ILCreateFromPathW(path) : nullptr;
}

BrowseFF::BrowseFF(CWnd* owner, const wchar_t* initialPath) : m_owner(owner), m_initialPath(initialPath) {}

BrowseFF::~BrowseFF()
{
    ILFree(m_initialItem);
}

int BrowseFF::SetOwner(CWnd* owner)
{
    m_owner = owner;
    return 1;
}

int BrowseFF::SetInitialPath(const wchar_t* path)
{
    // Copied before any member changes, so path may point into the text of m_initialPath itself.
    const CString given(path);
    // The object owns its shell item, so the old one is freed before the pointer is replaced.
    ILFree(m_initialItem);
    m_initialPath = given;
    m_initialItem = PidlFromPath(given);
    CString shorter = given;
    // If only C:\a exists, C:\a\b\c is tried as C:\a\b and then as C:\a, which becomes the start
    // path. The search ends at the first item found, or when no separator is left.
    for (int attempt = 0; !m_initialItem && attempt < given.GetLength() && CutLastSeparator(shorter); ++attempt) {
        // A text such as "\x" shortens to nothing, which names no folder to look up.
        if (shorter.IsEmpty())
            break;
        if ((m_initialItem = PidlFromPath(shorter)))
            m_initialPath = shorter;
    }
    return 1;
}

int BrowseFF::SetWindowsFolder()
{
    return SetInitialPath(GetSpecialFolderPath(CSIDL_WINDOWS).c_str());
}

int BrowseFF::SetSystemFolder()
{
    return SetInitialPath(GetSpecialFolderPath(CSIDL_SYSTEM).c_str());
}

int BrowseFF::SetCurrentFolder()
{
    return SetInitialPath(GetCurrentDirectoryW().c_str());
}

int BrowseFF::SetTitle(const wchar_t* title)
{
    m_title = title;
    return 1;
}

BrowseFile::BrowseFile(CWnd* owner, const wchar_t* initialPath) : BrowseFF(owner, initialPath)
{
    m_title = L"ファイルを選択してください";
}

bool BrowseFile::DoModal()
{
    // Emptied before the dialog opens, so after a cancel no path of an earlier run remains.
    m_paths.RemoveAll();
    CString name = m_fileName;
    if (m_open && !FileExists(name, false)) {
        // The later of the two separators counts, and -1 means neither occurs: "C:\a/b.tvr" is
        // offered as "b.tvr", while a bare "b.tvr" that does not exist is offered as nothing.
        const int at = std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/'));
        name = at >= 0 ? name.Mid(at + 1) : CString();
    }
    CFileDialog dialog(m_open, m_defaultExt, name, m_flags, m_filter, m_owner);
    dialog.SetInitialDir(m_initialPath);
    dialog.SetTitle(m_title);
    if (dialog.DoModal() != IDOK)
        return false;
    for (const std::wstring& path : OneOrNone(dialog.GetPaths(), m_flags & OFN_ALLOWMULTISELECT))
        m_paths.Add(CString(path));
    return true;
}

int BrowseFile::SetFilter(const wchar_t* filter)
{
    m_filter = filter;
    return 1;
}

int BrowseFile::SetFlags(DWORD flags)
{
    // Replaces the whole set: a caller that still wants the default overwrite prompt has to
    // include OFN_OVERWRITEPROMPT.
    m_flags = flags;
    return 1;
}

int BrowseFile::SetSave()
{
    // Sets the title as well, so a title of the caller's own must be set after this call.
    m_open = 0;
    m_title = L"ファイル名を指定してください";
    return 1;
}

int BrowseFile::SetOpen()
{
    m_open = 1;
    return 1;
}

int BrowseFile::SetFileName(const wchar_t* name)
{
    m_fileName = name;
    return 1;
}

CString BrowseFile::GetPathAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_paths[index] : CString();
}

BrowseFolder::BrowseFolder(CWnd* owner, const wchar_t* initialPath) : BrowseFF(owner, initialPath)
{
    m_title = L"フォルダを選択してください";
}

bool BrowseFolder::DoModal()
{
    if (m_initialPath.Right(1) == L"\\")
        m_initialPath = m_initialPath.Left(m_initialPath.GetLength() - 1);
    // A missing path answers INVALID_FILE_ATTRIBUTES, whose folder bit is set.
    if (!m_initialPath.IsEmpty() && !(GetFileAttributesW(m_initialPath) & FILE_ATTRIBUTE_DIRECTORY))
        m_flags |= BIF_BROWSEINCLUDEFILES;
    // Set before the dialog runs, so a cancel leaves the initial path as the result.
    m_folder = m_initialPath;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Folder;
    request.title = m_title.Std();
    wchar_t itemPath[MAX_PATH + 1];
    // The item's path is preferred; when none can be had from it, as before the first
    // SetInitialPath, the stored text is used.
    request.startFolder = SHGetPathFromIDListW(m_initialItem, itemPath) ? itemPath : m_initialPath.Std();
    request.flags = m_flags;
    const std::vector<std::wstring> chosen = RunFileDialog(request, m_owner);
    if (chosen.empty())
        return false;
    if (chosen.front().size() <= size_t(MAX_PATH))
        m_folder = chosen.front();
    return true;
}

int BrowseFolder::SetFlags(UINT flags)
{
    // Replaces the whole set, including a BIF_BROWSEINCLUDEFILES added by an earlier DoModal.
    m_flags = flags;
    return 1;
}

BrowseFileKAVO::BrowseFileKAVO(CWnd* owner, const wchar_t* initialPath) : BrowseFile(owner, initialPath)
{
    m_filter = kAllFiles;
}

int BrowseFileKAVO::DefaultFolder()
{
    return SetInitialPath(GetUser_Master());
}

BrowseFoldKAVO::BrowseFoldKAVO(CWnd* owner, const wchar_t* initialPath) : BrowseFolder(owner, initialPath)
{
    // During construction the call reaches this class's DefaultFolder, even if a derived class
    // overrides it. A path that was given stays as text, with no shell item looked up.
    if (!initialPath || !*initialPath)
        DefaultFolder();
}

int BrowseFoldKAVO::DefaultFolder()
{
    return SetInitialPath(GetKAVO_System());
}

int BrowseFileKAVO::SetFilterExe()
{
    // The CString wrapper is needed because two plain wide strings cannot be joined with +.
    return SetFilter(CString(L"実行可能ファイル (*.exe)|*.exe|") + kAllFiles);
}

int BrowseFileKAVO::SetFilterAll()
{
    // Semicolons join the three patterns under one label, so the dialog lists all three types
    // together.
    return SetFilter(CString(L"ＫＡＶＯのファイル (*.tvr,*.tpz,*.txf)|*.tvr;*.tpz;*.txf|") + kAllFiles);
}

int BrowseFileKAVO::SetFilterLayoutInfo()
{
    return SetFilter(CString(L"ＫＡＶＯ配置データ (*.tvr)|*.tvr|ＫＡＶＯ情報データ (*.tpz)|*.tpz|") + kAllFiles);
}

// The same two entries as in SetFilterLayoutInfo, with the information data listed first.
int BrowseFileKAVO::SetFilterInfoLayout()
{
    return SetFilter(CString(L"ＫＡＶＯ情報データ (*.tpz)|*.tpz|ＫＡＶＯ配置データ (*.tvr)|*.tvr|") + kAllFiles);
}

int BrowseFileKAVO::SetFilterDrawingMaster()
{
    return SetFilter(CString(L"ＫＡＶＯ図面レイアウトマスタ (*.tzc) |*.tzc|") + kAllFiles);
}

int BrowseFileKAVO::SetFilterDimensionMaster()
{
    return SetFilter(CString(L"ＫＡＶＯ寸法マスタ (*.tnk)|*.tnk|") + kAllFiles);
}

int BrowseFileKAVO::SetFilterPartMaster()
{
    // The question mark stands for the last letter of the extension, so .tnk files of the
    // dimension master match too.
    return SetFilter(CString(L"ＫＡＶＯ部材マスタ (*.tn?)|*.tn?|") + kAllFiles);
}

namespace {

// The widest of count item texts (trailing blanks removed) in the control's
// own font, plus two edges and a scroll bar.
template <typename GetText> int WidestItemExtent(CWnd* control, int count, GetText getText)
{
    // The control's DC has the control's own font selected.
    CDC* dc = control->GetDC();
    int widest = 0;
    // Without a device context nothing is measured, and the width is then that of the edges and
    // scroll bar alone, as for an empty list.
    for (int i = 0; dc && i < count; ++i) {
        CString text;
        getText(i, text);
        text.TrimRight();
        widest = std::max<int>(widest, dc->GetTextExtent(text).cx);
    }
    control->ReleaseDC(dc);
    // With a widest text of 120 pixels, edges of 2 and a scroll bar of 17, the result is 120 + 4 +
    // 17 = 141.
    return widest + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
}

} // namespace

int FitComboDropWidth(CComboBox* combo)
{
    if (!combo || !combo->GetSafeHwnd())
        return 0;
    // The callback hides the one difference between the two controls: a combo box gives its texts
    // through GetLBText, a list box through GetText.
    combo->SetDroppedWidth(
        WidestItemExtent(combo, combo->GetCount(), [combo](int i, CString& text) { combo->GetLBText(i, text); }));
    return 1;
}

int FitListBoxExtent(CListBox* list)
{
    if (!list || !list->GetSafeHwnd())
        return 0;
    list->SetHorizontalExtent(
        WidestItemExtent(list, list->GetCount(), [list](int i, CString& text) { list->GetText(i, text); }));
    return 1;
}

LPARAM ExpandSelectedTreeItem(CTreeCtrl* tree)
{
    if (!tree)
        return 0;
    const HTREEITEM item = tree->GetNextItem(nullptr, TVGN_CARET);
    if (!item)
        return 0;
    tree->Expand(item, TVE_EXPAND);
    TVITEMW data;
    // Requests the item data alone; the other fields of the structure stay unset and must not be
    // read.
    data.mask = TVIF_PARAM;
    data.hItem = item;
    tree->GetItem(&data);
    return data.lParam;
}
