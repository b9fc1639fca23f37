// The document's line split over wide text or over bytes, fed a piece at a
// time so that a file's text need not be held whole: lines end at CR LF (or,
// with anyBreak, at every CR and every LF); a line that begins with a quote
// is not split up to the matching quote (an unmatched one takes the rest);
// empty lines between breaks stay, the text after the last break counts
// when not empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <typename Char> class LineSplitter {
public:
    using View = std::basic_string_view<Char>;
    using Line = std::basic_string<Char>;
    using LineSink = std::function<bool(Line&)>;
    using ViewSink = std::function<bool(View)>;

    // countOnly: the lines are counted, not kept (unless a sink is given).
    explicit LineSplitter(bool anyBreak, bool countOnly = false) : m_anyBreak(anyBreak), m_countOnly(countOnly) {}

    // Every line completed from now on goes to sink at once, in the one
    // buffer the splitter reuses, instead of to the kept lines; once sink
    // answers false no further line goes to it and Open turns false.
    void SendTo(const LineSink* sink) { m_sink = sink; }
    // As SendTo, as views: a line that begins and ends within one piece fed
    // is a view of that piece, any other a view of the reused buffer. (A
    // text fed whole with FeedLast is split in place, copying nothing.)
    void SendViewsTo(const ViewSink* sink) { m_views = sink; }
    // Open turns false once count lines are completed, and feeding stops.
    void StopAfter(size_t count) { m_limit = count; }

    void Feed(View text)
    {
        Breaks breaks(text);
        size_t i = 0;
        const size_t n = text.size();
        while (i < n && m_open) {
            if ((m_views || !Builds()) && m_lineEmpty && !m_pendingCr && !m_quote && WholeLine(text, breaks, i))
                continue;
            if (m_quote || m_pendingCr || m_lineEmpty) {
                Feed(text[i++]);
                continue;
            }
            // Inside a line, outside quotes, everything up to a break is text.
            const size_t end = breaks.Next(i);
            if (Builds())
                m_line.append(text.data() + i, end - i);
            i = end;
            if (i < n)
                Feed(text[i++]);
        }
    }

    // Feed of the text's last piece: a line that runs to its end is whole
    // (Finish then completes nothing more).
    void FeedLast(View text)
    {
        m_last = true;
        Feed(text);
    }

    // The kept lines; the splitter is spent.
    std::vector<Line> Finish()
    {
        if (m_pendingCr) {
            m_pendingCr = false;
            Append(Char('\r'));
        }
        m_endsWithBreak = m_lineEmpty && m_count > 0 && !m_quote;
        if (!m_lineEmpty)
            Keep();
        return std::move(m_lines);
    }

    // The lines completed so far (with Finish, all).
    size_t Count() const { return m_count; }
    // After Finish: the text ended with a line break.
    bool EndsWithBreak() const { return m_endsWithBreak; }
    bool Open() const { return m_open; }

private:
    static bool IsQuote(Char c) { return c == Char('"') || c == Char('\''); }

    // The next CR or LF of a piece from a position on (the piece's size when
    // none): the next of each is searched once and kept until passed.
    class Breaks {
    public:
        explicit Breaks(View text) : m_text(text), m_cr(Find(Char('\r'), 0)), m_lf(Find(Char('\n'), 0)) {}

        size_t Next(size_t from)
        {
            if (m_cr < from)
                m_cr = Find(Char('\r'), from);
            if (m_lf < from)
                m_lf = Find(Char('\n'), from);
            return std::min(m_cr, m_lf);
        }

    private:
        size_t Find(Char c, size_t from) const
        {
            const Char* at = std::char_traits<Char>::find(m_text.data() + from, m_text.size() - from, c);
            return at ? size_t(at - m_text.data()) : m_text.size();
        }

        View m_text;
        size_t m_cr, m_lf;
    };

    void Feed(Char c)
    {
        if (m_quote) {
            Append(c);
            if (c == m_quote)
                m_quote = 0;
            return;
        }
        if (m_pendingCr) {
            m_pendingCr = false;
            if (c == Char('\n'))
                return Keep();
            Append(Char('\r'));
        }
        if (c == Char('\r') || c == Char('\n')) {
            if (m_anyBreak)
                return Keep();
            if (c == Char('\r')) {
                m_pendingCr = true;
                return;
            }
        }
        if (m_lineEmpty && IsQuote(c))
            m_quote = c;
        Append(c);
    }

    // A line that begins at i and ends within the piece (or, in the last
    // piece, at its end) goes to the view sink as a view of the piece, i
    // after its break; false (nothing done) for any other.
    bool WholeLine(View text, Breaks& breaks, size_t& i)
    {
        const size_t n = text.size();
        size_t from = i;
        if (IsQuote(text[i])) {
            // The quote shields the breaks up to its match.
            const size_t match = text.find(text[i], i + 1);
            if (match == View::npos && !m_last)
                return false;
            from = match == View::npos ? n : match + 1;
        }
        // The search goes on a copy: a line that does not end here is
        // scanned again from its start.
        Breaks ahead = breaks;
        size_t end = ahead.Next(from);
        // Without anyBreak only CR LF ends the line: a lone CR or LF is its text.
        while (!m_anyBreak && end < n && !(text[end] == Char('\r') && end + 1 < n && text[end + 1] == Char('\n')))
            end = ahead.Next(end + 1);
        if (end >= n && !m_last)
            return false;
        breaks = ahead;
        const size_t start = i;
        i = end >= n ? n : end + (m_anyBreak ? 1 : 2);
        Completed(m_views ? (*m_views)(text.substr(start, end - start)) : true);
        return true;
    }

    bool Builds() const { return m_sink || m_views || !m_countOnly; }

    void Append(Char c)
    {
        m_lineEmpty = false;
        if (Builds())
            m_line += c;
    }

    void Keep()
    {
        bool open = true;
        if (m_views) {
            if (m_open)
                open = (*m_views)(View(m_line));
        } else if (m_sink) {
            if (m_open)
                open = (*m_sink)(m_line);
        } else if (!m_countOnly) {
            m_lines.push_back(std::move(m_line));
        }
        m_line.clear();
        m_lineEmpty = true;
        Completed(open);
    }

    // One more line is completed; open: its sink takes more.
    void Completed(bool open)
    {
        ++m_count;
        m_open = m_open && open && m_count < m_limit;
    }

    bool m_anyBreak;
    bool m_countOnly;
    bool m_lineEmpty = true;
    bool m_pendingCr = false;
    bool m_endsWithBreak = false;
    bool m_open = true;
    bool m_last = false;
    Char m_quote = 0;
    size_t m_count = 0;
    size_t m_limit = size_t(-1);
    Line m_line;
    std::vector<Line> m_lines;
    const LineSink* m_sink = nullptr;
    const ViewSink* m_views = nullptr;
};
