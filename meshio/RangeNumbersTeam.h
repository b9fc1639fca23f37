// Large number texts read on the thread team: the text is cut at
// delimiters into pieces, the pieces' tokens are counted, the list is made
// once, and each piece reads its tokens into their own places. The lists
// equal those of TextToIntArray, TextToDouble2Array and TextToDouble3Array
// (a text holding a quote goes through those).
#pragma once

#include <omp.h>

#include <algorithm>
#include <numeric>

#include "meshio/RangeNumbers.h"
#include "meshio/ReadThreads.h"

namespace range_numbers {

// The piece boundaries: 0, then about size / pieces further each time,
// moved on to the next delimiter so that no token is cut, and the size.
template <typename Ch>
std::vector<size_t> PieceCuts(std::basic_string_view<Ch> text, const DelimiterSet& isDelimiter, size_t pieces)
{
    std::vector<size_t> cuts{0};
    for (size_t k = 1; k < pieces; ++k) {
        size_t at = std::max(cuts.back(), size_t(double(text.size()) * double(k) / double(pieces)));
        while (at < text.size() && !isDelimiter(text[at]))
            ++at;
        cuts.push_back(at);
    }
    cuts.push_back(text.size());
    return cuts;
}

// Counts the tokens of the pieces on the team, calls make(total) once, then
// read(piece, index of its first token) for every piece on the team. False,
// nothing made, when a piece holds a quote.
template <typename Ch, typename Make, typename Read>
bool ReadPieces(std::basic_string_view<Ch> text, const char* delimiters, size_t pieces, Make make, Read read)
{
    const std::vector<size_t> cuts = PieceCuts(text, DelimiterSet(delimiters), pieces);
    const int n = int(cuts.size() - 1);
    const auto piece = [&](int k) { return text.substr(cuts[size_t(k)], cuts[size_t(k) + 1] - cuts[size_t(k)]); };
    std::vector<size_t> first(size_t(n) + 1, 0);
    std::vector<char> quoted(size_t(n), 0);
#pragma omp parallel for schedule(static)
    for (int k = 0; k < n; ++k) {
        quoted[size_t(k)] = HasQuote(piece(k));
        first[size_t(k) + 1] = CountRangeTokens(piece(k), delimiters);
    }
    if (std::find(quoted.begin(), quoted.end(), 1) != quoted.end())
        return false;
    std::partial_sum(first.begin(), first.end(), first.begin());
    make(first.back());
#pragma omp parallel for schedule(static)
    for (int k = 0; k < n; ++k)
        read(piece(k), first[size_t(k)]);
    return true;
}

inline double& Component(Vector2<double>& p, size_t c) { return c == 0 ? p.x : p.y; }
inline double& Component(Vector3<double>& p, size_t c) { return c == 0 ? p.x : c == 1 ? p.y : p.z; }

template <typename Pt, size_t N, typename Ch>
std::vector<Pt> GroupsInPieces(std::basic_string_view<Ch> text, const char* delimiters, size_t pieces)
{
    std::vector<Pt> out;
    const auto make = [&](size_t tokens) { out.resize(tokens / N); };
    const auto read = [&](std::basic_string_view<Ch> piece, size_t index) {
        size_t group = index / N, c = index % N;
        ForEachRangeToken(piece, delimiters, [&](std::basic_string_view<Ch> t) {
            // The tokens of a last incomplete group are dropped.
            if (group < out.size())
                Component(out[group], c) = RangeTokenToDouble(t);
            if (++c == N) {
                c = 0;
                ++group;
            }
        });
    };
    if (pieces > 1 && ReadPieces(text, delimiters, pieces, make, read))
        return out;
    return Groups<Pt, N>(text, delimiters);
}

} // namespace range_numbers

// The number of pieces a text of this many units is read in: one below
// ThreadsFromBytes() (the size from which a file's reading may use threads;
// bench/DaeReadBench measures texts of 16K to 16M units against the serial
// reader), else one per thread the team may have.
inline size_t TeamTextPieces(size_t units)
{
    return units < ThreadsFromBytes() ? 1 : size_t(std::max(1, omp_get_max_threads()));
}

// TextToIntArray read in the given number of pieces (one: that function).
template <typename Ch>
std::vector<int> TextToIntArrayInPieces(std::basic_string_view<Ch> text, const char* delimiters, size_t pieces)
{
    std::vector<int> out;
    const auto make = [&](size_t tokens) { out.resize(tokens); };
    const auto read = [&](std::basic_string_view<Ch> piece, size_t index) {
        ForEachRangeToken(piece, delimiters, [&](std::basic_string_view<Ch> t) { out[index++] = RangeTokenToInt(t); });
    };
    if (pieces > 1 && range_numbers::ReadPieces(text, delimiters, pieces, make, read))
        return out;
    return TextToIntArray(text, delimiters);
}

template <typename Ch>
std::vector<Vector2<double>> TextToDouble2ArrayInPieces(std::basic_string_view<Ch> text, const char* delimiters,
                                                         size_t pieces)
{
    return range_numbers::GroupsInPieces<Vector2<double>, 2>(text, delimiters, pieces);
}

template <typename Ch>
std::vector<Vector3<double>> TextToDouble3ArrayInPieces(std::basic_string_view<Ch> text, const char* delimiters,
                                                         size_t pieces)
{
    return range_numbers::GroupsInPieces<Vector3<double>, 3>(text, delimiters, pieces);
}

// The three readers on the team when the text is large.
template <typename Ch> std::vector<int> TeamTextToIntArray(std::basic_string_view<Ch> text, const char* delimiters)
{
    return TextToIntArrayInPieces(text, delimiters, TeamTextPieces(text.size()));
}

template <typename Ch>
std::vector<Vector2<double>> TeamTextToDouble2Array(std::basic_string_view<Ch> text, const char* delimiters)
{
    return TextToDouble2ArrayInPieces(text, delimiters, TeamTextPieces(text.size()));
}

template <typename Ch>
std::vector<Vector3<double>> TeamTextToDouble3Array(std::basic_string_view<Ch> text, const char* delimiters)
{
    return TextToDouble3ArrayInPieces(text, delimiters, TeamTextPieces(text.size()));
}
