// The lines of an ASCII text file read straight from its bytes: for a file
// whose bytes are all ASCII (none zero, none above 0x7F) every encoding the
// text readers detect decodes each byte to the same character, so the lines
// ScanTextLines gives are these bytes split the same way. The mesh readers
// parse them in place and take the decoded road for any other file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "meshio/RangeNumbers.h"

// Which lines a reader parses: Auto takes the bytes of an ASCII file and the
// decoded text otherwise; Decoded always takes the decoded text.
enum class TextRoad { Auto, Decoded };

// ScanTextLines(path, false, ...)'s lines as byte views, handed to sink one
// at a time until it answers false (memory within one part of the file and
// one line). False, before any line, for a file that is missing, unreadable,
// empty or not all ASCII: the caller then takes the decoded road.
bool ScanAsciiLines(const std::wstring& path, const std::function<bool(std::string_view)>& sink);

// What bytes hold that decides how their lines are read: plain when none
// is zero, above 0x7F or a quote (so that no line reaches across a break);
// cr when one is a CR.
struct AsciiBytes {
    bool plain = true;
    bool cr = false;
};
AsciiBytes ClassifyAsciiBytes(const unsigned char* bytes, size_t count);

// Whether ScanAsciiLines splits a file of ASCII bytes at every CR and every
// LF (else only at each CR LF), given whether a byte of it is a CR.
bool SplitsAtAnyBreak(const std::wstring& path, bool cr);

// True when no byte is zero or above 0x7F.
bool IsPlainAscii(const unsigned char* bytes, size_t count);

// --- A whole text's lines in pieces ---------------------------------------------

// Pieces of a text's lines, each [begin, end) ending after an LF (the last
// at the text's end), with its count of non-empty lines and the number of
// the first of them among all.
struct LinePiece {
    size_t begin = 0, end = 0;
    size_t lines = 0, firstLine = 0;
};

// The line from pos up to its LF, without the LF and a CR before it; pos
// moves past the LF.
inline std::string_view NextLine(std::string_view text, size_t& pos)
{
    const size_t start = pos;
    const size_t lf = text.find('\n', start);
    const size_t end = lf == std::string_view::npos ? text.size() : lf;
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    const size_t cut = end > start && text[end - 1] == '\r' ? end - 1 : end;
    return text.substr(start, cut - start);
}

// Cuts text[from..) into pieces of about pieceBytes at line ends and
// counts their non-empty lines (pieces in parallel). The non-empty lines
// NextLine gives are those ScanAsciiLines gives for the whole text when
// every byte is ASCII, none a quote, and either no byte is a CR or every CR
// stands before an LF and every LF after a CR; false for any other text.
bool CutAsciiLines(std::string_view text, size_t from, size_t pieceBytes, std::vector<LinePiece>& pieces);

// Calls f(line) for each non-empty line of a piece.
template <typename F> void ForEachPieceLine(std::string_view text, const LinePiece& piece, F f)
{
    const std::string_view bytes = text.substr(0, piece.end);
    for (size_t pos = piece.begin; pos < piece.end;) {
        const std::string_view line = NextLine(bytes, pos);
        if (!line.empty())
            f(line);
    }
}

// --- Words and numbers of lines -------------------------------------------------

namespace ascii_words {

inline bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace ascii_words

// The words of a line between blanks, tabs, CRs and LFs, as
// ForEachRangeToken(line, " \t\r\n") gives them. With quoteStops, false
// (the words incomplete) when the line holds a quote.
inline bool AsciiWords(std::string_view line, std::vector<std::string_view>& out, bool quoteStops)
{
    out.clear();
    const char* p = line.data();
    const char* const end = p + line.size();
    while (p < end) {
        while (p < end && ascii_words::IsBreak(*p))
            ++p;
        const char* const start = p;
        for (; p < end && !ascii_words::IsBreak(*p); ++p)
            if (quoteStops && (*p == '"' || *p == '\''))
                return false;
        if (p > start)
            out.emplace_back(start, size_t(p - start));
    }
    return true;
}

// RangeTokenToDouble and RangeTokenToInt of a word (which read byte tokens
// where they stand).
inline double WordToDouble(std::wstring_view word) { return RangeTokenToDouble(word); }
inline double WordToDouble(std::string_view word) { return RangeTokenToDouble(word); }
inline int WordToInt(std::wstring_view word) { return RangeTokenToInt(word); }
inline int WordToInt(std::string_view word) { return RangeTokenToInt(word); }
