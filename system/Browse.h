// The file and folder choosers with the product's filters, and two small
// control helpers. A chooser is made, configured, shown with DoModal and
// read afterwards; every DoModal starts with an empty result. Paths are in
// program form (backslashes).
#pragma once

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/Controls.h"
#include "platform/FileDialog.h"

// The shell item of an existing path of at most MAX_PATH characters, else
// (and for an empty text) nullptr. Freed with ILFree.
PIDLIST_ABSOLUTE PidlFromPath(const wchar_t* path);

// What both choosers share: owner, title and start path.
class BrowseFF {
public:
    // The path is stored as given, without looking it up.
    BrowseFF(CWnd* owner, const wchar_t* initialPath);
    virtual ~BrowseFF();
    BrowseFF(const BrowseFF&) = delete;
    BrowseFF& operator=(const BrowseFF&) = delete;

    virtual int SetOwner(CWnd* owner);
    // The start path: the text when it exists, else the nearest enclosing
    // folder that does (the text stays when none does); 1.
    virtual int SetInitialPath(const wchar_t* path);
    virtual int SetWindowsFolder();
    virtual int SetSystemFolder();
    virtual int SetCurrentFolder();
    virtual int SetTitle(const wchar_t* title);
    // Shows the chooser; true when the user confirmed.
    virtual bool DoModal() = 0;
    // The first chosen path, or the chosen folder.
    virtual CString GetResult() const = 0;
    virtual CString GetInitialPath() const { return m_initialPath; }
    virtual CString GetTitle() const { return m_title; }

protected:
    CWnd* m_owner = nullptr;
    CString m_title;
    CString m_initialPath;
    PIDLIST_ABSOLUTE m_initialItem = nullptr;
};

class BrowseFile : public BrowseFF {
public:
    BrowseFile(CWnd* owner, const wchar_t* initialPath);

    // Open mode: a default name that names no existing file is offered by
    // its part after the last separator (no name without one). Confirmed:
    // every chosen path in order.
    bool DoModal() override;
    CString GetResult() const override { return GetPathAt(0); }
    // A framework filter "label|pattern;pattern|...||".
    virtual int SetFilter(const wchar_t* filter);
    virtual int SetFlags(DWORD flags);
    // Save mode with the title "ファイル名を指定してください".
    virtual int SetSave();
    // Open mode; the title stays.
    virtual int SetOpen();
    virtual int SetFileName(const wchar_t* name);
    virtual DWORD GetFlags() const { return m_flags; }
    virtual int GetCount() const { return static_cast<int>(m_paths.GetSize()); }
    // Empty out of range.
    virtual CString GetPathAt(int index) const;

protected:
    CStringArray m_paths;
    CString m_defaultExt = L"*";
    CString m_fileName;
    DWORD m_flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    CString m_filter = L"Executable Files (*.exe)|*.exe|All Files (*.*)|*.*||";
    int m_open = 1;
};

class BrowseFolder : public BrowseFF {
public:
    BrowseFolder(CWnd* owner, const wchar_t* initialPath);

    // Starts at the initial path (one trailing backslash dropped), listing
    // files too when it names something other than a folder. Confirmed: the
    // chosen path; cancelled: false, the chosen folder is the initial path.
    bool DoModal() override;
    CString GetResult() const override { return m_folder; }
    virtual int SetFlags(UINT flags);
    virtual UINT GetFlags() const { return m_flags; }
    virtual CString GetPath() const { return m_folder; }

protected:
    CString m_folder;
    UINT m_flags = BIF_NEWDIALOGSTYLE;
};

// The product's file chooser: its filters, each ending with the all-files
// entry.
class BrowseFileKAVO : public BrowseFile {
public:
    BrowseFileKAVO(CWnd* owner, const wchar_t* initialPath);

    virtual int SetFilterExe();
    virtual int SetFilterAll();
    virtual int SetFilterLayoutInfo();
    virtual int SetFilterInfoLayout();
    virtual int SetFilterDrawingMaster();
    virtual int SetFilterDimensionMaster();
    virtual int SetFilterPartMaster();
    // Starts in the user's master-table folder (GetUser_Master); 1.
    virtual int DefaultFolder();
};

// The product's folder chooser. An empty start path is replaced by the
// product's system folder (DefaultFolder).
class BrowseFoldKAVO : public BrowseFolder {
public:
    BrowseFoldKAVO(CWnd* owner, const wchar_t* initialPath);
    // Starts in the product's system folder (GetKAVO_System); 1.
    virtual int DefaultFolder();
};

// Widens the drop-down list to the widest item (trailing blanks not
// counted) plus two edges and a scroll bar; 0 for a null control or one
// without a window, else 1.
int FitComboDropWidth(CComboBox* combo);
// Sets the list box's horizontal extent to its widest item (trailing
// blanks not counted) plus two edges and a scroll bar; 0 for a null control
// or one without a window, else 1.
int FitListBoxExtent(CListBox* list);
// Expands the caret item and answers its item data; 0 without one.
LPARAM ExpandSelectedTreeItem(CTreeCtrl* tree);
