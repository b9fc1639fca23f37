/*
 * Holds the placed parts as owned records and turns them into lines of text and back. MakeCSVLines
 * is the one producer of lines and ReadCSVRange the one reader; plain text, text sections and
 * archive members all pass through these two and differ only in the header around the lines.
 * Reading appends to what the list already holds, so a caller that wants a replacement calls
 * RemoveAll first.
 */
#include "blocklayout/BLInf.h"

#include <algorithm>
#include <iterator>

#include "blocklayout/BlockLayer.h"
#include "blocklayout/RecordSection.h"
#include "pattern/BInfColumns.h"
#include "platform/Exceptions.h"
#include "system/Message.h"
#include "system/Profile.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"

namespace {

// The progress bar of the list's row passes.
constexpr COLORREF kRowsBarColor = 0x8000;

// The null test keeps empty entries in place; dropping them would shift the index of every later
// part.
std::unique_ptr<DaverErf> CopyRecord(const std::unique_ptr<DaverErf>& record)
{
    return record ? std::make_unique<DaverErf>(*record) : nullptr;
}

} // namespace

BLInf::BLInf(const BLInf& other) : CObject()
{
    m_parts.reserve(other.m_parts.size());
    for (const auto& record : other.m_parts)
        m_parts.push_back(CopyRecord(record));
}

BLInf& BLInf::operator=(const BLInf& other)
{
    if (this != &other) {
        // All copying happens before the swap, so an exception on the way leaves this list as it
        // was. The old records are deleted with the local copy.
        BLInf copy(other);
        m_parts.swap(copy.m_parts);
    }
    return *this;
}

int BLInf::GetCSVText(CString& text) const
{
    CStringArray lines;
    if (!MakeCSVLines(lines))
        return 0;
    return JoinArrayCS(lines, text, L"\r\n") ? 1 : 0;
}

int BLInf::MakeCSVLines(CStringArray& lines) const
{
    Message progress;
    progress.SetTextRange(L"配置データ生成中．．．", GetPartCount(), kRowsBarColor);
    // The title row is written even for an empty list, so the result has at least one line. Null
    // entries leave no gap: record, null, record gives three lines, and reading them back puts the
    // second record at index 1.
    lines.Add(GetBInfLinkColumns());
    for (const auto& record : m_parts) {
        progress.Step();
        if (record)
            lines.Add(record->ExportCsvRow());
    }
    return 1;
}

int BLInf::SetCSVText(const CString& text)
{
    CStringArray lines;
    SplitByTextCS(text, lines, L"\r\n");
    return ReadCSVLines(lines);
}

int BLInf::ReadCSVLines(const CStringArray& lines)
{
    return ReadCSVRange(lines, 0, lines.GetSize());
}

int BLInf::ReadCSVRange(const CStringArray& lines, INT_PTR first, INT_PTR end)
{
    // An empty range has no title row to read, so lines[first] must not be touched.
    if (first >= end)
        return 0;
    // The codes found in the title row go to every row's import, so rows can only be read together
    // with their own title row.
    CWordArray codes;
    BInfCsvColumnCodes(lines[first], codes);
    Message progress;
    progress.SetTextRange(L"配置データ取り込み中．．．", int(end - first), kRowsBarColor);
    for (INT_PTR i = first + 1; i < end; ++i) {
        progress.Step();
        auto record = std::make_unique<DaverErf>();
        // The import's result is not looked at: each row adds one entry, which keeps the entries
        // in step with the rows.
        record->ImportCsvRow(lines[i], codes);
        m_parts.push_back(std::move(record));
    }
    return 1;
}

int BLInf::UsesPattern2007() const
{
    for (const auto& record : m_parts)
        if (record && record->NeedsFormat2007())
            return 1;
    return 0;
}

int BLInf::CountPartsOfColour(int colour) const
{
    int count = 0;
    for (const auto& record : m_parts)
        if (record && record->GetColor() == colour)
            ++count;
    return count;
}

int BLInf::GetPartCount() const
{
    return int(m_parts.size());
}

DaverErf* BLInf::GetPart(int i) const
{
    // The test comes before the cast: a negative i turned into size_t would be a huge index.
    if (i < 0 || i >= GetPartCount())
        return nullptr;
    return m_parts[size_t(i)].get();
}

DaverErf* BLInf::FindCompositeHead(int id) const
{
    // HasCompoundId is asked first so that a record without a composite id cannot match on
    // whatever number it carries. With several matches the lowest index wins.
    for (const auto& record : m_parts)
        if (record && record->HasCompoundId() && record->GetCompoundId() == id)
            return record.get();
    return nullptr;
}

Parts BLInf::GetPartParts(int i) const
{
    DaverErf* record = GetPart(i);
    return record ? record->GetParts() : Parts();
}

Box3 BLInf::GetPartExtent(int i) const
{
    DaverErf* record = GetPart(i);
    if (!record || !record->HasColorAndSizes())
        return Box3{};
    return record->GetExtent();
}

int BLInf::SetPartParts(int i, const Parts& parts)
{
    DaverErf* record = GetPart(i);
    return record ? int(record->SetParts(parts)) : 0;
}

int BLInf::SetSize(int n, int /*growBy*/)
{
    if (n < 0)
        throw CInvalidArgException(L"BLInf::SetSize negative size");
    // Pointers obtained from GetPart for entries cut off are dead after this; the remaining
    // records keep their addresses, since only their owners move.
    m_parts.resize(size_t(n));
    return 1;
}

