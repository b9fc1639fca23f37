#include "productdata/iDocText.h"

#include "productdata/LineSplitter.h"

#include <algorithm>
#include <cstring>
#include <omp.h>
#include <string_view>
#include <utility>

#include "platform/CodePage.h"
#include "platform/MappedFile.h"
#include "platform/UtfBytes.h"
#include "platform/Utf8.h"
#include "system/FileContents.h"
#include "system/FileWait.h"
#include "system/Files.h"
#include "system/StrTools.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"

namespace {

using WideLineSplitter = LineSplitter<wchar_t>;

// Lines split at CR LF that came to fewer than two are split again at every
// CR and LF: the text they came from is at most one line and its break.
std::vector<std::wstring> SplitAgainWhenFew(std::vector<std::wstring> lines, bool endsWithBreak)
{
    if (lines.size() >= 2)
        return lines;
    std::wstring text = lines.empty() ? std::wstring() : std::move(lines.front());
    if (endsWithBreak)
        text += L"\r\n";
    WideLineSplitter single(true);
    single.Feed(text);
    return single.Finish();
}

std::vector<std::wstring> SplitDocumentLines(std::wstring_view text)
{
    WideLineSplitter crLf(false);
    crLf.Feed(text);
    std::vector<std::wstring> lines = crLf.Finish();
    return SplitAgainWhenFew(std::move(lines), crLf.EndsWithBreak());
}

} // namespace

bool iDocText::ClearText()
{
    m_path.clear();
    m_text.clear();
    m_lines.clear();
    return true;
}

std::wstring iDocText::GetText() const { return m_lines.empty() ? m_text : JoinLinesCrLf(m_lines); }

bool iDocText::SetText(const std::wstring& text)
{
    m_lines.clear();
    m_text = text;
    return true;
}

void iDocText::SplitTextIntoLines()
{
    if (m_lines.empty())
        m_lines = SplitDocumentLines(m_text);
}

std::vector<std::wstring> iDocText::GetLines()
{
    SplitTextIntoLines();
    return m_lines;
}

std::vector<std::wstring> iDocText::TakeLines()
{
    SplitTextIntoLines();
    m_text.clear();
    m_text.shrink_to_fit();
    return std::move(m_lines);
}

bool iDocText::SetLines(const std::vector<std::wstring>& lines)
{
    return SetLines(std::vector<std::wstring>(lines));
}

bool iDocText::SetLines(std::vector<std::wstring>&& lines)
{
    m_text.clear();
    m_lines = std::move(lines);
    return true;
}

bool iDocText::Load(const std::wstring& path)
{
    ClearText();
    m_path = path;
    ScanFileText(path.c_str(), [this](std::wstring_view piece) {
        m_text += piece;
        return true;
    });
    if (!m_text.empty())
        return true;
    const F_Stat status(path);
    return !status.IsError() && status.IsFile() && status.GetSize() == 0;
}

bool iDocText::PrepareSave(const std::wstring& path)
{
    m_path = path;
    if (m_text.empty())
        m_text = GetText();
    return true;
}

bool iDocText::SaveUTF16(const std::wstring& path)
{
    PrepareSave(path);
    return ReplaceFileWaiting(path, TextBytesUTF16(m_text));
}

bool iDocText::SaveUTF8(const std::wstring& path, bool withMark)
{
    PrepareSave(path);
    return ReplaceFileWaiting(path, TextBytesUTF8(m_text, withMark));
}

std::string TextBytesUTF16(const std::wstring& text)
{
    return "\xFF\xFE" + WideToUtf16(StripBOMW(text), ByteOrder::LittleEndian);
}

std::string TextBytesUTF8(const std::wstring& text, bool withMark)
{
    return (withMark ? "\xEF\xBB\xBF" : "") + WideToUtf8(text);
}

std::vector<std::wstring> ReadTextLines(const std::wstring& path)
{
    std::vector<std::wstring> lines;
    ScanTextLines(path, false, [&lines](std::wstring& line) {
        lines.push_back(std::move(line));
        return true;
    });
    return lines;
}

