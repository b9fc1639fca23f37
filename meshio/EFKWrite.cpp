#include "meshio/EFKWrite.h"

#include <functional>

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

// Hands every group to the visitor, in order.
using EachGroup = std::function<void(const std::function<void(const PLF_List&)>&)>;

// The header block, written to the path it names on its Save line, then
// every group.
bool WriteEfk(const ExportHeaderModel& header, const EachGroup& each)
{
    Utf8LinesWriter out;
    if (out.Open(header.save, false)) {
        for (const std::wstring& entry : ExportHeaderEntries(ExportWriter::Efk, header))
            out.Line(entry);
        MessageMFC progress(L"efk 変換中 ...", UINT(header.count));
        std::wstring line;
        each([&](const PLF_List& group) {
            WriteGroup(out, line, group);
            progress.Step();
        });
    }
    return out.Commit();
}

// A box as one record of its two corners: the bounds of such records are
// the merge of the boxes by the rule of BoundsOfOutlineSets (all-zero boxes
// left out).
PLF_List BoxCorners(const Box3& box)
{
    return {PLF_Rec(L'L', Double4ListFromVector3({{box.min.x, box.min.y, box.min.z}, {box.max.x, box.max.y, box.max.z}}))};
}

} // namespace

bool PLF_ToEFK(const PLF_Sets& records, const std::wstring& path, const std::wstring& sourceName,
               const ExportStamps& stamps)
{
    if (!HasPoint(records))
        return false;
    const EachGroup each = [&records](const std::function<void(const PLF_List&)>& visit) {
        for (const PLF_List& group : records)
            visit(group);
    };
    return WriteEfk({BoundsOfOutlineSets(records), records.size(), sourceName, path, stamps}, each);
}

bool GonsA_ToEFK(const GonsA& model, const std::wstring& path, const ExportStamps& stamps)
{
    // One set's records at a time: a first pass for the header's box and
    // count, a second for the lines, so the records of the whole model are
    // never held.
    PLF_Sets boxes;
    bool hasPoint = false;
    for (const Gons1& set : model) {
        PLF_Sets one;
        one.push_back(Gons1_ToPLF(set, false));
        if (one.front().empty())
            continue;
        hasPoint = hasPoint || HasPoint(one);
        boxes.push_back(BoxCorners(BoundsOfOutlineSets(one)));
    }
    if (!hasPoint)
        return false;
    const EachGroup each = [&model](const std::function<void(const PLF_List&)>& visit) {
        for (const Gons1& set : model) {
            const PLF_List group = Gons1_ToPLF(set, false);
            if (!group.empty())
                visit(group);
        }
    };
    return WriteEfk({BoundsOfOutlineSets(boxes), boxes.size(), model.GetName(), path, stamps}, each);
}
