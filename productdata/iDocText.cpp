#include "productdata/iDocText.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/CodePage.h"
#include "platform/MappedFile.h"
#include "platform/UtfBytes.h"
#include "platform/Utf8.h"
#include "system/FileContents.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/StrTools.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

bool IsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

// The document's line split, fed a character at a time so that a file's
// text need not be held whole: lines end at CR LF (or, with anyBreak, at
// every CR and every LF); a line that begins with a quote is not split up
// to the matching quote (an unmatched one takes the rest); empty lines
// between breaks stay, the text after the last break counts when not empty.
class LineSplitter {
public:
    // countOnly: the lines are counted, not kept.
    explicit LineSplitter(bool anyBreak, bool countOnly = false) : m_anyBreak(anyBreak), m_countOnly(countOnly) {}

    void Feed(std::wstring_view text)
    {
        size_t i = 0;
        while (i < text.size()) {
            if (m_quote || m_pendingCr || m_lineEmpty) {
                Feed(text[i++]);
                continue;
            }
            // Inside a line, outside quotes, everything up to a break is text.
            size_t end = i;
            while (end < text.size() && text[end] != L'\r' && text[end] != L'\n')
                ++end;
            if (!m_countOnly)
                m_line.append(text.substr(i, end - i));
            i = end;
            if (i < text.size())
                Feed(text[i++]);
        }
    }

    void Feed(wchar_t c)
    {
        if (m_quote) {
            Append(c);
            if (c == m_quote)
                m_quote = 0;
            return;
        }
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == L'\n')
                return Emit();
            Append(L'\r');
        }
        if (c == L'\r' || c == L'\n') {
            if (m_anyBreak)
                return Emit();
            if (c == L'\r') {
                m_pendingCr = true;
                return;
            }
        }
        if (m_lineEmpty && IsQuote(c))
            m_quote = c;
        Append(c);
    }

    // The lines; the splitter is spent.
    std::vector<std::wstring> Finish()
    {
        if (m_pendingCr)
            Append(L'\r');
        m_endsWithBreak = m_lineEmpty && m_emitted && !m_quote;
        if (!m_lineEmpty)
            Keep();
        return std::move(m_lines);
    }

    // The lines completed so far (with Finish, all).
    size_t Count() const { return m_count; }

    // After Finish: the text ended with a line break.
    bool EndsWithBreak() const { return m_endsWithBreak; }

    // The lines completed so far, moved out.
    std::vector<std::wstring> Drain() { return std::exchange(m_lines, {}); }

    // Every line completed from now on goes to sink at once, in the one
    // buffer the splitter reuses, instead of to the kept lines; once sink
    // answers false no further line goes to it.
    void SendTo(const std::function<bool(std::wstring&)>* sink) { m_sink = sink; }
    bool Open() const { return m_open; }

private:
    void Append(wchar_t c)
    {
        m_lineEmpty = false;
        if (!m_countOnly)
            m_line += c;
    }
    void Keep()
    {
        ++m_count;
        if (m_sink) {
            if (m_open)
                m_open = (*m_sink)(m_line);
        } else if (!m_countOnly) {
            m_lines.push_back(std::move(m_line));
        }
        m_line.clear();
        m_lineEmpty = true;
    }
    void Emit()
    {
        m_emitted = true;
        Keep();
    }

    bool m_anyBreak;
    bool m_countOnly;
    bool m_lineEmpty = true;
    size_t m_count = 0;
    bool m_pendingCr = false;
    bool m_endsWithBreak = false;
    bool m_emitted = false; // a line was completed (drained or not)
    wchar_t m_quote = 0;
    std::wstring m_line;
    std::vector<std::wstring> m_lines;
    const std::function<bool(std::wstring&)>* m_sink = nullptr;
    bool m_open = true;
};

// Lines split at CR LF that came to fewer than two are split again at every
// CR and LF: the text they came from is at most one line and its break.
std::vector<std::wstring> SplitAgainWhenFew(std::vector<std::wstring> lines, bool endsWithBreak)
{
    if (lines.size() >= 2)
        return lines;
    std::wstring text = lines.empty() ? std::wstring() : std::move(lines.front());
    if (endsWithBreak)
        text += L"\r\n";
    LineSplitter single(true);
    single.Feed(text);
    return single.Finish();
}

std::vector<std::wstring> SplitDocumentLines(std::wstring_view text)
{
    LineSplitter crLf(false);
    crLf.Feed(text);
    std::vector<std::wstring> lines = crLf.Finish();
    return SplitAgainWhenFew(std::move(lines), crLf.EndsWithBreak());
}

} // namespace

