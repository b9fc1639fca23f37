/*
 * Prepares a layout's placed parts for drawing. Records that are no linked copy build their own
 * geometry first; the linked copies follow in a second step, because each one is turned with the
 * head of its composite. Both builds share the grouping of copies by composite number and the walk
 * over the heads, which hands each pair of copy and head to BuildFromSource. The pattern unit
 * check is a separate pass over the same records.
 */
#include "blocklayout/PartsDisplay.h"

#include <map>
#include <vector>

#include "blocklayout/BLInf.h"
#include "system/Message.h"

namespace {

bool IsValid(const DaverErf* record)
{
    return record && record->HasColorAndSizes();
}

// The valid linked copies by the composite number they belong to, each
// group in list order.
std::map<int, std::vector<DaverErf*>> LinkedByComposite(const BLInf& parts)
{
    // The groups hold plain pointers to records the layout owns, so they serve only while its
    // array stays unchanged.
    std::map<int, std::vector<DaverErf*>> groups;
    for (const auto& record : parts.GetArray())
        if (IsValid(record.get()) && record->InCompound())
            groups[record->GetCompoundNo()].push_back(record.get());
    return groups;
}

// Every valid head in list order with each linked copy of its composite
// that the filter accepts.
template <typename Fn> void ForEachLinkedCopy(const BLInf& parts, Fn fn)
{
    const auto groups = LinkedByComposite(parts);
    if (groups.empty())
        return;
    for (const auto& head : parts.GetArray()) {
        if (!IsValid(head.get()) || !head->HasCompoundId())
            continue;
        const auto group = groups.find(head->GetCompoundId());
        if (group == groups.end())
            continue;
        // Two valid heads with the same composite id reach the same group, so fn can receive one
        // copy several times.
        for (DaverErf* linked : group->second)
            fn(*linked, *head);
    }
}

void BuildOwnDisplayData(DaverErf& record, int derived)
{
    record.GetParts();
    if (derived)
        record.GetFaceEdgeParts();
}

} // namespace

int CheckPartsPatUnit(BLInf& parts, WORD unit)
{
    const int n = parts.GetPartCount();
    MessageMFC progress(L"パターン単位の確認中 ...", UINT(n));
    progress.SetBarColor(RGB(192, 64, 192));
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
        DaverErf* record = parts.GetPart(i);
        if (!IsValid(record))
            continue;
        record->SetPatternUnit(unit);
        progress.Step();
    }
    return 1;
}

void BuildFromSource(DaverErf& linked, const DaverErf& source)
{
    // Built afresh each time, so that a second build does not turn twice.
    Parts body = linked.MakeParts();
    linked.TurnWithCompound(source, body);
    linked.SetParts(body);
}

int BuildDisplayData(BLInf& parts, const CString& layoutPath)
{
    Message progress;
    progress.SetTextRange(L"表示データ生成中．．．", parts.GetPartCount(), RGB(192, 64, 64));
    for (const auto& record : parts.GetArray()) {
        progress.Step();
        if (!IsValid(record.get()))
            continue;
        record->SetLayoutPath(layoutPath);
        if (!record->InCompound())
            record->GetParts();
    }
    // Without a test for existing data, a copy whose id has two heads is built for each, and the
    // later head in list order decides.
    ForEachLinkedCopy(parts, [](DaverErf& linked, const DaverErf& head) { BuildFromSource(linked, head); });
    return 1;
}

int BuildDisplayDataParallel(BLInf& parts, int derived)
{
    const int n = parts.GetPartCount();
    Message progress;
    progress.SetTextRange(L"表示データ生成中．．．", n, RGB(192, 192, 64));
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
        DaverErf* record = parts.GetPart(i);
        // Records that already have display data are passed over, so a repeated call builds only
        // what is still open.
        if (!IsValid(record) || record->InCompound() || record->HasFirstDrawnParts())
            continue;
        BuildOwnDisplayData(*record, derived);
        progress.Step();
    }
    // The parallel loop has joined by now, so the copies start after the heads are done. Once a
    // copy is built, the test below keeps a later head of the same id from replacing it.
    ForEachLinkedCopy(parts, [&](DaverErf& linked, const DaverErf& head) {
        if (linked.HasFirstDrawnParts())
            return;
        BuildFromSource(linked, head);
        progress.Step();
    });
    return 1;
}
