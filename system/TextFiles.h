// Whole files as bytes and text files on the wide-string side. Opens retry
// for about ten seconds while another program holds the file; a file that
// cannot be opened gives an empty result or false and a failure line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MappedFile.h"
#include "system/FileWait.h"
#include "system/TextEncoding.h"

// The whole file, at most the size its status gave when it was opened;
// empty when it cannot be opened ("Can't open rb  " and the path).
ByteVec ReadFileBytes(const std::wstring& path);
// The bytes ReadFileBytes gives, handed to sink in parts of at most chunk
// bytes (one part buffer in memory) until sink answers false or they end.
// False when the file cannot be opened (the same failure line).
bool ReadFileParts(const std::wstring& path, size_t chunk, const std::function<bool(const BYTE*, size_t)>& sink);
// The bytes ReadFileBytes gives, mapped into memory where the file allows
// it instead of copied. False when the file cannot be opened (the same
// failure line).
bool ReadFileView(const std::wstring& path, FileBytesView& view);
// The file open for reads at any offset, up to the size its status gave;
// false when it cannot be opened (the same failure line) or is not a
// regular file.
bool OpenFileAt(const std::wstring& path, FileAt& file);
// OpenFileAt with one attempt and no failure line: false, nothing logged,
// when the file cannot be opened.
bool TryOpenFileAt(const std::wstring& path, FileAt& file);
// Replaces the file with the bytes. False when it cannot be opened ("Can't
// open wb  " and the path) or a write or the close fails. A file that reads
// back empty after a write of some bytes is written again while retry is 10
// or less (retry counting up from the caller's value, 0 as a rule) and then
// counts as failed.
bool WriteFileBytes(const std::wstring& path, const ByteVec& bytes, int retry = 0);
// 2n + 2 bytes: the first n bytes of the file (fewer when it is shorter)
// followed by zeros. One attempt; empty when it cannot be opened.
ByteVec ReadHead(const std::wstring& path, int n);
// DecodeText(ReadHead(path, n)), with only the file's bytes and a few zeros
// decoded, not the whole padded head.
std::wstring ReadHeadText(const std::wstring& path, int n);
// ReadHeadText of an open file.
std::wstring ReadHeadText(const FileAt& file, int n);
// DetectEncoding of the whole file.
int DetectFileEncoding(const std::wstring& path);

// The decoded text of the whole file; empty when it does not exist.
std::wstring LoadText(const std::wstring& path);
// LoadText split at CR LF.
std::vector<std::wstring> LoadLines(const std::wstring& path);

// Each writer replaces the whole file and adds no terminator.
// Code page 932 ("_" for a character without a form), no mark.
bool WriteTextCp932(const std::wstring& path, const std::wstring& text);
// FF FE and UTF-16LE (one mark, also for a text that begins with one).
bool SaveTextUTF16(const std::wstring& path, const std::wstring& text);
// EF BB BF when withMark, then UTF-8.
bool SaveTextUTF8(const std::wstring& path, const std::wstring& text, bool withMark);
// Every line in UTF-8 followed by CR LF, after EF BB BF when withMark; an
// empty list gives an empty file. Written through Utf8LinesWriter: a failed
// write leaves the old file whole and is logged.
bool SaveLinesUTF8(const std::wstring& path, const std::vector<std::wstring>& lines, bool withMark);

// SaveLinesUTF8 line by line, without the lines held together: the same
// bytes streamed through ReplaceFileWaitingStream. A line may hold CR LF of
// its own. Failures are logged ("Can't open wb  " or "Can't write wb  " and
// the path) and the old file stays whole.
class Utf8LinesWriter {
public:
    // Starts replacing the file; false when it cannot be opened.
    bool Open(const std::wstring& path, bool withMark);
    // The line in UTF-8 and CR LF (after the mark for the first line).
    void Line(std::wstring_view line);
    // Writes the rest and replaces the file; false when the open or any
    // write failed.
    bool Commit();

private:
    bool Flush();

    ReplaceFileWaitingStream m_out;
    std::wstring m_path;
    std::string m_buffer;
    bool m_open = false;
    bool m_mark = false;
    bool m_failed = false;
};
// The file's text (any encoding) followed by the new text, as SaveTextUTF16.
bool AppendTextUTF16(const std::wstring& path, const wchar_t* text);

// The text with exactly one leading U+FEFF.
std::wstring AddBOMW(const std::wstring& text);
// Without its leading run of U+FEFF; a text made only of U+FEFF stays.
std::wstring StripBOMW(const std::wstring& text);
