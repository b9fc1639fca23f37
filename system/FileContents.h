// What a file holds, judged from its head: its byte-order mark, whether it
// is a ZIP archive or XML. Every test answers 0 or false for a missing,
// empty or unreadable file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/WinTypes.h"

// LoadText's text of the file, handed to sink in pieces until sink answers
// false or the text ends (at its first NUL): two passes over the file (the
// encoding, then the decoding), memory within one part of the file. Nothing
// for a missing, empty or unreadable file.
void ScanFileText(const wchar_t* path, const std::function<bool(std::wstring_view)>& sink);
// One file's text for callers that scan it more than once: the encoding
// ScanFileText reads it in, a test for a CR, and scans in that encoding. A
// file of one part (256 KB or less) is read once, when made, and every pass
// runs on the bytes held; a larger one is read again, a part at a time, at
// each pass.
class FileTextScans {
public:
    explicit FileTextScans(const wchar_t* path);
    FileTextScans(const FileTextScans&) = delete;
    FileTextScans& operator=(const FileTextScans&) = delete;

    // The encoding and the length of its mark; false, and nothing to scan,
    // for a missing, empty or unreadable file.
    bool Encoding(int& code, size_t& markLength) const;
    // The text in that encoding past the mark, handed to sink in pieces as
    // ScanFileText hands it.
    void ScanAs(int code, size_t markLength, const std::function<bool(std::wstring_view)>& sink) const;
    // False when the text in that encoding holds no CR: found from the
    // bytes, with no decoding, where a CR is its own byte (all but UTF-16
    // and UTF-32, which answer true).
    bool MayHoldCr(int code) const;

private:
    // The bytes handed to sink in parts until it answers false; false when
    // they cannot be read.
    bool Parts(const std::function<bool(const BYTE*, size_t)>& sink) const;

    std::wstring m_path;
    bool m_exists = false;
    bool m_held = false;
    std::vector<BYTE> m_bytes;
};

// The mark of the first up to 4 bytes: FF FE 16, FE FF 17, EF BB BF 8,
// else 0.
int GetFileBom(const wchar_t* path);
// The same from the first up to 3 bytes, through the framework's file
// (read, others may not write).
int GetFileBomCS(const wchar_t* path);
// "P" "K" and then 3 4, 5 6 or 7 8 in the first four bytes.
bool IsZipFile(const wchar_t* path);
// "<?xml" in the first 1024 bytes read as Shift-JIS text, or as UTF-16
// text, or else anywhere in the decoded text of the whole file.
bool IsXmlFile(const wchar_t* path);
// The mark's code; else 0 for an empty file; else the encoding that the
// first 1024 bytes declare read as Shift-JIS text, else read as UTF-16.
int GetXmlFileEncoding(const wchar_t* path);
// The encoding code DetectFileEncoding gives for the whole file, read in
// parts (memory stays within one part); 0 for a missing or empty file.
int DetectFileEncodingParts(const wchar_t* path);
// LoadText's text of the file, cut after maxChars characters; the file is
// read in parts (memory stays within one part and the result).
std::wstring LoadTextHead(const wchar_t* path, size_t maxChars);
// The same of bytes held in memory: LoadText's text of a file of them, cut
// after maxChars characters.
std::wstring TextHeadOfBytes(const BYTE* data, size_t size, size_t maxChars);
// GetFileBomCS; else the encoding that the XML declaration in the first
// 1024 bytes (read as Shift-JIS) names.
int GetTextFileEncodingCS(const wchar_t* path);
// The file is not empty, opens (waiting while another program holds it)
// and begins with FF FE or FE FF.
bool IsUtf16FileCS(const wchar_t* path);
// The root element's name of an XML file; empty for any other file.
std::wstring GetXmlRootName(const wchar_t* path);
// Not empty, not a ZIP archive, and its decoded text has an XML declaration or a
// declared encoding, or at least one character for every eight bytes, or
// its bytes hold no zero.
bool IsTextFile(const wchar_t* path);

// The whole file into out (emptied when the file cannot be opened); true
// when out was given and holds at least one byte.
bool ReadFileBytesCS(const wchar_t* path, CByteArray* out);
// The bytes as the whole file, replaced whole (ReplaceFileWaiting); false,
// the old file kept as it was, when it cannot be replaced or written.
bool WriteFileBytesCS(const wchar_t* path, const CByteArray& bytes);
// Rewrites a text file as FF FE and UTF-16LE (its text up to the first
// null); true at once for a UTF-16 file. A file whose text cannot be read
// is left alone (false), as is a missing one; false when the open fails.
bool ConvertToUtf16FileCS(const wchar_t* path);

// A thumbnail bitmap of the file made by the shell. There is no shell image
// extractor on this system: always null.
HANDLE GetShellThumbnail(const wchar_t* path, int width, int height);
