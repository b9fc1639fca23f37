// Rescue copies: a copy of a file or of a document put into a mirror of its
// folder below TEMP\Rescue before it is overwritten or at intervals. Every
// rescue path lies below TEMP\Rescue: "." and ".." in a path are resolved as
// text first, and a ".." above the path's root (a drive, a UNC server and
// share, or "\") is dropped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/Document.h"
#include "system/DelFiles.h"

// The path's folder (the path itself when it is a folder) mapped below
// TEMP\Rescue: ":", "/" and "%" become separators, empty components go, no
// trailing separator (C:\Users\x\a.tvk gives TEMP\Rescue\C\Users\x).
// Created when asked and missing. Empty when there is no temporary folder.
std::wstring RescueFolderOf(const std::wstring& path, bool create);
// The shortened rescue folder of the path's folder, each component made safe
// for a file name and shortened ("Documents_and_Settings" "D&S",
// "All_Users" "A_U_", "Local_Settings" "L_S_", "Documents" "Doc",
// "My_Documents" "MyDoc"), used only when that folder already exists; else
// RescueFolderOf (created when create is not 0). Ends with a backslash;
// empty when there is no temporary folder.
CString RescuePathCS(const wchar_t* path, int create);
// TEMP\Rescue, where every rescue path lies; empty without a temporary
// folder.
std::wstring RescueRoot();
// Whether the path lies inside the folder (or is it), both with "." and
// ".." resolved as text; components compared ignoring case. False for an
// empty folder.
bool IsPathInFolder(const std::wstring& path, const std::wstring& folder);
// Copies the file into RescueFolderOf (created) under its name; with
// numbered as "<name>.NNN.<ext>" with the first free NNN from 000. The
// copy's path; empty when the file is missing, every number is taken or the
// copy fails.
std::wstring CopyToRescue(const std::wstring& path, bool numbered);
// A file: copied (overwriting) into RescuePathCS under its name; the copy's
// success. A folder: every file below it through RescueCopyList.
bool RescueCopy(const wchar_t* path);
// RescueCopy of each path; true.
bool RescueCopyList(const CStringArray& paths);
// Copies an existing file (overwriting) to RescuePathCS, then the current
// time as "%Y%m%d\%H%M%S", then its name; the copy's success, false for a
// missing file.
bool BackupToDatedFolder(const wchar_t* path);

// The automatic backup of one document: every tenth Tick and every Save
// write the document to its rescue path; the older automatic backups are
// kept as numbered copies (".001", ".002"...) that go when the Rescue goes,
// a Save also leaves a time-stamped copy that stays.
class Rescue {
public:
    Rescue() = default;
    virtual ~Rescue() = default;
    Rescue(const Rescue&) = delete;
    Rescue& operator=(const Rescue&) = delete;

    // The document is not owned. True.
    virtual bool SetDoc(CDocument* document);
    // Counts a tick; Backup(true) on every tenth, else false.
    virtual bool Tick();
    // Restarts the tick count; Backup(false).
    virtual bool Save();
    // Writes the document (its own serialisation) to GetRescuePath of its
    // path, or of its title and its template's filter extension when it has
    // no path. Automatic: nothing when the setting "AutoBackup" of section
    // "Rescue" is 0, else RotateCopy(true) first; manual: RotateCopy(false)
    // after. False, telling the user, without a document or when the backup
    // cannot be written.
    virtual bool Backup(bool automatic);
    // RescuePathCS (created) followed by the path's file name, or by the
    // whole path (its "." and ".." resolved) when the name is empty or holds
    // a "?".
    virtual CString GetRescuePath(const wchar_t* path);
    // Automatic: moves the last backup to "<base>.%03d.<ext>" with the
    // counter, which goes to the numbered copies; manual: copies it to
    // "<base>.%Y%m%d%H%M%S.<ext>". False when there is no last backup file or
    // the move or copy fails.
    virtual bool RotateCopy(bool automatic);

    const CString& GetLastBackup() const { return m_lastBackup; }

private:
    CDocument* m_document = nullptr;
    CString m_lastBackup;
    DelFileE m_numberedCopies;
    int32_t m_counter = 1;
    int32_t m_ticks = 0;
};
