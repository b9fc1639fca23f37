#include "productdata/iDocText.h"

#include <string_view>
#include <utility>

#include "platform/UtfBytes.h"
#include "platform/Utf8.h"
#include "system/FileContents.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/StrTools.h"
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
    explicit LineSplitter(bool anyBreak) : m_anyBreak(anyBreak) {}

    void Feed(std::wstring_view text)
    {
        for (const wchar_t c : text)
            Feed(c);
    }

    void Feed(wchar_t c)
    {
        if (m_quote) {
            m_line += c;
            if (c == m_quote)
                m_quote = 0;
            return;
        }
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == L'\n')
                return Emit();
            m_line += L'\r';
        }
        if (c == L'\r' || c == L'\n') {
            if (m_anyBreak)
                return Emit();
            if (c == L'\r') {
                m_pendingCr = true;
                return;
            }
        }
        if (m_line.empty() && IsQuote(c))
            m_quote = c;
        m_line += c;
    }

    // The lines; the splitter is spent.
    std::vector<std::wstring> Finish()
    {
        if (m_pendingCr)
            m_line += L'\r';
        m_endsWithBreak = m_line.empty() && m_emitted && !m_quote;
        if (!m_line.empty())
            m_lines.push_back(std::move(m_line));
        return std::move(m_lines);
    }

    // After Finish: the text ended with a line break.
    bool EndsWithBreak() const { return m_endsWithBreak; }

    // The lines completed so far, moved out.
    std::vector<std::wstring> Drain() { return std::exchange(m_lines, {}); }

private:
    void Emit()
    {
        m_emitted = true;
        m_lines.push_back(std::move(m_line));
        m_line.clear();
    }

    bool m_anyBreak;
    bool m_pendingCr = false;
    bool m_endsWithBreak = false;
    bool m_emitted = false; // a line was completed (drained or not)
    wchar_t m_quote = 0;
    std::wstring m_line;
    std::vector<std::wstring> m_lines;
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

// Hands lines to the sink; the first is held back until a second line shows
// that the CR LF split stands (ReadTextLines splits a text of fewer lines
// again at every break).
class LineRelay {
public:
    LineRelay(bool anyBreak, const std::function<bool(std::wstring&)>& sink) : m_anyBreak(anyBreak), m_sink(sink) {}

    bool Take(std::vector<std::wstring>&& lines)
    {
        for (std::wstring& line : lines)
            if (!Relay(line))
                return false;
        return true;
    }

    void Finish(LineSplitter& splitter)
    {
        std::vector<std::wstring> rest = splitter.Finish();
        if (m_count + rest.size() >= 2 || m_anyBreak) {
            Take(std::move(rest));
            if (m_held && m_open)
                m_sink(m_first);
            return;
        }
        if (m_held)
            rest.insert(rest.begin(), std::move(m_first));
        m_held = false;
        m_count = 2; // the split again is final
        Take(SplitAgainWhenFew(std::move(rest), splitter.EndsWithBreak()));
    }

private:
    bool Relay(std::wstring& line)
    {
        if (!m_open)
            return false;
        if (m_count++ == 0 && !m_anyBreak) {
            m_first = std::move(line);
            m_held = true;
            return true;
        }
        if (m_held) {
            m_held = false;
            if (!(m_open = m_sink(m_first)))
                return false;
        }
        return m_open = m_sink(line);
    }

    bool m_anyBreak;
    const std::function<bool(std::wstring&)>& m_sink;
    size_t m_count = 0;
    bool m_held = false;
    bool m_open = true;
    std::wstring m_first;
};

} // namespace

void ScanTextLines(const std::wstring& path, bool anyBreak, const std::function<bool(std::wstring&)>& sink)
{
    LineSplitter splitter(anyBreak);
    LineRelay relay(anyBreak, sink);
    bool open = true;
    ScanFileText(path.c_str(), [&](std::wstring_view piece) {
        splitter.Feed(piece);
        return open = relay.Take(splitter.Drain());
    });
    if (open)
        relay.Finish(splitter);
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
