// The line splitter fed in pieces, over bytes and wide text, against a
// straightforward split of the whole text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "productdata/LineSplitter.h"

namespace {

using ByteLines = std::vector<std::string>;

// The split written out over the whole text: a quote that begins a line
// shields the breaks up to its match (an unmatched one takes the rest); a
// line ends at CR LF, or with anyBreak at every CR and LF; the text after the
// last break is a line when not empty.
ByteLines Straightforward(std::string_view t, bool anyBreak)
{
    ByteLines lines;
    size_t i = 0;
    const size_t n = t.size();
    while (i < n) {
        std::string line;
        if (t[i] == '"' || t[i] == '\'') {
            const size_t match = t.find(t[i], i + 1);
            if (match == std::string_view::npos) {
                lines.emplace_back(t.substr(i));
                return lines;
            }
            line = t.substr(i, match + 1 - i);
            i = match + 1;
        }
        bool ended = false;
        while (i < n && !ended) {
            if (anyBreak && (t[i] == '\r' || t[i] == '\n')) {
                i += 1;
                ended = true;
            } else if (!anyBreak && t[i] == '\r' && i + 1 < n && t[i + 1] == '\n') {
                i += 2;
                ended = true;
            } else {
                line += t[i++];
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// Cuts of a text into pieces of random sizes (empty ones too).
std::vector<size_t> Cuts(size_t size, std::mt19937& rng)
{
    std::vector<size_t> cuts{0};
    while (cuts.back() < size)
        cuts.push_back(std::min(size, cuts.back() + std::uniform_int_distribution<size_t>(0, 7)(rng)));
    return cuts;
}

// The last piece through FeedLast when last.
template <typename Char>
void FeedInPieces(LineSplitter<Char>& splitter, std::basic_string_view<Char> text, const std::vector<size_t>& cuts,
                  bool last = false)
{
    for (size_t k = 1; k < cuts.size() && splitter.Open(); ++k) {
        const std::basic_string_view<Char> piece = text.substr(cuts[k - 1], cuts[k] - cuts[k - 1]);
        if (last && k + 1 == cuts.size())
            splitter.FeedLast(piece);
        else
            splitter.Feed(piece);
    }
    if (splitter.Open())
        splitter.Finish();
}

// With last, the views that are not of the text are counted in copies.
ByteLines ViewsInPieces(std::string_view text, bool anyBreak, const std::vector<size_t>& cuts, size_t limit,
                        bool last = false, size_t* copies = nullptr)
{
    ByteLines got;
    const LineSplitter<char>::ViewSink sink = [&](std::string_view line) {
        got.emplace_back(line);
        if (copies && !line.empty() && (line.data() < text.data() || line.data() >= text.data() + text.size()))
            ++*copies;
        return got.size() < limit;
    };
    LineSplitter<char> splitter(anyBreak);
    splitter.SendViewsTo(&sink);
    FeedInPieces(splitter, text, cuts, last);
    return got;
}

ByteLines WideInPieces(std::string_view text, bool anyBreak, const std::vector<size_t>& cuts, size_t limit)
{
    const std::wstring wide(text.begin(), text.end());
    ByteLines got;
    const LineSplitter<wchar_t>::LineSink sink = [&](std::wstring& line) {
        got.emplace_back(line.begin(), line.end());
        line.clear(); // the sink may take the text
        return got.size() < limit;
    };
    LineSplitter<wchar_t> splitter(anyBreak);
    splitter.SendTo(&sink);
    FeedInPieces(splitter, std::wstring_view(wide), cuts);
    return got;
}

ByteLines First(ByteLines lines, size_t count)
{
    lines.resize(std::min(count, lines.size()));
    return lines;
}

} // namespace

// Random texts over breaks, quotes and blanks, cut anywhere (a CR LF or a
// quoted run across pieces, a piece ending in a lone CR): the lines kept,
// handed out as views (the last piece fed as such or not) and as wide
// lines, stopped by the sink or by a count, are the straightforward split's;
// a text fed whole as the last piece is split without a copy.
TEST(LineSplitter, PiecesSplitAsTheWholeText)
{
    const std::vector<std::string> alphabet{"a", "b", " ", "\"", "'", "\r", "\n", "\r\n", "\r\n"};
    std::mt19937 rng(41);
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        const int n = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int k = 0; k < n; ++k)
            text += alphabet[std::uniform_int_distribution<size_t>(0, i % 2 ? 4 : alphabet.size() - 1)(rng)];
        SCOPED_TRACE(testing::PrintToString(text));
        const std::vector<size_t> cuts = Cuts(text.size(), rng);
        const size_t limit = std::uniform_int_distribution<size_t>(1, 4)(rng);
        for (bool anyBreak : {false, true}) {
            const ByteLines expected = Straightforward(text, anyBreak);
            LineSplitter<char> kept(anyBreak);
            kept.Feed(text);
            EXPECT_EQ(kept.Finish(), expected) << anyBreak;
            EXPECT_EQ(ViewsInPieces(text, anyBreak, cuts, SIZE_MAX), expected) << anyBreak;
            EXPECT_EQ(WideInPieces(text, anyBreak, cuts, SIZE_MAX), expected) << anyBreak;
            EXPECT_EQ(ViewsInPieces(text, anyBreak, cuts, limit), First(expected, limit)) << anyBreak;
            EXPECT_EQ(WideInPieces(text, anyBreak, cuts, limit), First(expected, limit)) << anyBreak;

            // Fed whole with FeedLast, every line is a view of the text.
            size_t copies = 0;
            EXPECT_EQ(ViewsInPieces(text, anyBreak, {0, text.size()}, SIZE_MAX, true, &copies), expected) << anyBreak;
            EXPECT_EQ(copies, 0u) << anyBreak;
            EXPECT_EQ(ViewsInPieces(text, anyBreak, cuts, limit, true), First(expected, limit)) << anyBreak;

            for (bool last : {false, true}) {
                LineSplitter<char> counter(anyBreak, true);
                counter.StopAfter(2);
                FeedInPieces(counter, std::string_view(text), cuts, last);
                EXPECT_EQ(counter.Count(), std::min<size_t>(2, expected.size())) << anyBreak << last;
            }
        }
        if (HasFailure())
            break;
    }
}
