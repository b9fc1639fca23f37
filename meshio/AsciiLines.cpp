#include "meshio/AsciiLines.h"

#include <algorithm>
#include <cstring>

#include "system/TextFiles.h"

namespace {

constexpr size_t kPart = 1 << 20;

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The document's line split over bytes: lines end at CR LF (or, with
// anyBreak, at every CR and every LF); a line that begins with a quote is
// not split up to the matching quote (an unmatched one takes the rest);
// empty lines between breaks stay, the text after the last break counts
// when not empty.
class ByteLineSplitter {
public:
    // cr: the text may hold a CR (without one a break is an LF).
    ByteLineSplitter(bool anyBreak, bool cr, const std::function<bool(std::string_view)>* sink)
        : m_anyBreak(anyBreak), m_cr(cr), m_sink(sink)
    {
    }

    void Feed(std::string_view text)
    {
        size_t i = 0;
        const size_t n = text.size();
        while (i < n && m_open) {
            if (m_lineEmpty && !m_pendingCr && !m_quote && m_sink && WholeLine(text, i))
                continue;
            if (m_quote || m_pendingCr || m_lineEmpty) {
                Feed(text[i++]);
                continue;
            }
            // Inside a line, outside quotes, everything up to a break is text.
            const size_t end = std::min(n, NextBreak(text, i));
            if (m_sink)
                m_line.append(text.data() + i, end - i);
            i = end;
            if (i < n)
                Feed(text[i++]);
        }
    }

    void Finish()
    {
        if (m_pendingCr)
            Append('\r');
        if (!m_lineEmpty)
            Keep();
    }

    size_t Count() const { return m_count; }
    bool Open() const { return m_open; }

private:
    void Feed(char c)
    {
        if (m_quote) {
            Append(c);
            if (c == m_quote)
                m_quote = 0;
            return;
        }
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == '\n')
                return Keep();
            Append('\r');
        }
        if (c == '\r' || c == '\n') {
            if (m_anyBreak)
                return Keep();
            if (c == '\r') {
                m_pendingCr = true;
                return;
            }
        }
        if (m_lineEmpty && IsQuote(c))
            m_quote = c;
        Append(c);
    }

    // The position of the first CR or LF from i on; npos when none.
    size_t NextBreak(std::string_view text, size_t i) const
    {
        if (!m_cr)
            return text.find('\n', i);
        while (i < text.size() && text[i] != '\r' && text[i] != '\n')
            ++i;
        return i < text.size() ? i : std::string_view::npos;
    }

    // A line that begins at i with neither a quote nor a break and ends
    // within the text goes to the sink as a view of the text, i after its
    // break; false (nothing done) for any other.
    bool WholeLine(std::string_view text, size_t& i)
    {
        const char first = text[i];
        if (IsQuote(first) || first == '\r' || first == '\n')
            return false;
        size_t end = NextBreak(text, i), next = end + 1;
        if (!m_anyBreak) {
            // Only CR LF ends the line: a lone CR or LF is its text.
            end = text.find("\r\n", i);
            next = end + 2;
        }
        if (end == std::string_view::npos)
            return false;
        ++m_count;
        m_open = (*m_sink)(text.substr(i, end - i));
        i = next;
        return true;
    }

    void Append(char c)
    {
        m_lineEmpty = false;
        if (m_sink)
            m_line += c;
    }

    void Keep()
    {
        ++m_count;
        if (m_sink && m_open)
            m_open = (*m_sink)(m_line);
        m_line.clear();
        m_lineEmpty = true;
    }

    bool m_anyBreak;
    bool m_cr;
    const std::function<bool(std::string_view)>* m_sink;
    bool m_open = true;
    bool m_lineEmpty = true;
    bool m_pendingCr = false;
    char m_quote = 0;
    size_t m_count = 0;
    std::string m_line;
};

// Whether the file's bytes are all ASCII, and whether one is a CR.
bool AsciiWithCr(const std::wstring& path, bool& ascii, bool& cr)
{
    ascii = true;
    cr = false;
    size_t total = 0;
    const bool read = ReadFileParts(path, kPart, [&](const BYTE* bytes, size_t count) {
        total += count;
        ascii = IsPlainAscii(bytes, count);
        cr = cr || std::memchr(bytes, '\r', count) != nullptr;
        return ascii;
    });
    return read && total > 0;
}

// The split at CR LF stands when it gives two lines or more; else every
// break splits (which gives the same lines as the split of fewer lines
// split again). Only a text with a CR can have two such lines.
bool SplitsAtAnyBreak(const std::wstring& path, bool cr)
{
    if (!cr)
        return true;
    ByteLineSplitter counter(false, true, nullptr);
    ReadFileParts(path, kPart, [&](const BYTE* bytes, size_t count) {
        counter.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count));
        return counter.Count() < 2;
    });
    if (counter.Count() < 2)
        counter.Finish();
    return counter.Count() < 2;
}

} // namespace

bool IsPlainAscii(const unsigned char* bytes, size_t count)
{
    // Zero wraps to 0xFF: one test finds both kinds of byte.
    unsigned char bad = 0;
    for (size_t i = 0; i < count; ++i)
        bad |= static_cast<unsigned char>(bytes[i] - 1) >= 0x7F;
    return !bad;
}

bool ScanAsciiLines(const std::wstring& path, const std::function<bool(std::string_view)>& sink)
{
    bool ascii = false, cr = false;
    if (!AsciiWithCr(path, ascii, cr) || !ascii)
        return false;
    ByteLineSplitter splitter(SplitsAtAnyBreak(path, cr), cr, &sink);
    ReadFileParts(path, kPart, [&](const BYTE* bytes, size_t count) {
        splitter.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count));
        return splitter.Open();
    });
    if (splitter.Open())
        splitter.Finish();
    return true;
}

