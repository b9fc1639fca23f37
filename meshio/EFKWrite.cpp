#include "meshio/EFKWrite.h"

#include "meshio/ExportHeader.h"
#include "meshio/GonsToPLF.h"
#include "system/DoubleChars.h"
#include "system/Message.h"
#include "system/TextFiles.h"

namespace {

bool HasPoint(const PLF_Sets& records)
{
    for (const PLF_List& group : records)
        for (const PLF_Rec& item : group)
            if (!item.points.empty())
                return true;
    return false;
}

// The kind line of one item; last is the group's remembered kind.
const wchar_t* KindLine(uint16_t kind, uint16_t& last)
{
    if (kind != 'F' && kind != 'L' && kind != 'P')
        return L"L";
    if (kind == last)
        return L" ";
    last = kind;
    return kind == 'F' ? L"F" : kind == 'L' ? L"L" : L"P";
}

void WriteGroup(Utf8LinesWriter& out, std::wstring& line, const PLF_List& group)
{
    uint16_t last = 0;
    for (const PLF_Rec& item : group) {
        if (item.points.empty())
            continue;
        out.Line(KindLine(item.kind, last));
        for (const Vector4<double>& p : item.points) {
            line.clear();
            AppendDoubleWStr(line, p.x, 15);
            line += L',';
            AppendDoubleWStr(line, p.y, 15);
            line += L',';
            AppendDoubleWStr(line, p.z, 15);
            line += L',';
            AppendDoubleWStr(line, p.w, 15);
            out.Line(line);
        }
        out.Line(L"");
    }
}

} // namespace

bool PLF_ToEFK(const PLF_Sets& records, const std::wstring& path, const std::wstring& sourceName)
{
    if (!HasPoint(records))
        return false;
    Utf8LinesWriter out;
    if (out.Open(path, false)) {
        const ExportHeaderModel sizes{BoundsOfOutlineSets(records), records.size(), sourceName, path};
        for (const std::wstring& entry : ExportHeaderEntries(ExportWriter::Efk, sizes))
            out.Line(entry);
        MessageMFC progress(L"To efk ...", UINT(records.size()));
        std::wstring line;
        for (const PLF_List& group : records) {
            WriteGroup(out, line, group);
            progress.Step();
        }
    }
    return out.Commit();
}

bool GonsA_ToEFK(const GonsA& model, const std::wstring& path)
{
    return PLF_ToEFK(GonsA_ToPLF(model, false), path, model.GetName());
}
