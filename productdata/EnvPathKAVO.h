// Makes sure the data folders of the product profile name usable folders:
// each product folder is known by a marker file or folder inside it; a
// failing stored folder is replaced by the first fixed candidate that
// passes, else by the user's pick in the folder browser. User folders are
// accepted when they exist; otherwise a standard place is proposed (and
// offered for creation) and the user confirms or picks the folder.
#pragma once

#include "platform/CString.h"

class EnvPathKAVO {
public:
    // Each check: true when the folder is accepted (stored, or left as it
    // was); false only when the user cancels the folder browser.
    // The system, list, master and pattern-data checks in order, stopping
    // at the first false.
    virtual bool CheckKAVOFolders();
    // The user master, pattern, made-pattern and design-data checks in
    // order, stopping at the first false.
    virtual bool CheckUserFolders();
    virtual bool CheckSystemFolder();
    virtual bool CheckListFolder();
    virtual bool CheckMasterFolder();
    virtual bool CheckPatDataFolder();
    virtual bool CheckUserMasterFolder();
    virtual bool CheckUserPatDataFolder();
    virtual bool CheckUserPatMakeFolder();
    virtual bool CheckUserDataFolder();
    // "MsgBox.exe" in the stored system folder.
    virtual bool IsSystemFolderValid();
    // "Master.mtl" in the stored list folder.
    virtual bool IsListFolderValid();
    // With a valid system folder: that folder two levels up (X:\Base for
    // X:\Base\KAVO\Sys\); else empty.
    virtual CString BaseFromSystemFolder();
    // With a valid list folder: that folder one level up (X:\Base\KAVO);
    // else empty.
    virtual CString ProductFolderFromList();
    // With a valid system folder: that folder one level up with a backslash
    // (X:\Base\KAVO\); else "\".
    virtual CString ProductFolderFromSystem();

private:
    // The user master and user pattern checks, which differ only in texts.
    bool CheckUserFolder(CString (*get)(), bool (*set)(const wchar_t*), const wchar_t* below,
                         const wchar_t* question, const wchar_t* prompt);
};

// The folder browser owned by the main window, starting at folder (or the
// nearest existing folder above it), file-system folders only. Confirmed:
// folder becomes the choice, true; cancelled: folder unchanged, false.
bool BrowseForDataFolder(const wchar_t* prompt, CString& folder);

// Whether a data folder as its getter hands it out is the unset value
// (".\\", which names the current folder).
bool IsUnsetDataFolder(const CString& folder);

// The text left of the last backslash (else of the last slash); "\" when it
// has neither.
CString UpOneLevel(const CString& path);
// Below the common application-data folder, the first of "GorvaIT\KAVO",
// "GorvaNetrel\KAVO" and "KAVO" that is a folder, one level up; "\" when
// none is.
CString GetMakerDataBase();
// The program's folder two levels up; a step that gives a text starting
// with '?' gives the fallback instead.
CString GetProgramBase(const wchar_t* fallback);
// GetProgramBase for the given path of the program.
CString ProgramBaseOf(const CString& modulePath, const wchar_t* fallback);