namespace {

// True when the file's text split at CR LF comes to two lines or more; the
// text is read only as far as the second line, and not at all when it
// holds no CR.
bool HasTwoCrLfLines(const FileTextScans& text, int code, size_t markLength)
{
    if (!text.MayHoldCr(code))
        return false;
    WideLineSplitter counter(false, true);
    counter.StopAfter(2);
    text.ScanAs(code, markLength, [&](std::wstring_view piece) {
        counter.Feed(piece);
        return counter.Open();
    });
    if (counter.Open())
        counter.Finish();
    return counter.Count() >= 2;
}

} // namespace

// The split at CR LF stands when it gives two lines or more; a text of fewer
// is split at every break (SplitAgainWhenFew), which gives the same lines as
// splitting the whole text so. A first pass that keeps no line decides which,
// so no more than one part of the file and one line are held. The encoding
// is found once for both passes, and a file of one part is read once.
void ScanTextLines(const std::wstring& path, bool anyBreak, const std::function<bool(std::wstring&)>& sink)
{
    const FileTextScans text(path.c_str());
    int code = 0;
    size_t markLength = 0;
    if (!text.Encoding(code, markLength))
        return;
    WideLineSplitter splitter(anyBreak || !HasTwoCrLfLines(text, code, markLength));
    // The lines go out as they end, through one reused buffer.
    splitter.SendTo(&sink);
    text.ScanAs(code, markLength, [&](std::wstring_view piece) {
        splitter.Feed(piece);
        return splitter.Open();
    });
    if (splitter.Open())
        splitter.Finish();
}

