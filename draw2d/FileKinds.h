// Kinds of files by the lower-case extension: pictures and metafiles by
// fixed lists; tables, shell-pictured files and text files by a fixed part
// and a list of section "DocIB" of the product's INI file (one extension a
// line, stored escaped). The lists are read again whenever the INI file's
// identity, size or modification time changed since the last read.
#pragma once

#include "platform/CString.h"

bool IsPictureExt(const wchar_t* path);
bool IsMetafileExt(const wchar_t* path);
bool IsCsvExt(const wchar_t* path);
bool IsShellExt(const wchar_t* path);
bool IsTextExt(const wchar_t* path);

// The decoded list texts ("File_C_SV_Ext", "File_ShellExt",
// "File_Text_Ext"), read afresh.
CString GetCsvExtList();
CString GetShellExtList();
CString GetTextExtList();

// Tests and benchmarks: how many times the cached lists were read.
int FileKindListReads();
