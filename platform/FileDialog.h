// The file and folder choosers over the toolkit's own (non-native) file
// dialog, the same on every desktop. Paths enter and leave in program form
// (backslashes). Without a main window on the calling thread a chooser shows
// nothing and answers cancel. Tests register an answer hook that receives
// what the chooser would show and gives the choice; with an application
// object the hook answers a real dialog, without one it answers directly.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class CWnd;

constexpr DWORD OFN_READONLY = 0x1;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
constexpr DWORD OFN_HIDEREADONLY = 0x4;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x1;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x40;
constexpr UINT BIF_BROWSEINCLUDEFILES = 0x4000;

// What a chooser shows.
struct FileDialogRequest {
    enum Mode { Open, Save, Folder };
    Mode mode = Open;
    std::wstring title;
    // Program form; empty: the toolkit's choice.
    std::wstring startFolder;
    // One toolkit name filter per entry: label, then the entry's patterns
    // in parentheses, blank-separated.
    std::vector<std::wstring> nameFilters;
    std::wstring defaultName;
    std::wstring defaultExt;
    DWORD flags = 0;
};

// The choice: cancelled, or the chosen paths in system form (slashes), as
// the user would pick them.
struct FileDialogAnswer {
    bool ok = false;
    std::vector<std::wstring> paths;
};

using FileDialogHook = std::function<FileDialogAnswer(const FileDialogRequest&)>;
// Registers the hook (empty: none).
void SetFileDialogHook(FileDialogHook hook);

// The name filters of a framework filter "label|pattern;pattern|...||": one
// per entry, the label followed by the entry's own patterns (";" becomes a
// blank) in parentheses. An entry without its pattern part is dropped.
std::vector<std::wstring> NameFiltersFromFilter(const std::wstring& filter);

// Shows the chooser owned by the window (nullptr: the thread's main window);
// the chosen paths in program form, empty on cancel. Names match ignoring
// case; multiple selection (OFN_ALLOWMULTISELECT) has no limit. The folder
// mode lists and accepts files when BIF_BROWSEINCLUDEFILES is in flags.
std::vector<std::wstring> RunFileDialog(const FileDialogRequest& request, CWnd* owner);

// The framework's file dialog.
class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, const wchar_t* defExt = nullptr, const wchar_t* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr,
                CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    virtual ~CFileDialog() = default;

    void SetInitialDir(const wchar_t* folder) { m_request.startFolder = folder ? folder : L""; }
    void SetTitle(const wchar_t* title) { m_request.title = title ? title : L""; }
    // IDOK when the user chose, else IDCANCEL.
    virtual INT_PTR DoModal();
    // The first chosen path; empty before a choice.
    CString GetPathName() const;
    // Every chosen path in order.
    const std::vector<std::wstring>& GetPaths() const { return m_paths; }

private:
    FileDialogRequest m_request;
    CWnd* m_parent = nullptr;
    std::vector<std::wstring> m_paths;
};

// A shell item: here a token of an existing path of at most MAX_PATH
// characters.
struct ITEMIDLIST;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
// The token of the path (program form), nullptr when it does not exist or is
// longer than MAX_PATH. Freed with ILFree.
PIDLIST_ABSOLUTE ILCreateFromPathW(const wchar_t* path);
void ILFree(PIDLIST_ABSOLUTE item);
// The path of the token into buffer (MAX_PATH characters); FALSE for null.
BOOL SHGetPathFromIDListW(PIDLIST_ABSOLUTE item, wchar_t* buffer);
