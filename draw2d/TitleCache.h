// Where the cached title picture (an EMF) of a file lives: the folder trees
// "Cache.tmp\CachMF" and "KAVO.tmp\CachKAVO" below the temporary folder and
// the name rules of each file kind. Naming creates the folders of the name;
// most of them are registered for deletion at program exit. A cached file
// that no longer matches its source's time is dropped (CheckCachedEMF).
#pragma once

#include "platform/CString.h"

// The temporary folder + first, then "\" and each non-empty further part;
// created when missing. The folder ends in "\". When it cannot be made:
// the temporary folder + first + "\" (writers into it fail; nothing is
// glued onto a folder name).
CString TitleCacheFolder(const wchar_t* first, const wchar_t* second, const wchar_t* third = L"",
                         const wchar_t* fourth = L"", const wchar_t* fifth = L"");
// The cache name of a picture or metafile at a size (10 or less: 256).
CString TitleMFCacheNameImage(const wchar_t* path, UINT size);
// The cache name of any file; "...\Other\___\FileNameIsEmpty.emf" for an
// empty path.
CString TitleMFCacheName(const wchar_t* path);
// The cache name of a TVK or TVQ pattern by its code or path and a type
// letter.
CString TitleMFCacheNameTVK(const wchar_t* name, wchar_t letter);
// The cache name of a TGx block by its code name, checked against the
// source path.
CString TitleMFCacheNameTGx(const wchar_t* codeName, const wchar_t* source, wchar_t letter);
// "KAVO.tmp\CachKAVO\MakeCMF\OthFiles.txt" below the temporary folder.
CString MakeCMF_OthFilesPath();
// The view code of a file title ending in one of "prs", "prc", "pln",
// "rgt", "frt", "lft", "bck" and one more character, as written; else
// "___".
CString TitleViewCode(const wchar_t* path);
// "PlnCtrl"/"DIB_WIDTH" of the product profile, default 300.
int GetDibWidth();
