#include "meshio/AsciiLines.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "productdata/LineSplitter.h"
#include "system/TextFiles.h"

namespace {

constexpr size_t kPart = 1 << 20;

// Whether the file's bytes are all ASCII, and whether one is a CR; the
// bytes themselves in whole when they came in one part (the later passes
// then read them there, not from the file again), else whole is empty.
bool AsciiWithCr(const std::wstring& path, bool& ascii, bool& cr, std::string& whole)
{
    ascii = true;
    cr = false;
    size_t total = 0;
    whole.clear();
    const bool read = ReadFileParts(path, kPart, [&](const BYTE* bytes, size_t count) {
        if (total == 0)
            whole.assign(reinterpret_cast<const char*>(bytes), count);
        else
            whole.clear();
        total += count;
        ascii = IsPlainAscii(bytes, count);
        cr = cr || std::memchr(bytes, '\r', count) != nullptr;
        return ascii;
    });
    return read && total > 0;
}

// Hands feed the file's bytes part by part while it answers true: the
// bytes the first pass kept in whole, else the file's parts read again.
template <typename Feed> void FeedParts(const std::wstring& path, const std::string& whole, const Feed& feed)
{
    if (!whole.empty()) {
        feed(std::string_view(whole));
        return;
    }
    ReadFileParts(path, kPart, [&](const BYTE* bytes, size_t count) {
        return feed(std::string_view(reinterpret_cast<const char*>(bytes), count));
    });
}

// SplitsAtAnyBreak of the bytes FeedParts hands over.
bool AnyBreakIn(const std::wstring& path, const std::string& whole, bool cr)
{
    if (!cr)
        return true;
    LineSplitter<char> counter(false, true);
    counter.StopAfter(2);
    FeedParts(path, whole, [&counter](std::string_view bytes) {
        counter.Feed(bytes);
        return counter.Open();
    });
    if (counter.Open())
        counter.Finish();
    return counter.Count() < 2;
}

// 1 for a zero byte, one above ASCII or a quote; 0 for the others. Zero
// wraps to 0xFF, so one test finds both kinds of byte; branch-free, for
// loops on vector lanes.
inline unsigned char OutsideQuoteFreeAscii(unsigned char b)
{
    return static_cast<unsigned char>((static_cast<unsigned char>(b - 1) >= 0x7F) | (b == '"') | (b == '\''));
}

// What decides whether a text's lines split at LF alone, and the count of
// non-empty lines so split.
struct BreakCounts {
    bool plain = true; // all ASCII, no quote
    size_t cr = 0, lf = 0, crlf = 0, lines = 0;

    void Add(const BreakCounts& o)
    {
        plain = plain && o.plain;
        cr += o.cr;
        lf += o.lf;
        crlf += o.crlf;
        lines += o.lines;
    }
    bool SplitAtLf() const { return plain && (cr == 0 || (cr == crlf && lf == crlf)); }
};

// Counts of a block fit in a byte, which lets the loop over it run on
// vector lanes (a multiple of their width leaves no byte to count alone).
constexpr size_t kCountBlock = 240;

// The counts of bytes [begin, end) that start a line. A line counts when
// its first byte is no break: with the breaks SplitAtLf allows, a line
// that starts with one is empty.
BreakCounts CountBreaks(std::string_view text, size_t begin, size_t end)
{
    BreakCounts c;
    if (begin >= end)
        return c;
    const unsigned char* const p = reinterpret_cast<const unsigned char*>(text.data());
    const auto isBreak = [](unsigned char b) { return static_cast<unsigned char>((b == '\r') | (b == '\n')); };
    // The first byte has no byte before it among these.
    unsigned char bad = OutsideQuoteFreeAscii(p[begin]);
    c.cr = p[begin] == '\r';
    c.lf = p[begin] == '\n';
    c.lines = !isBreak(p[begin]);
    for (size_t from = begin + 1; from < end; from += kCountBlock) {
        const size_t to = std::min(end, from + kCountBlock);
        unsigned char cr = 0, lf = 0, crlf = 0, lines = 0;
        for (size_t i = from; i < to; ++i) {
            const unsigned char b = p[i], before = p[i - 1];
            bad |= OutsideQuoteFreeAscii(b);
            cr += b == '\r';
            lf += b == '\n';
            crlf += (before == '\r') & (b == '\n');
            lines += (before == '\n') & (isBreak(b) ^ 1);
        }
        c.cr += cr;
        c.lf += lf;
        c.crlf += crlf;
        c.lines += lines;
    }
    c.plain = !bad;
    return c;
}

// Pieces of text[from..) of about pieceBytes, each ending after an LF.
std::vector<LinePiece> Cut(std::string_view text, size_t from, size_t pieceBytes)
{
    std::vector<LinePiece> pieces;
    for (size_t pos = from; pos < text.size();) {
        const size_t lf = text.find('\n', std::min(text.size(), pos + std::max<size_t>(pieceBytes, 1)) - 1);
        const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        pieces.push_back({pos, end, 0, 0});
        pos = end;
    }
    return pieces;
}

} // namespace

// The split at CR LF stands when it gives two lines or more; else every
// break splits (which gives the same lines as the split of fewer lines
// split again). Only a text with a CR can have two such lines.
bool SplitsAtAnyBreak(const std::wstring& path, bool cr) { return AnyBreakIn(path, std::string(), cr); }

AsciiBytes ClassifyAsciiBytes(const unsigned char* bytes, size_t count)
{
    unsigned char bad = 0, cr = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        bad |= OutsideQuoteFreeAscii(b);
        cr |= b == '\r';
    }
    return {!bad, cr != 0};
}

bool CutAsciiLines(std::string_view text, size_t from, size_t pieceBytes, std::vector<LinePiece>& pieces)
{
    from = std::min(from, text.size());
    pieces = Cut(text, from, pieceBytes);
    std::vector<BreakCounts> counts(pieces.size());
    const long n = long(pieces.size());
#pragma omp parallel for schedule(dynamic, 1) if (n > 1)
    for (long i = 0; i < n; ++i)
        counts[size_t(i)] = CountBreaks(text, pieces[size_t(i)].begin, pieces[size_t(i)].end);
    BreakCounts all = CountBreaks(text, 0, from);
    all.lines = 0; // lines are numbered from `from` on
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i].lines = counts[i].lines;
        pieces[i].firstLine = all.lines;
        all.Add(counts[i]);
    }
    return all.SplitAtLf();
}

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
    std::string whole;
    if (!AsciiWithCr(path, ascii, cr, whole) || !ascii)
        return false;
    LineSplitter<char> splitter(AnyBreakIn(path, whole, cr));
    splitter.SendViewsTo(&sink);
    FeedParts(path, whole, [&splitter](std::string_view bytes) {
        splitter.Feed(bytes);
        return splitter.Open();
    });
    if (splitter.Open())
        splitter.Finish();
    return true;
}

