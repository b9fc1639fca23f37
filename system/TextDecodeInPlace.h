// Decoding a large text without copying its bytes or holding it whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Archive.h"
#include "platform/CString.h"

// DecodeText of bytes the caller gives up: decoded where they lie, without
// a copy (the terminator is appended to them).
std::wstring DecodeTextTaken(std::string& bytes);
// The pieces SplitByTextViews gives of DecodeText's text at CR LF, decoded
// in parts so that the text is never whole: each handed to take with its
// position, in order. Answers their number.
size_t ForEachDecodedLine(const std::string& bytes, const std::function<void(size_t, std::wstring_view)>& take);
// ReadTextCS's text (not raw) split at CR LF as SplitByTextViews splits it:
// begin receives the number of pieces, then take each piece with its
// position, the text never whole in memory. When it splits into one piece
// or none, or is read as UTF-8 by its declaration: false, with nothing
// handed over and the whole text in text.
bool ReadTextLinesCS(CArchive& ar, CString& text, const std::function<void(size_t)>& begin,
                     const std::function<void(size_t, std::wstring_view)>& take);