bool iDocText::ClearText()
{
    m_path.clear();
    m_text.clear();
    m_lines.clear();
    return true;
}

std::wstring iDocText::GetText() const { return m_lines.empty() ? m_text : JoinLinesCrLf(m_lines); }

bool iDocText::SetText(const std::wstring& text)
{
    m_lines.clear();
    m_text = text;
    return true;
}

void iDocText::SplitTextIntoLines()
{
    if (m_lines.empty())
        m_lines = SplitDocumentLines(m_text);
}

std::vector<std::wstring> iDocText::GetLines()
{
    SplitTextIntoLines();
    return m_lines;
}

std::vector<std::wstring> iDocText::TakeLines()
{
    SplitTextIntoLines();
    m_text.clear();
    m_text.shrink_to_fit();
    return std::move(m_lines);
}

bool iDocText::SetLines(const std::vector<std::wstring>& lines)
{
    return SetLines(std::vector<std::wstring>(lines));
}

bool iDocText::SetLines(std::vector<std::wstring>&& lines)
{
    m_text.clear();
    m_lines = std::move(lines);
    return true;
}

bool iDocText::Load(const std::wstring& path)
{
    ClearText();
    m_path = path;
    ScanFileText(path.c_str(), [this](std::wstring_view piece) {
        m_text += piece;
        return true;
    });
    if (!m_text.empty())
        return true;
    const F_Stat status(path);
    return !status.IsError() && status.IsFile() && status.GetSize() == 0;
}

bool iDocText::PrepareSave(const std::wstring& path)
{
    m_path = path;
    if (m_text.empty())
        m_text = GetText();
    return true;
}

bool iDocText::SaveUTF16(const std::wstring& path)
{
    PrepareSave(path);
    return ReplaceFileWaiting(path, TextBytesUTF16(m_text));
}

bool iDocText::SaveUTF8(const std::wstring& path, bool withMark)
{
    PrepareSave(path);
    return ReplaceFileWaiting(path, TextBytesUTF8(m_text, withMark));
}

std::string TextBytesUTF16(const std::wstring& text)
{
    return "\xFF\xFE" + WideToUtf16(StripBOMW(text), ByteOrder::LittleEndian);
}

std::string TextBytesUTF8(const std::wstring& text, bool withMark)
{
    return (withMark ? "\xEF\xBB\xBF" : "") + WideToUtf8(text);
}

std::vector<std::wstring> ReadTextLines(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    ScanTextLines(path, false, [&lines](std::wstring& line) {
        lines.push_back(std::move(line));
        return true;
    });
    return lines;
}

namespace {

// True when the file's text split at CR LF comes to two lines or more; the
// text is read only as far as the second line, and not at all when it
// holds no CR.
bool HasTwoCrLfLines(const std::wstring& path, int code, size_t markLength)
{
    if (!FileTextMayHoldCr(path.c_str(), code))
        return false;
    LineSplitter counter(false, true);
    bool two = false;
    ScanFileTextAs(path.c_str(), code, markLength, [&](std::wstring_view piece) {
        counter.Feed(piece);
        return !(two = counter.Count() >= 2);
    });
    if (!two)
        counter.Finish();
    return counter.Count() >= 2;
}

} // namespace

// The split at CR LF stands when it gives two lines or more; a text of fewer
// is split at every break (SplitAgainWhenFew), which gives the same lines as
// splitting the whole text so. A first pass that keeps no line decides which,
// so no more than one part of the file and one line are held. The encoding
// is found once for both passes.
void ScanTextLines(const std::wstring& path, bool anyBreak, const std::function<bool(std::wstring&)>& sink)
{
    int code = 0;
    size_t markLength = 0;
    if (!FileTextEncoding(path.c_str(), code, markLength))
        return;
    LineSplitter splitter(anyBreak || !HasTwoCrLfLines(path, code, markLength));
    // The lines go out as they end, through one reused buffer.
    splitter.SendTo(&sink);
    ScanFileTextAs(path.c_str(), code, markLength, [&](std::wstring_view piece) {
        splitter.Feed(piece);
        return splitter.Open();
    });
    if (splitter.Open())
        splitter.Finish();
}

namespace {

// The next CR or LF of a text from a position on: the next of each is
// searched once and kept until passed.
class BreakFinder {
public:
    explicit BreakFinder(std::string_view text) : m_text(text), m_cr(Find('\r', 0)), m_lf(Find('\n', 0)) {}

