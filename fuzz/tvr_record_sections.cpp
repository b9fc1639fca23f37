// The text-form section readers of a block-layout file over arbitrary lines:
// the first byte picks the record, the rest (UTF-8) is split at CR LF into
// the lines, whose first is taken as the section's class-information line
// (3D dimension rows: every line a row).
// A reader consumes no more lines than its header counts, and what it read
// is written again, read back and rewritten to the same lines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "blocklayout/Comment.h"
#include "blocklayout/EyeBL.h"
#include "blocklayout/FenceBL.h"
#include "blocklayout/ParamBL.h"
#include "blocklayout/Size3BL.h"
#include "blocklayout/Size3D.h"
#include "fuzz/common/FuzzEnv.h"
#include "platform/CrtNumbers.h"
#include "platform/Utf8.h"
#include "system/StrToolsCS.h"

namespace {

CStringArray SplitLines(const uint8_t* data, size_t size)
{
    const std::wstring text = Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    CStringArray lines;
    SplitByTextCS(text.c_str(), lines, L"\r\n");
    return lines;
}

bool SameLines(const CStringArray& a, const CStringArray& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Reads the lines into a fresh record, writes it, and checks that a record
// read from what was written writes the same lines again. Export and import
// are the record's own text-form operations.
template <typename Record, typename Import, typename Export>
void RoundTrip(const CStringArray& lines, Import import, Export exportLines)
{
    Record record;
    import(record, lines);
    CStringArray written;
    exportLines(record, written);
    Record again;
    import(again, written);
    CStringArray rewritten;
    exportLines(again, rewritten);
    Record third;
    import(third, rewritten);
    CStringArray last;
    exportLines(third, last);
    FuzzCheck(SameLines(rewritten, last));
}

void FenceCase(const CStringArray& lines)
{
    RoundTrip<FenceBL>(
        lines,
        [](FenceBL& r, const CStringArray& l) {
            const int count = r.ImportCSV(l, 0);
            FuzzCheck(count >= 0);
        },
        [](const FenceBL& r, CStringArray& l) { r.ExportCSV(l); });
}

void EyeCase(const CStringArray& lines)
{
    RoundTrip<EyeBL>(
        lines, [](EyeBL& r, const CStringArray& l) { FuzzCheck(r.ImportCSV(l, 0) >= 0); },
        [](const EyeBL& r, CStringArray& l) { r.ExportCSV(l); });
}

void ParamCase(const CStringArray& lines)
{
    RoundTrip<ParamBL>(
        lines,
        [](ParamBL& r, const CStringArray& l) {
            const int count = r.ImportCSV(l, 0);
            FuzzCheck(count >= 0 && r.GetCount() <= count);
        },
        [](const ParamBL& r, CStringArray& l) { r.ExportCSV(l); });
}

void CommentCase(const CStringArray& lines)
{
    Comment comment;
    const int count = comment.Import(lines, 0);
    FuzzCheck(count >= 0 && comment.GetLines().GetSize() <= count);
    CStringArray written;
    comment.ExportCSV(written);
    Comment again;
    FuzzCheck(again.Import(written, 0) == comment.GetLines().GetSize());
    FuzzCheck(SameLines(again.GetLines(), comment.GetLines()));
}

// A section reader steps on by its count: never past the lines there are.
bool CountFits(int count, const CStringArray& lines)
{
    return count >= 0 && count <= (lines.GetSize() > 0 ? lines.GetSize() - 1 : 0);
}

void Size3ACase(const CStringArray& lines)
{
    RoundTrip<Size3A>(
        lines, [](Size3A& r, const CStringArray& l) { FuzzCheck(CountFits(r.ImportCSV(l, 0), l)); },
        [](const Size3A& r, CStringArray& l) { r.ExportCSV(l); });
}

void Size3BLCase(const CStringArray& lines)
{
    RoundTrip<Size3BL>(
        lines,
        [](Size3BL& r, const CStringArray& l) {
            FuzzCheck(CountFits(r.ImportCSV(l, 0), l));
            int sum = 0;
            for (int g = 0; g < Size3BL::kGroupCount; ++g)
                sum += r.GetGroup(g)->GetCount();
            FuzzCheck(sum == r.GetCount() && r.GetAt(sum) == nullptr && (sum == 0 || r.GetAt(sum - 1)));
        },
        [](const Size3BL& r, CStringArray& l) { r.ExportCSV(l); });
}

// Each line a 3D dimension row in the written column order: a dimension
// of the kind its first field names reads it; the row it writes, read by a
// dimension of that row's kind, gives a row that comes back unchanged (the
// first pass may clean the text and settle the kind).
CString Size3DRowPass(const CString& row)
{
    static const CWordArray codes = [] {
        CWordArray c;
        for (int code = 1; code <= 27; ++code)
            c.Add(WORD(code == 2 ? 3 : code == 3 ? 2 : code));
        c.Add(0);
        return c;
    }();
    const std::unique_ptr<Size3D> d(NewSize3DOfKind(WinWtoi(row)));
    FuzzCheck(d->ImportRow(row, codes) == 1);
    return d->MakeRow();
}

void Size3DCase(const CStringArray& lines)
{
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
        const CString settled = Size3DRowPass(Size3DRowPass(lines[i]));
        FuzzCheck(Size3DRowPass(settled) == settled);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    if (size == 0)
        return 0;
    const CStringArray lines = SplitLines(data + 1, size - 1);
    switch (data[0] % 8) {
    case 0:
        FenceCase(lines);
        break;
    case 1:
        EyeCase(lines);
        break;
    case 2:
        CommentCase(lines);
        break;
    case 3:
        ParamCase(lines);
        break;
    case 4:
        Size3DCase(lines);
        break;
    case 5:
        Size3ACase(lines);
        break;
    case 6:
        Size3BLCase(lines);
        break;
    default:
        break;
    }
    return 0;
}
