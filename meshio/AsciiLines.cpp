#include "meshio/AsciiLines.h"

#include <algorithm>
#include <cstring>

#include "platform/MappedFile.h"
#include "productdata/LineSplitter.h"
#include "system/TextFiles.h"

namespace {

constexpr size_t kPart = 1 << 20;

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
    LineSplitter<char> counter(false, true);
    counter.StopAfter(2);
    ReadFileParts(path, kPart, [&](const BYTE* bytes, size_t count) {
        counter.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count));
        return counter.Open();
    });
    if (counter.Open())
        counter.Finish();
    return counter.Count() < 2;
}

} // namespace

bool ViewQuoteFreeAscii(const std::wstring& path, FileBytesView& view, bool& anyBreak)
{
    if (!ReadFileView(path, view) || view.Size() == 0)
        return false;
    const BYTE* bytes = view.Data();
    const size_t count = view.Size();
    // Block by block, so that the tests of one block find it in cache.
    const long blocks = long((count + kPart - 1) / kPart);
    bool other = false, cr = false;
#pragma omp parallel for schedule(static) reduction(|| : other, cr) if (blocks > 1)
    for (long b = 0; b < blocks; ++b) {
        const BYTE* block = bytes + size_t(b) * kPart;
        const size_t n = std::min(kPart, count - size_t(b) * kPart);
        other = other || !IsPlainAscii(block, n) || std::memchr(block, '"', n) || std::memchr(block, '\'', n);
        cr = cr || std::memchr(block, '\r', n);
    }
    if (other)
        return false;
    anyBreak = SplitsAtAnyBreak(path, cr);
    return true;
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
    if (!AsciiWithCr(path, ascii, cr) || !ascii)
        return false;
    LineSplitter<char> splitter(SplitsAtAnyBreak(path, cr));
    splitter.SendViewsTo(&sink);
    ReadFileParts(path, kPart, [&](const BYTE* bytes, size_t count) {
        splitter.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count));
        return splitter.Open();
    });
    if (splitter.Open())
        splitter.Finish();
    return true;
}

