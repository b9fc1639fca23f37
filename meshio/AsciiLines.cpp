#include "meshio/AsciiLines.h"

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
    ByteLineSplitter(bool anyBreak, const std::function<bool(std::string_view)>* sink)
        : m_anyBreak(anyBreak), m_sink(sink)
    {
    }

    void Feed(std::string_view text)
    {
        size_t i = 0;
        const size_t n = text.size();
        while (i < n && m_open) {
            if (m_quote || m_pendingCr || m_lineEmpty) {
                Feed(text[i++]);
                continue;
            }
            // Inside a line, outside quotes, everything up to a break is text.
            size_t end = i;
            while (end < n && text[end] != '\r' && text[end] != '\n')
                ++end;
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
    ByteLineSplitter counter(false, nullptr);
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
    ByteLineSplitter splitter(SplitsAtAnyBreak(path, cr), &sink);
    ReadFileParts(path, kPart, [&](const BYTE* bytes, size_t count) {
        splitter.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count));
        return splitter.Open();
    });
    if (splitter.Open())
        splitter.Finish();
    return true;
}

bool ScanAsciiLineBlocks(const std::wstring& path, const std::function<bool(const AsciiLineBlock&)>& sink)
{
    constexpr size_t kLines = 8192, kBytes = 1 << 20;
    AsciiLineBlock block;
    bool open = true;
    const bool ascii = ScanAsciiLines(path, [&](std::string_view line) {
        block.Add(line);
        if (block.size() >= kLines || block.Bytes() >= kBytes) {
            open = sink(block);
            block.Clear();
        }
        return open;
    });
    if (ascii && open && block.size() > 0)
        sink(block);
    return ascii;
}
