#include "blocklayout/TvrSections.h"

#include <algorithm>

#include "blocklayout/RecordSection.h"
#include "draw2d/FileInf.h"

namespace {

// The blanks that give a split line back the width of its record.
const wchar_t* const kRecordFill = L"                                               ";

const TvrSection* FindReader(const std::vector<TvrSection>& readers, const CString& name)
{
    for (const TvrSection& r : readers)
        if (name == r.name)
            return &r;
    return nullptr;
}

// Frees lines[from, to): the records hold what a section's reader took,
// and the lines of a large file would otherwise stay until the last
// section is read.
void ReleaseLines(CStringArray& lines, INT_PTR from, INT_PTR to)
{
    for (INT_PTR k = from; k < to; ++k)
        CString().Std().swap(lines[k].Std());
}

} // namespace

TvrSectionReport ReadTvrSections(CStringArray& lines, const std::vector<TvrSection>& readers)
{
    TvrSectionReport report;
    INT_PTR i = 0;
    while (i < lines.GetSize()) {
        const INT_PTR remaining = lines.GetSize() - i - 1;
        const CString padded = lines[i] + kRecordFill;
        ClassInf header;
        int count = 0;
        if (ReadSectionHeader(padded, header)) {
            lines[i] = padded;
            if (const TvrSection* reader = FindReader(readers, header.GetName())) {
                count = std::clamp<INT_PTR>(reader->read(lines, int(i)), 0, remaining);
                ReleaseLines(lines, i, i + 1 + count);
            } else {
                count = header.GetLineCount();
                report.newer += padded;
            }
        } else {
            if (report.message.IsEmpty())
                report.message += L"クラス情報が存在しません\nファイルの一部をスキップして読み込みました\n";
            report.message += lines[i];
        }
        i += 1 + std::clamp<INT_PTR>(count, 0, remaining);
    }
    return report;
}