namespace {

// HasTwoCrLfLines on a text held whole, told whether it holds a CR.
bool HasTwoCrLfLinesIn(std::string_view text, bool cr)
{
    if (!cr)
        return false;
    LineSplitter<char> counter(false, true);
    counter.StopAfter(2);
    counter.FeedLast(text);
    if (counter.Open())
        counter.Finish();
    return counter.Count() >= 2;
}

bool IsAsciiText(std::string_view bytes)
{
    unsigned char high = 0;
    for (char c : bytes)
        high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

} // namespace

namespace {

// The first zero byte and the first CR of one range, as offsets in it (its
// size when it holds none); the CR is looked for only before the zero.
ByteTextEnd RangeEnd(std::string_view range, size_t& firstCr)
{
    const size_t zero = std::min(range.find('\0'), range.size());
    firstCr = std::min(range.substr(0, zero).find('\r'), range.size());
    return {zero, firstCr < zero};
}

} // namespace

// Each range finds its own first zero and CR; the text ends at the first
// range's zero, and has a CR when a range up to that one has one before it.
ByteTextEnd FindByteTextEnd(std::string_view bytes, size_t parallelFrom)
{
    const int ranges = bytes.size() >= std::max<size_t>(parallelFrom, 1) ? std::max(1, omp_get_max_threads()) : 1;
    if (ranges == 1) {
        size_t firstCr = 0;
        return RangeEnd(bytes, firstCr);
    }
    const size_t step = bytes.size() / size_t(ranges) + 1;
    std::vector<size_t> zeros(static_cast<size_t>(ranges)), crs(zeros.size());
#pragma omp parallel for schedule(static, 1)
    for (int r = 0; r < ranges; ++r) {
        const size_t from = std::min(bytes.size(), size_t(r) * step);
        const std::string_view range = bytes.substr(from, step);
        size_t firstCr = 0;
        zeros[size_t(r)] = from + RangeEnd(range, firstCr).size;
        crs[size_t(r)] = from + firstCr;
    }
    ByteTextEnd end{bytes.size(), false};
    for (size_t r = 0; r < size_t(ranges); ++r) {
        end.cr = end.cr || crs[r] < zeros[r];
        if (zeros[r] < std::min(bytes.size(), (r + 1) * step)) {
            end.size = zeros[r];
            break;
        }
    }
    return end;
}

// A byte encoding decodes a byte below 0x40 (CR, LF, a quote, NUL) only as
// itself and never as part of a sequence, so the lines are found on the
// bytes and each line decodes alone as it does within the whole text. The
// encoding is guessed (as FileTextEncoding guesses it) only when a line
// needs decoding.
ByteTextFile::Kind ByteTextFile::Open(const std::wstring& path)
{
    if (!FileExistsW(path) || !ReadFileView(path, m_view) || m_view.Size() == 0)
        return Kind::None;
    size_t markLength = 0;
    m_code = ByteOrderMark(m_view.Data(), std::min<size_t>(m_view.Size(), 4), markLength);
    if (markLength > 0 && m_code != ENC_UTF8) {
        m_view.Close();
        return Kind::Wide;
    }
    m_known = markLength > 0;
    m_text = std::string_view(reinterpret_cast<const char*>(m_view.Data()) + markLength, m_view.Size() - markLength);
    const ByteTextEnd end = FindByteTextEnd(m_text);
    m_text = m_text.substr(0, end.size);
    m_crLfLines = HasTwoCrLfLinesIn(m_text, end.cr);
    return Kind::Bytes;
}

bool ByteTextFile::IsAscii(std::string_view bytes) { return IsAsciiText(bytes); }

namespace {

std::wstring DecodeLineAs(int code, std::string_view bytes)
{
    return code == ENC_UTF8 ? Utf8ToWide(bytes) : CodePageToWide(CP_SJIS, bytes);
}

} // namespace

std::wstring ByteTextFile::Decode(std::string_view bytes)
{
    if (!m_known) {
        EncodingGuess guess;
        guess.Feed(m_view.Data(), m_view.Size());
        m_code = guess.Result();
        m_known = true;
    }
    return DecodeLineAs(m_code, bytes);
}

ByteLineDecoder::ByteLineDecoder(const FileAt& file, bool utf8Mark)
    : m_file(file), m_code(utf8Mark ? ENC_UTF8 : 0), m_known(utf8Mark)
{
}

std::wstring ByteLineDecoder::Decode(std::string_view bytes)
{
    if (!m_known) {
        constexpr size_t kPart = size_t(1) << 20;
        std::vector<BYTE> part(size_t(std::min<uint64_t>(m_file.Size(), kPart)));
        EncodingGuess guess;
        for (uint64_t at = 0; at < m_file.Size() && !guess.Decided();) {
            const size_t got = m_file.Read(at, part.data(), part.size());
            if (got == 0)
                break;
            guess.Feed(part.data(), got);
            at += got;
        }
        m_code = guess.Result();
        m_known = true;
    }
    return DecodeLineAs(m_code, bytes);
}

void ScanTextLineViews(const std::wstring& path, bool anyBreak, const std::function<bool(TextLineView&)>& sink)
{
    TextLineViews(path).Scan(anyBreak, sink);
}

void TextLineViews::Scan(bool anyBreak, const std::function<bool(TextLineView&)>& sink)
{
    if (m_kind == ByteTextFile::Kind::None)
        m_kind = m_file.Open(m_path);
    if (m_kind == ByteTextFile::Kind::Wide) {
        ScanTextLines(m_path, anyBreak, [&sink](std::wstring& line) {
            TextLineView wide;
            wide.text = &line;
            return sink(wide);
        });
        return;
    }
    if (m_kind == ByteTextFile::Kind::None)
        return;
    std::wstring decoded;
    TextLineView line;
    const LineSplitter<char>::ViewSink each = [&](std::string_view bytes) {
        line.bytes = bytes;
        line.text = nullptr;
        if (!ByteTextFile::IsAscii(bytes)) {
            decoded = m_file.Decode(bytes);
            line.bytes = {};
            line.text = &decoded;
        }
        return sink(line);
    };
    LineSplitter<char> splitter(m_file.AnyBreak(anyBreak));
    splitter.SendViewsTo(&each);
    splitter.FeedLast(m_file.Text());
    if (splitter.Open())
        splitter.Finish();
}

bool PrependTextUTF8(const std::wstring& path, const std::wstring& text)
{
    iDocText doc;
    doc.Load(path);
    doc.SetText(text + doc.GetText());
    return doc.SaveUTF8(path, true);
}

bool PrependLinesUTF8(const std::wstring& path, const std::vector<std::wstring>& lines)
{
    return PrependTextUTF8(path, JoinLinesCrLf(lines));
}