    // The text's size when there is none.
    size_t Next(size_t from)
    {
        if (m_cr < from)
            m_cr = Find('\r', from);
        if (m_lf < from)
            m_lf = Find('\n', from);
        return std::min(m_cr, m_lf);
    }

private:
    size_t Find(char c, size_t from) const
    {
        const void* at = std::memchr(m_text.data() + from, c, m_text.size() - from);
        return at ? size_t(static_cast<const char*>(at) - m_text.data()) : m_text.size();
    }

    std::string_view m_text;
    size_t m_cr, m_lf;
};

// LineSplitter's lines of a text held whole, each a range of the text,
// handed to emit until it answers false (then false).
template <typename Emit> bool SplitInPlace(std::string_view text, bool anyBreak, Emit emit)
{
    const size_t n = text.size();
    BreakFinder breaks(text);
    size_t i = 0;
    while (i < n) {
        const size_t start = i;
        // A quote that begins a line shields the breaks up to its match.
        if (IsQuote(wchar_t(text[i]))) {
            const size_t match = text.find(text[i], i + 1);
            if (match == std::string_view::npos)
                return emit(text.substr(start));
            i = match + 1;
        }
        size_t end = std::string_view::npos, next = n;
        while (i < n) {
            i = breaks.Next(i);
            if (i == n)
                break;
            if (anyBreak || (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
                end = i;
                next = i + (anyBreak ? 1 : 2);
                break;
            }
            // A lone CR or LF is a character of the line.
            ++i;
        }
        if (end == std::string_view::npos)
            return emit(text.substr(start));
        if (!emit(text.substr(start, end - start)))
            return false;
        i = next;
    }
    return true;
}

// HasTwoCrLfLines on a text held whole.
bool HasTwoCrLfLinesIn(std::string_view text)
{
    if (text.find('\r') == std::string_view::npos)
        return false;
    int count = 0;
    SplitInPlace(text, false, [&count](std::string_view) { return ++count < 2; });
    return count >= 2;
}

bool IsAsciiText(std::string_view bytes)
{
    unsigned char high = 0;
    for (char c : bytes)
        high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

} // namespace

// A byte encoding decodes a byte below 0x40 (CR, LF, a quote, NUL) only as
// itself and never as part of a sequence, so the lines are found on the
// bytes and each line decodes alone as it does within the whole text. The
// encoding is guessed (as FileTextEncoding guesses it) only when a line
// needs decoding.
void ScanTextLineViews(const std::wstring& path, bool anyBreak, const std::function<bool(TextLineView&)>& sink)
{
    FileBytesView view;
    if (!FileExistsW(path) || !ReadFileView(path, view) || view.Size() == 0)
        return;
    size_t markLength = 0;
    int code = ByteOrderMark(view.Data(), std::min<size_t>(view.Size(), 4), markLength);
    if (markLength > 0 && code != ENC_UTF8) {
        view.Close();
        ScanTextLines(path, anyBreak, [&sink](std::wstring& line) {
            TextLineView wide;
            wide.text = &line;
            return sink(wide);
        });
        return;
    }
    bool known = markLength > 0;
    std::string_view text(reinterpret_cast<const char*>(view.Data()) + markLength, view.Size() - markLength);
    text = text.substr(0, text.find('\0'));
    std::wstring decoded;
    TextLineView line;
    SplitInPlace(text, anyBreak || !HasTwoCrLfLinesIn(text), [&](std::string_view bytes) {
        line.bytes = bytes;
        line.text = nullptr;
        if (!IsAsciiText(bytes)) {
            if (!known) {
                EncodingGuess guess;
                guess.Feed(view.Data(), view.Size());
                code = guess.Result();
                known = true;
            }
            decoded = code == ENC_UTF8 ? Utf8ToWide(bytes) : CodePageToWide(CP_SJIS, bytes);
            line.bytes = {};
            line.text = &decoded;
        }
        return sink(line);
    });
}

bool PrependTextUTF8(const std::wstring& path, const std::wstring& text)
{
    iDocText doc;
    doc.Load(path);
    doc.SetText(text + doc.GetText());
    return doc.SaveUTF8(path, true);
}

bool PrependLinesUTF8(const std::wstring& path, const std::vector<std::wstring>& lines)
{
    return PrependTextUTF8(path, JoinLinesCrLf(lines));
}
