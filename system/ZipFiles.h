// Packing a file or folder into a new ZIP archive and unpacking an archive
// into a new folder, in dated work folders below the temporary folder, over
// the archive engine. Results are paths, empty on failure; nothing is shown
// to the user (refusals and left-out links are logged).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ZipEngine.h"

// Packs the source (a file, or a folder's contents) into
// WORK\<%Y%m%d>\<%H%M%S>\<source base name or the time>.zip, numbered when
// taken. The archive's path, or empty.
std::wstring MakeZipFile(const std::wstring& source);
// Packs the folder's contents into the archive folder\archiveName (listed
// before the archive exists, so it never packs itself) and replaces the
// output with it through the safe-replace writer (its folder made). False,
// the output as it was, when the packing or the replacement fails.
bool PackFolderOnto(const std::wstring& folder, const std::wstring& archiveName, const std::wstring& outputPath);
// Unpacks the archive into WORK\<%Y%m%d>\<%H%M%S>\<archive file name>,
// numbered when taken. The folder's path, or empty for a file that is no
// ZIP archive by its signature and for an archive the engine refuses.
std::wstring ExtractZipFile(const std::wstring& archive);
// The import's unpacking: into ImportUnpackFolder()\<archive file name>,
// numbered when taken, with the inflated bytes bounded by maxBytes (and the
// engine's bound); inflated (when given) receives the bytes inflated, also
// when the bound refused the archive.
std::wstring ExtractZipFile(const std::wstring& archive, uint64_t maxBytes, uint64_t* inflated);
// The same for a file that may be no archive: false, nothing done (inflated
// untouched), for a file that is no ZIP archive by its signature; else true
// with the folder, or empty for an archive the engine refuses. The
// signature is looked at once.
bool ExtractZipFileIfArchive(const std::wstring& archive, uint64_t maxBytes, uint64_t* inflated, std::wstring& folder);
// ExtractZipFile keeping the file that pick chooses in held instead of the folder
// (see ZipUnpackHolding; held empty when nothing is held or the archive is
// refused), unpacked on a second thread while read() reads the held file's
// bytes on this one as they are inflated (see ZipUnpackHolding's filling:
// they may end short, and count only when it ends whole and the folder is
// given). The unpacking has ended when this returns, also when read throws;
// the unpacking's own exception is thrown here.
std::wstring ExtractZipFileHoldingWhile(const std::wstring& archive, uint64_t maxBytes, uint64_t* inflated,
                                        const ZipHoldPick& pick, ZipHeld& held,
                                        const std::function<void(FillingBytes&)>& read);


// WORK\unpack\<process id>: the folder of this process's imports, made
// when missing (empty when it cannot be made).
std::wstring ImportUnpackFolder();
// Removes now every WORK\unpack\<process id> folder whose process no longer
// runs (an import killed midway leaves its unpacked files), this process's
// id among them (an earlier process had it): to be run at the program's
// start, before any import. The count removed.
int RemoveStaleUnpackFolders();

// Packs the source into the archive; a name that is not ".zip" or holds a
// character at or above 128 is built under a working name
// (TEMP\ZIP.tmp\Create.___\NNNNNNNN.zip) and then moved to it.
bool ShellZipCreate(const std::wstring& source, const std::wstring& archive);
// Packs through an empty staging archive (TEMP\ZIP.tmp\Create.tmp\<date>)
// filled by the folder object and copied onto the archive (overwriting).
// False when the source is missing or anything fails; then the archive is
// left as it was.
bool ShellZipPack(const std::wstring& source, const std::wstring& archive);
// Writes the 22-byte empty archive (folder made, an existing file replaced).
bool CreateEmptyZip(const std::wstring& path);
// Unpacks the archive (through a ".zip" copy when its extension differs)
// into staging TEMP\ZIP.tmp\Extract.tmp\<date>\<time>, clears the read-only,
// hidden and system bits there and moves everything into the destination
// (made when missing). False for a missing archive, a folder, a destination
// that is no folder, or an archive the engine refuses.
bool ShellZipExtract(const std::wstring& archive, const std::wstring& destination);
