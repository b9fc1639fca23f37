// Decoding a large text without copying its bytes or holding it whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Archive.h"
#include "platform/CString.h"
#include "system/TextEncoding.h"

// DecodeText of bytes the caller gives up: decoded where they lie, without
// a copy (the terminator is appended to them).
std::wstring DecodeTextTaken(std::string& bytes);
// The pieces SplitByTextViews gives of DecodeText's text at CR LF, decoded
// in parts so that the text is never whole: each handed to take with its
// position, in order. Answers their number.
size_t ForEachDecodedLine(const std::string& bytes, const std::function<void(size_t, std::wstring_view)>& take);
// The encoding of a whole text: its byte-order mark (markLength bytes), or
// else the guess over all its bytes.
int MarkedOrGuessedEncoding(const std::string& bytes, size_t& markLength);

// The pieces ForEachDecodedLine gives, from the bytes of the text (of the
// encoding code, behind its mark) fed in parts of any size: each piece is
// handed to take with its position as soon as its CR LF is decoded.
class DecodedLines {
public:
    DecodedLines(int code, std::function<void(size_t, std::wstring_view)> take);
    // Decodes the bytes; false once the text has ended at a NUL (later bytes
    // are not read).
    bool Feed(const BYTE* bytes, size_t count);
    // The last piece handed over; the number of pieces.
    size_t Finish();

private:
    void Split(std::wstring_view text);

    TextDecoder m_decoder;
    std::function<void(size_t, std::wstring_view)> m_take;
    std::wstring m_line;
    size_t m_count = 0;
    bool m_ended = false;
};

// ReadTextCS's text (not raw) split at CR LF as SplitByTextViews splits it,
// in one pass: begin receives the byte count of the text (a progress
// range) once there is a second piece, then take each piece with the
// count of bytes read when it ended. A text behind a byte-order mark is read
// in parts, so that neither it nor its bytes are ever whole in memory.
// When it splits into one piece or none, or is read as UTF-8 by its
// declaration: false, with nothing handed over and the whole text in text.
bool ReadTextLinesCS(CArchive& ar, CString& text, const std::function<void(size_t)>& begin,
                     const std::function<void(size_t, std::wstring_view)>& take);
