// Publishing files folder by folder: a fresh time-named folder with the
// files and an index page, uploaded whole; the index page lists the
// folder's pictures, pages and other files with their thumbnails.
#pragma once

#include <string>
#include <vector>

#include "meshio/ExportHeader.h"

// Copies the existing files into a new folder "<dated work folder>\%H%M%S"
// ("_2", "_3" after it when taken; names made 7-bit with the "name_to_7bit"
// setting, a taken name numbered before its extension), names an
// "index.htm"/"index.html" among them as the index page, else writes one,
// and uploads the folder (UploadFiles). Empty scheme, server and script
// take the settings. After a success the previous upload's files go.
bool UploadWithIndex(const std::vector<std::wstring>& files, const std::wstring& indexName, const std::wstring& scheme,
                     const std::wstring& server, const std::wstring& script);
// Writes folder\indexName listing the folder (an existing page first copied
// to its rescue folder); true when saved there.
bool HT_MakeIndexPage(const std::wstring& folder, const std::wstring& indexName,
                      const ExportStamps& stamps = CurrentExportStamps());

// The entries whose lower-case extension is png, jpg, bmp or svg and whose
// name starts with the prefix (case-sensitive), then the others.
struct FileSplit {
    std::vector<std::wstring> matching;
    std::vector<std::wstring> others;
};
FileSplit SplitImageFiles(const std::vector<std::wstring>& entries, const std::wstring& prefix);
// The entries whose lower-case name starts with the prefix and ends with the
// suffix (both lower-cased), then the others.
FileSplit SplitByNameEnds(const std::vector<std::wstring>& entries, const std::wstring& prefix,
                          const std::wstring& suffix);
std::vector<std::wstring> FilesMatching(const std::vector<std::wstring>& entries, const std::wstring& prefix,
                                        const std::wstring& suffix);
std::vector<std::wstring> FilesNotMatching(const std::vector<std::wstring>& entries, const std::wstring& prefix,
                                           const std::wstring& suffix);
// An existing file copied into its rescue folder under the next free number;
// false when there is no file.
bool RescueExisting(const std::wstring& path);
// The folder, every subfolder at any depth and their "Thumbs.db" files
// deleted when the program ends; true.
bool DeleteFolderAtExit(const std::wstring& folder);
