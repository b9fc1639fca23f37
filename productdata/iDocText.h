// The light text document: a whole text file held as one wide string or as
// its lines, read with encoding detection, written as UTF-16LE or UTF-8.
// Every save replaces the file whole after the sharing wait (a failed save
// leaves the old file), and answers false when it fails.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MappedFile.h"

class i_Object {
public:
    i_Object() = default;
    virtual ~i_Object() = default;
    i_Object(const i_Object&) = default;
    i_Object& operator=(const i_Object&) = default;
    virtual bool Clear() { return true; }
};

class iDocText : public i_Object {
public:
    // Empties path, text and lines.
    bool Clear() override { return ClearText(); }
    virtual bool ClearText();
    // The text when no lines are held, else the lines with CR LF after each.
    virtual std::wstring GetText() const;
    virtual bool SetTextString(const std::wstring& text) { return SetText(text); }
    // The lines are emptied.
    virtual bool SetText(const std::wstring& text);
    // The lines, split from the text on first use and kept: at CR LF, or
    // when that gives fewer than two lines at every CR and LF; a run that
    // begins a line with a quote is not split up to its matching quote.
    virtual std::vector<std::wstring> GetLines();
    // The text is emptied.
    virtual bool SetLines(const std::vector<std::wstring>& lines);
    // As SetLines, taking the lines over without a copy.
    bool SetLines(std::vector<std::wstring>&& lines);
    // Clears, remembers the path and reads the decoded text. True when the
    // text is not empty, or the file exists and is empty.
    virtual bool Load(const std::wstring& path);
    // FF FE and UTF-16LE of the text (PrepareSave).
    virtual bool SaveUTF16(const std::wstring& path);
    // UTF-8 of the text (PrepareSave), after EF BB BF when withMark.
    virtual bool SaveUTF8(const std::wstring& path, bool withMark);
    virtual bool Open(const std::wstring& path) { return Load(path); }
    virtual bool Store(const std::wstring& path) { return SaveUTF16(path); }
    // Remembers the path; an empty text becomes the joined lines. True.
    virtual bool PrepareSave(const std::wstring& path);

    const std::wstring& GetPath() const { return m_path; }
    // The lines as GetLines makes them, moved out; the document is left
    // with neither text nor lines.
    std::vector<std::wstring> TakeLines();

protected:
    // The lines split from the text when none are held; the text is kept.
    void SplitTextIntoLines();

    std::wstring m_path;
    std::wstring m_text;
    std::vector<std::wstring> m_lines;
};

// The lines of any text file in any supported encoding, without line ends
// (iDocText's split); none for a missing or empty file. Linear in the file;
// the file is decoded part by part straight into the lines, so only the
// lines are held whole.
std::vector<std::wstring> ReadTextLines(const std::wstring& path);
// The lines of ReadTextLines handed to sink one at a time (sink may move the
// text out) until sink answers false: memory stays within one part of the
// file and one line. With anyBreak every CR and every LF ends a line (a CR
// LF pair gives an empty line between them).
void ScanTextLines(const std::wstring& path, bool anyBreak, const std::function<bool(std::wstring&)>& sink);
// One line of ScanTextLineViews: a line of pure ASCII as its bytes (each
// byte one character), any other line as its text (which the sink may
// change or move out); exactly one of the two is given.
struct TextLineView {
    std::string_view bytes;
    std::wstring* text = nullptr;
};
// The lines of ScanTextLines (the same lines, in the same order, until sink
// answers false) without a wide copy of the ASCII ones: a file in a byte
// encoding (code page 932, UTF-8) is mapped, split in place and a line is
// decoded only when it holds a byte above 0x7F; a UTF-16 or UTF-32 file
// goes through ScanTextLines.
void ScanTextLineViews(const std::wstring& path, bool anyBreak, const std::function<bool(TextLineView&)>& sink);
// Where a byte text ends: at its first zero byte, else at its end; and
// whether a CR comes before that end. A text of parallelFrom bytes or more
// is searched in ranges on all threads (the same answer on any number).
struct ByteTextEnd {
    size_t size = 0;
    bool cr = false;
};
inline constexpr size_t kTextEndParallelFrom = size_t(1) << 22;
ByteTextEnd FindByteTextEnd(std::string_view bytes, size_t parallelFrom = kTextEndParallelFrom);
// A file in a byte encoding (code page 932, UTF-8) as ScanTextLineViews
// reads it: mapped whole, the text the bytes after a UTF-8 mark up to the
// first zero byte, its lines ending at every CR and every LF or only at CR
// LF (as ScanTextLines decides), a line with a byte above 0x7F decoded
// alone (the encoding guessed from the whole file when first needed).
class ByteTextFile {
public:
    enum class Kind { None, Bytes, Wide };
    // None for a missing, unreadable or empty file; Wide for a UTF-16 or
    // UTF-32 one (which ScanTextLines reads); Bytes, and Text ready, else.
    Kind Open(const std::wstring& path);
    // The bytes let go; Text is empty.
    void Close()
    {
        m_view.Close();
        m_text = {};
    }
    std::string_view Text() const { return m_text; }
    // Whether a scan asked for anyBreak ends lines at every CR and every LF:
    // also when the text holds fewer than two CR LF lines.
    bool AnyBreak(bool anyBreak) const { return anyBreak || !m_crLfLines; }
    static bool IsAscii(std::string_view bytes);
    // The text of a line of Text that is not all ASCII.
    std::wstring Decode(std::string_view bytes);

private:
    FileBytesView m_view;
    std::string_view m_text;
    int m_code = 0;
    bool m_known = false;
    bool m_crLfLines = false;
};

// The lines of ScanTextLineViews for more than one scan of a file: a file
// that opens is opened once for all of them; one that does not is tried
// again by the next scan, as a new ScanTextLineViews would try it.
class TextLineViews {
public:
    explicit TextLineViews(std::wstring path) : m_path(std::move(path)) {}
    // ScanTextLineViews(path, anyBreak, sink) on the file as first opened.
    void Scan(bool anyBreak, const std::function<bool(TextLineView&)>& sink);

private:
    std::wstring m_path;
    ByteTextFile m_file;
    ByteTextFile::Kind m_kind = ByteTextFile::Kind::None;
};

// ByteTextFile's decoding of a line that is not all ASCII, for a text read
// from a regular file at offsets: the encoding is guessed from all of the
// file's bytes (read part by part) when a line first needs it, unless the
// file begins with a UTF-8 mark.
class ByteLineDecoder {
public:
    ByteLineDecoder(const FileAt& file, bool utf8Mark);
    std::wstring Decode(std::string_view bytes);

private:
    const FileAt& m_file;
    int m_code = 0;
    bool m_known = false;
};

// The text put in front of the file's old text (none when it is missing),
// written whole as UTF-8 after EF BB BF.
bool PrependTextUTF8(const std::wstring& path, const std::wstring& text);
// The lines with CR LF after each, through PrependTextUTF8.
bool PrependLinesUTF8(const std::wstring& path, const std::vector<std::wstring>& lines);

// The bytes iDocText saves: FF FE and UTF-16LE, or UTF-8 after EF BB BF
// when withMark.
std::string TextBytesUTF16(const std::wstring& text);
std::string TextBytesUTF8(const std::wstring& text, bool withMark);
