// The preview cache of title pictures: cache names of paths, the validity
// of a cached EMF against its source's time, and the list of files without
// a known picture ("OthFiles.txt") for an outside maker.
#pragma once

#include "platform/Collections.h"
#include "platform/CString.h"

class Image;

// The path itself up to 100 characters and 100 display columns; else the
// two nearest folder names and the file name (outer folder cut to 30
// columns), or the inner folder and the file name, or the file name alone,
// whichever first stays below 100 columns.
CString ShortenPath(const wchar_t* path);
// The text with the characters file names cannot hold replaced
// (MakeFileNameSafe).
CString PathToCacheName(const wchar_t* text);
// 0 when the cache path does not end in ".emf" (any case); else 1, after
// deleting an existing, writable cache file whose modification time lies
// more than 5 s from the source's (a missing source counts as time 0).
int CheckCachedEMF(const wchar_t* cache, const wchar_t* source);
// Writes the image as the source's preview EMF into the cache (its
// title-image cache name of the default size), read-only, hidden and system
// bits cleared for the write and put back, and gives it the source's
// modification time so that CheckCachedEMF keeps it. The cache path.
CString MakeImageCacheEMF(const wchar_t* source, const Image& image);
// Notes the path in the other-files list unless it equals the last path
// noted by this process; 1.
int NoteOtherFile(const wchar_t* path);
// Puts the paths before the list's lines, repeated lines dropped (first
// kept); a list of 1000 lines or more is started afresh. The list is
// rewritten whole (temporary file and rename) while the lock file
// "OthFiles.txt.lock" beside it is held, so concurrent writers lose no
// line. 1.
int AppendOtherFiles(const CStringArray& paths);
