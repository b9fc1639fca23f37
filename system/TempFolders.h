// The temporary folder and the named folders below it: the product's
// "KAVO.tmp" folders, the tool family's "Wrenkit.tmp" folder with one folder
// per program, dated work folders and conversion folders, and the tool
// settings folder below the common documents folder.
#pragma once

#include <string>

#include "platform/CString.h"

// The user's private temporary folder (ends with a backslash). When it lies
// inside the Windows folder, or when the platform refuses to give one (its
// folder taken by a link or by another user), the common documents folder's
// Temp\Temp is used instead (created; no trailing separator). Empty only
// when neither can be had: a shared folder is never used.
std::wstring GetTempFolder();
// The platform's private temporary folder as it stands; empty when refused.
CString GetTempFolderCS();

// The program's "OriginalFilename", else the file name of its path; found
// once per run.
std::wstring GetProgramName();

// TEMP\Wrenkit.tmp\<program base name>\ (not created).
std::wstring GetToolTempFolder();
// The run's folder (RunWorkFolder.h), created, with a trailing sep.; when it
// cannot be made, the folder Temp\Temp\Wrenkit.tmp\<module base name> of the
// common documents (logged, not created), with a trailing separator.
std::wstring GetWorkFolder();
// The work folder's "%Y%m%d" folder, created, else the work folder; with a
// trailing separator.
std::wstring GetDatedWorkFolder();
// TEMP\Wrenkit.tmp\<name>, created.
std::wstring GetToolTempSub(const std::wstring& name);
// GetToolTempSub(name)\<"%Y%m%d">, created.
std::wstring GetToolTempSubDated(const std::wstring& name);
// <work folder>\convert\<lower-case ext>\<yymmdd>\<HHMMSS>, with ".000" to
// ".999" when taken, created; empty when every number is taken. The first
// call of a run hands TEMP\Wrenkit.tmp and its folders to the deletion at
// exit (folders only, so only those empty by then go).
std::wstring GetConvertFolder(const std::wstring& fileName);
// Hands the tool temporary folder and every folder below it to the
// deletion at exit (only folders that are empty by then go); true.
bool CleanToolTempFolder();
// Common documents\Temp\Wrenkit.
std::wstring GetToolFolder();

// The product folders below the platform's temporary folder, each ending
// with a backslash, not created.
CString GetProductTempFolderCS();
CString GetProductCacheFolderCS();
CString GetRecentFolderCS();
CString GetMetaFileTempFolderCS();