int BLInf::SetPartAt(int i, std::unique_ptr<DaverErf> record)
{
    if (i < 0 || i >= GetPartCount())
        throw CInvalidArgException(L"BLInf::SetPartAt index out of range");
    // The assignment deletes the previous record, so pointers to it must not be used afterwards.
    m_parts[size_t(i)] = std::move(record);
    return 1;
}

int BLInf::SetPartAtGrow(int i, std::unique_ptr<DaverErf> record)
{
    if (i < 0)
        throw CInvalidArgException(L"BLInf::SetPartAtGrow negative index");
    // Index 5 in a list of 3 makes 6 entries: 3 and 4 stay null and 5 takes the record. An index
    // inside the list replaces, as SetPartAt does.
    if (i >= GetPartCount())
        m_parts.resize(size_t(i) + 1);
    m_parts[size_t(i)] = std::move(record);
    return 1;
}

int BLInf::AddPart(std::unique_ptr<DaverErf> record)
{
    m_parts.push_back(std::move(record));
    return 1;
}

void BLInf::RemoveAll()
{
    m_parts.clear();
}

int BLInf::MakeDisplayData(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers)
{
    const int names = layers.IsOn(kLayerName);
    const int joints = layers.IsOn(kLayerMeji);
    const int points = layers.IsOn(kLayerSvtx);
    // The setting is read once for the whole pass, so all parts are drawn under the same value.
    const int link = Profile(L"").GetInt(L"BlockLay\\2006_08_16", L"Link", 0);
    for (const auto& record : m_parts) {
        if (!record)
            continue;
        // One negative vertex number out of the four is enough to count as incomplete.
        const bool incomplete = record->GetPlace1Vertex() < 0 || record->GetPlace2Vertex() < 0 ||
                                record->GetPart1Vertex() < 0 || record->GetPart2Vertex() < 0;
        if (layers.IsOnColor(record->GetColor()) || (link != 0 && incomplete))
            record->DrawDC(dc, eye, map, names, joints, points, link, 0xffff);
    }
    return 1;
}

// --- The section "BLInf__" -----------------------------------------------------------

namespace {

constexpr const wchar_t* kClass = L"BLInf__";
constexpr const wchar_t* kVersion = L"1.1";
constexpr const wchar_t* kComment = L"配置部材";

// The lines of the member form read past the end of the data are empty:
// they are no rows.
void DropLinesPastTheData(CStringArray& lines)
{
    // Only the tail is trimmed; an empty line between two rows stays and is read as a row. If all
    // lines are empty, none remain and ReadCSVRange reads nothing.
    INT_PTR n = lines.GetSize();
    while (n > 0 && lines[n - 1].IsEmpty())
        --n;
    lines.SetSize(n);
}

} // namespace

int BLInf::ImportCSV(const CStringArray& lines, INT_PTR index)
{
    ClassInf header;
    INT_PTR first = index + 1;
    // An index outside the lines is replaced by an empty text, so the array is not read out of
    // bounds; the range test on first below then decides.
    if (!ReadSectionHeader(index >= 0 && index < lines.GetSize() ? lines[index] : CString(), header)) {
        // Lines without class information are the section itself.
        header = SectionHeader(kClass, kVersion, int(std::max<INT_PTR>(lines.GetSize() - index, 0)),
                               L"部材情報 Dummy");
        // Without a header the line at index is already the title row, so reading starts there and
        // not one line later.
        first = index;
    }
    if (first < 0 || first >= lines.GetSize())
        return 0;
    // The rows are read where they lie: a copy of the largest section would
    // double its memory while the records are built.
    const INT_PTR count = std::min<INT_PTR>(SectionLineCount(header), lines.GetSize() - first);
    // With a count of 10 and 6 lines left, 6 are read: the title row and 5 parts. The value
    // returned counts the title row too.
    ReadCSVRange(lines, first, first + count);
    return int(count);
}

int BLInf::ExportCSV(CStringArray& lines) const
{
    // The rows are made before the header is added, because the header carries their number.
    CStringArray rows;
    MakeCSVLines(rows);
    lines.Add(SectionHeaderLine(kClass, kVersion, int(rows.GetSize()), kComment));
    // Moved, not copied: the rows are the largest part of a saved file.
    std::vector<CString>& out = lines.Vector();
    // The moved-from texts in rows must not be read again; their count was taken above.
    out.insert(out.end(), std::make_move_iterator(rows.Vector().begin()),
               std::make_move_iterator(rows.Vector().end()));
    return 1;
}

void BLInf::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CStringArray rows;
        MakeCSVLines(rows);
        StoreMemberSection(ar, SectionHeader(kClass, kVersion, int(rows.GetSize()), kComment), rows);
        return;
    }
    ClassInf header;
    // A header that cannot be read is reset to a blank one, so no half-read values reach the line
    // count.
    if (!header.Serialize(ar))
        header = ClassInf();
    const int count = SectionLineCount(header);
    CStringArray lines;
    // A count above zero says how many lines to take, and lines beyond the data arrive empty and
    // are dropped. With 0 there is no such limit and the rest of the archive is read.
    if (count != 0) {
        lines = LoadMemberLines(ar, count);
        DropLinesPastTheData(lines);
    } else {
        SerializeLinesCS(ar, lines, false);
    }
    ReadCSVLines(lines);
}
