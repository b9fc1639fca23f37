// The TVK text of a pattern in one piece, as a save writes it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/MaPat.h"
#include "system/TextEncoding.h"

// The text a save writes: in code page 932 while it converts losslessly
// (EncodeCp932Lossless), else as wide text. The 932 bytes are kept in the
// pieces they were encoded in, in order: a large text is never copied as it
// grows.
struct TvkSaveText {
    bool inCp932 = true;
    std::vector<std::string> cp932;
    std::wstring wide;
};

// The lines MaPat::ExportText appends, joined as JoinArrayCS joins them, as
// the text; box gives the size line (the pattern's measured box). When the
// whole text converts losslessly to 932 it is left as those bytes, else as
// wide text. 1.
int ExportTvkText(const MaPat& pat, const Box3& box, TvkSaveText& text);

// The text of a save as DecodeText reads its bytes back, built from the
// text's chunks (ending where TvkSaveText's do) without the bytes: UTF-16LE
// bytes appended to the target, up to the first NUL. While the chunks are
// lossless in 932 and the bytes not yet certainly Shift-JIS, they are kept,
// and Finish decodes them as the reader would. With a drain, the target
// (with what it held before) is handed to it whenever 64 KiB or more of
// final bytes wait, and at Finish.
class TvkReadBack {
public:
    explicit TvkReadBack(std::string& utf16, ReadBackDrain drain = {})
        : m_utf16(utf16), m_start(utf16.size()), m_drain(std::move(drain))
    {
    }
    void Add(std::wstring_view chunk);
    void Finish();

private:
    void StopGuessing();
    void Drain(size_t atLeast);

    std::string& m_utf16;
    size_t m_start;
    ReadBackDrain m_drain;
    bool m_guessing = true;
    bool m_ended = false;
    std::string m_cp932;
    EncodingGuess m_guess;
};

// ExportTvkText's text as a save's bytes read back by DecodeText, in
// UTF-16LE (no mark) appended to utf16, handed on to the drain as
// TvkReadBack hands them when one is given. 1.
int ExportTvkReadBack(const MaPat& pat, const Box3& box, std::string& utf16, const ReadBackDrain& drain = {});
