// Reading legacy pattern files (a numbered TVQ file or a block of the block
// files found through the key table) into a Pat. Every count comes from the
// file and is checked before anything is allocated or indexed.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "calc/VarCnv.h"
#include "draw2d/FileInf.h"
#include "geometry/LenUnit.h"
#include "pattern/Pat.h"
#include "platform/CodePage.h"
#include "platform/File.h"
#include "system/Files.h"

namespace {

int S16(const uint8_t* p)
{
    // The sign has to survive: FE FF gives -2. Face and edge references carry a flag in it, and
    // negative counts are recognised by it.
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

double F64(const uint8_t* p)
{
    double v;
    // Records lie at arbitrary byte offsets, so the value is copied; reading through a double
    // pointer could be misaligned.
    std::memcpy(&v, p, sizeof v);
    return v;
}

P3 PointAt(const uint8_t* points, int i)
{
    // Three doubles of 8 bytes make 24 per point. The index is not tested here; callers stay
    // within the row counts that LoadTables has checked.
    const uint8_t* p = points + size_t(i) * 24;
    return {F64(p), F64(p + 8), F64(p + 16)};
}

bool IndexInside(int i, int count)
{
    return i >= 0 && i < count;
}

// The text of a NUL-padded code page 932 field.
CString FieldText(const uint8_t* bytes, size_t size)
{
    size_t n = 0;
    // A field filled to its last byte has no NUL, so the size ends the scan as well.
    while (n < size && bytes[n] != 0)
        ++n;
    return CString(CodePageToWide(CP_SJIS, std::string_view(reinterpret_cast<const char*>(bytes), n)).c_str());
}

// Record sizes of the thirteen tables.
constexpr int kSizes[13] = {80, 44, 20, 10, 6, 8, 2, 24, 56, 24, 8, 5, 12};

// The counts of the key record, or false when one is negative or there is
// no pattern record.
bool TableCounts(const PatKeyRecord& key, int counts[13])
{
    // Entry 0 stays unused so that n[k] matches the count number k.
    int n[8];
    for (int k = 1; k <= 7; ++k) {
        // The seven counts lie at bytes 4 to 17 of the key record, behind the block key at 0 and
        // the size at 2.
        n[k] = S16(key.data() + 2 + 2 * k);
        if (n[k] < 0)
            return false;
    }
    // Some tables run parallel to an earlier one and share its count: 8 holds a normal per face,
    // 10 a position per vertex, 11 and 12 a number and a name per value. Table 13 is a single
    // 12-byte text.
    const int order[13] = {n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[2], n[4], n[5], n[6], n[6], 1};
    std::copy(order, order + 13, counts);
    return n[1] > 0;
}

} // namespace

// --- Table converters ----------------------------------------------------------------

int PatB::FromRecord(const uint8_t* r)
{
    *this = PatB();
    // The values are taken over unchecked. LoadTables tests the counts before the other converters
    // rely on them.
    FaceCount = S16(r + 4);
    VertCount = S16(r + 16);
    SizeCount = S16(r + 40);
    JointCount = S16(r + 42);
    UnconvertedCount = S16(r + 78);
    TrailingCount = S16(r + 38);
    // Stored from 1, kept from 0; a stored 0 becomes -1, the value PatM also uses for a joint
    // without a reference.
    for (int k = 0; k < 4; ++k)
        JointRefs[size_t(k)] = S16(r + 46 + 2 * k) - 1;
    for (int k = 0; k < 10; ++k)
        SizeInts[size_t(k)] = S16(r + 54 + 2 * k);
    Extra = S16(r + 76);
    return 1;
}

bool PatSf::FromRecords(int count, const uint8_t* records, const uint8_t* points, int edgeCount)
{
    // Filled apart and moved into m_items at the end, so a bad record leaves the table as it was.
    // The other table converters work the same way.
    std::vector<PatSfItem> items(size_t(std::max(count, 0)));
    int kindTwo = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = records + size_t(i) * 44;
        PatSfItem& f = items[size_t(i)];
        f.Id = S16(r);
        f.Kind = S16(r + 2);
        f.VertexCount = S16(r + 14);
        // The references end with the record: at most fourteen.
        if (f.VertexCount < 0 || 16 + 2 * f.VertexCount > 44)
            return false;
        for (int k = 0; k < f.VertexCount; ++k) {
            const int e = S16(r + 16 + 2 * k);
            // References count from 1 and may be negative: with three edges, -3 is edge index 2
            // plus the flag. A 0 gives -1 here and fails.
            if (!IndexInside(std::abs(e) - 1, edgeCount))
                return false;
            f.Refs[size_t(k)] = PatVRef::FromSigned(e);
        }
        f.Normal = PointAt(points, i);
        if (f.Kind == 2)
            kindTwo = 1;
    }
    m_items = std::move(items);
    KindTwo = kindTwo;
    return true;
}

bool PatE::FromRecords(int count, const uint8_t* records, int vertexCount, int faceCount, int valueCount)
{
    std::vector<PatEdge> items(size_t(std::max(count, 0)));
    int arcs = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = records + size_t(i) * 20;
        PatEdge& e = items[size_t(i)];
        // One-based in the file, zero-based from here on, so a stored 0 becomes -1 and fails the
        // range tests below where they apply.
        for (int k = 0; k < 4; ++k)
            e.Refs[size_t(k)] = S16(r + 2 * k) - 1;
        const int ref = S16(r + 8);
        const PatVRef split = PatVRef::FromSigned(ref);
        // An edge whose reference is 0 is visible; any other value makes it an arc, with the sign
        // and the number kept apart.
        e.Visible = ref == 0 ? 1 : 0;
        e.SignFlag = split.Flag;
        e.SignIndex = split.Index;
        e.Disp = PatEdge::DispFromCode(S16(r + 18));
        if (!IndexInside(e.Start(), vertexCount) || !IndexInside(e.End(), vertexCount))
            return false;
        if (ref != 0) {
            ++arcs;
            // The radius and face are tested for arcs only. On other edges they may be out of
            // range and must not be used as indexes untested.
            if (!IndexInside(e.RadiusValue(), valueCount) || !IndexInside(e.Face(), faceCount))
                return false;
        }
    }
    m_items = std::move(items);
    // Counts the edges with a nonzero reference, the same ones that have Visible 0.
    HiddenCount = arcs;
    return true;
}

bool PatC::FromRecords(int count, const uint8_t* records)
{
    std::vector<PatCItem> items(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = records + size_t(i) * 10;
        // The words at bytes 4 and 8 of the ten-byte record are not taken over.
        items[size_t(i)].Ints = {S16(r), S16(r + 2), S16(r + 6)};
    }
    m_items = std::move(items);
    return true;
}

void PatCItem::SetFrame(const P3& centre, const P3& u, const P3& v)
{
    // Nine numbers in a fixed order: the centre at 0 to 2, u at 3 to 5, v at 6 to 8.
    Values = {centre.x, centre.y, centre.z, u.x, u.y, u.z, v.x, v.y, v.z};
}

bool PatV::FromRecords(int count, const uint8_t* records, const uint8_t* points, int valueCount)
{
    std::vector<PatVItem> items(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = records + size_t(i) * 6;
        PatVItem& v = items[size_t(i)];
        v.Ints = {S16(r), S16(r + 2), S16(r + 4)};
        for (int n : v.Ints)
            if (n > valueCount)
                return false;
        v.Position = PointAt(points, i);
    }
    m_items = std::move(items);
    return true;
}

CString PatValueTables::NameAt(int i) const
{
    // Names take five bytes each without a gap. An index outside the table gives an empty name, as
    // ValueAt gives 0.
    return IndexInside(i, count) ? FieldText(names + size_t(i) * 5, 5).Left(kPatNameLength) : CString();
}

double PatValueTables::ValueAt(int i) const
{
    return IndexInside(i, count) ? values[size_t(i)] : 0.0;
}

bool PatS::FromRecords(const PatB& head, const PatValueTables& tables)
{
    // Sizes are the first entries of the common value table; PatM continues where they end.
    if (head.SizeCount < 0 || head.SizeCount > tables.count)
        return false;
    std::vector<PatSItem> items(static_cast<size_t>(head.SizeCount));
    for (int i = 0; i < head.SizeCount; ++i)
        items[size_t(i)] = {tables.NameAt(i), tables.ValueAt(i), i < 10 ? head.SizeInts[size_t(i)] : 0};
    m_items = std::move(items);
    return true;
}

bool PatM::FromRecords(const PatB& head, const PatValueTables& tables)
{
    const int a = head.SizeCount;
    // Joints follow the sizes in the value table: with 3 sizes and 2 joints they are entries 3 and
    // 4, so the table needs at least 5.
    if (a < 0 || head.JointCount < 0 || a + head.JointCount > tables.count)
        return false;
    std::vector<PatMItem> items(static_cast<size_t>(head.JointCount));
    for (int i = 0; i < head.JointCount; ++i)
        items[size_t(i)] = {tables.NameAt(a + i), tables.ValueAt(a + i), i < 4 ? head.JointRefs[size_t(i)] : -1};
    m_items = std::move(items);
    return true;
}

bool PatM::SetFaceIndex(int i, int face)
{
    // This is a copy, so the change reaches the table only through SetAt, whose result is
    // returned.
    PatMItem item = GetAt(i);
    item.JointRef = face;
    return SetAt(i, item);
}

bool PatP::FromRecords(int count, const PatB& head, const uint8_t* records, const PatValueTables& tables)
{
    if (count < 0 || count > tables.count)
        return false;
    std::vector<PatPItem> items(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const uint8_t* r = records + size_t(i) * 8;
        PatPItem& p = items[size_t(i)];
        p.Name = tables.NameAt(i);
        p.Value = tables.ValueAt(i);
        p.Mark = int16_t(S16(r));
        p.Op = int16_t(S16(r + 2));
        p.First = int16_t(S16(r + 4));
        p.Second = int16_t(S16(r + 6));
    }
    m_items = std::move(items);
    // Kept because UpdateValues needs SizeCount to tell size rows from joint rows.
    SizeCount = head.SizeCount;
    JointCount = head.JointCount;
    UnconvertedCount = head.UnconvertedCount;
    TrailingCount = head.TrailingCount;
    // By now the rows have been replaced, so when Solve fails the new rows stay, unlike after a
    // bad count.
    return Solve();
}

bool PatP::UpdateValues(const PatS& sizes, const PatM& joints)
{
    if (sizes.GetCount() == 0 && joints.GetCount() == 0)
        return false;
    bool changed = false;
    for (int i = 0; i < GetCount(); ++i) {
        double value;
        // Rows keep the order of the file, sizes first and then joints: with SizeCount 3, row 4
        // takes joint 1.
        if (i < SizeCount && i < sizes.GetCount())
            value = sizes.GetAt(i).Value;
        else if (i >= SizeCount && i - SizeCount < joints.GetCount())
            value = joints.GetAt(i - SizeCount).Value;
        else
            break;
        // Compared exactly, so that equal inputs do not set off another Solve.
        if (m_items[size_t(i)].Value != value) {
            m_items[size_t(i)].Value = value;
            changed = true;
        }
    }
    // False also means that nothing changed, not only that Solve failed.
    return changed && Solve();
}

// --- Pat::Load -----------------------------------------------------------------------

namespace {

// A TVQ file: the file information must be "KAVOPAT" 1.0. The header field
// is 32 bytes; files written with a 64-byte name field (the converter's
// form) are told apart by their key, which is never 0 where it belongs.
bool ReadSingleFileHead(CFile& file, std::array<uint8_t, 32>& header, PatKeyRecord& key)
{
    FileInf info;
    if (!info.Read(file) || !info.IsSame(FileInf(L"KAVOPAT", L"1.0")))
        return false;
    // 84 bytes cover the longer form, a 64-byte name plus the 20-byte key.
    uint8_t head[84] = {};
    const ULONGLONG start = file.GetPosition();
    const UINT got = file.Read(head, sizeof head);
    // 52 is the shorter form, 32 bytes plus the key; with less there is no complete key.
    if (got < 52)
        return false;
    // The full 84 bytes are required because after a shorter read part of the key at 64 would be
    // mere zero fill.
    const bool wideName = got == sizeof head && S16(head + 32) == 0 && S16(head + 64) != 0;
    const int keyAt = wideName ? 64 : 32;
    std::copy(head, head + 32, header.begin());
    std::copy(head + keyAt, head + keyAt + kPatKeyRecordSize, key.begin());
    // The read may have gone past the key, so the file is set back to where the tables begin: 52
    // or 84 bytes after start.
    file.Seek(LONGLONG(start) + keyAt + kPatKeyRecordSize, CFile::begin);
    return true;
}

// The block of a code: its key from the key table and its block file.
bool OpenBlock(const wchar_t* code, CFile& file, PatKeyRecord& key)
{
    if (!LoadPatKeyTable() || !FindPatKey(PatCodeToPatBlockNo(code), &key))
        return false;
    const CString path = LegacyPatBlockPath(code);
    if (path.IsEmpty() || !FileExists(path) || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    PatFileHead head;
    head.Read(file);
    // PatFileHead::Read swallows file errors, so the position is set again here, where a failure
    // reaches the catch in Pat::Load.
    file.Seek(256, CFile::begin);
    return true;
}

} // namespace

bool Pat::Load(const wchar_t* code, WORD unit, int shakuFlag)
{
    // Everything is loaded into a separate object; after any failure the caller gets an empty Pat
    // and not a half-filled one.
    Pat work;
    bool ok = false;
    try {
        CFile file;
        const CString tvq = GetPatTVQPath(code);
        // A numbered file takes precedence over the block. If it exists but cannot be loaded, the
        // block is not tried.
        if (FileExists(tvq, true)) {
            ok = file.Open(tvq, CFile::modeRead | CFile::shareDenyWrite) &&
                 ReadSingleFileHead(file, work.Header, work.Key) && work.LoadTables(file, true, unit, shakuFlag);
        } else {
            ok = OpenBlock(code, file, work.Key) && work.LoadTables(file, false, unit, shakuFlag);
        }
    } catch (const CFileException&) {
        ok = false;
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    *this = ok ? work : Pat();
    return ok;
}

bool Pat::LoadTables(CFile& file, bool singleFile, WORD unit, int shakuFlag)
{
    (void)singleFile;
    int counts[13];
    if (!TableCounts(Key, counts))
        return false;
    const ULONGLONG length = file.GetLength();
    // The tables start wherever the caller left the file: at 256 for a block, right after the key
    // for a single file.
    const ULONGLONG position = file.GetPosition();
    size_t offsets[14] = {0};
    // Running sums: with one pattern record and two faces, table 2 starts at 80 and table 3 at 80
    // + 2 * 44 = 168.
    for (int t = 0; t < 13; ++t)
        offsets[t + 1] = offsets[t] + size_t(counts[t]) * size_t(kSizes[t]);
    // The position is tested first so that the subtraction cannot wrap; the sizes are then known
    // to fit before the buffer is allocated.
    if (position > length || offsets[13] > length - position)
        return false;
    std::vector<uint8_t> bytes(offsets[13]);
    if (file.Read(bytes.data(), UINT(bytes.size())) != bytes.size())
        return false;
    // t counts from 1, like the table numbers used below.
    const auto table = [&](int t) { return bytes.data() + offsets[t - 1]; };

    HeaderCount = uint16_t(counts[0]);
    // A count is at most 32767, so its double, 65534, still fits 16 bits.
    FaceCap = uint16_t(2 * counts[1]);
    EdgeCap = uint16_t(2 * counts[2]);
    CompCap = uint16_t(std::max(counts[3], 100));
    VertCap = uint16_t(2 * counts[4]);
    ValueCount = uint16_t(counts[5]);
    ShortCount = uint16_t(counts[6]);

    PatB& head = *Blocks;
    // Only the first record of table 1 is converted.
    head.FromRecord(table(1));
    const uint8_t* record = table(1);
    const int faces = S16(record + 4), edges = S16(record + 8), comps = S16(record + 12);
    const int verts = S16(record + 16), values = S16(record + 20);
    const int a = head.SizeCount, b = head.JointCount, c = head.UnconvertedCount, d = head.TrailingCount;
    // The record tells how many rows are in use. That may equal the table's row count, hence the +
    // 1.
    if (!IndexInside(faces, counts[1] + 1) || !IndexInside(edges, counts[2] + 1) || !IndexInside(comps, counts[3] + 1) ||
        !IndexInside(verts, counts[4] + 1) || !IndexInside(values, counts[5] + 1))
        return false;
    // The four groups lie one after the other in the value table, so together they may not exceed
    // the values in use.
    if (a < 0 || b < 0 || c < 0 || d < 0 || a + b + c + d > values)
        return false;
    for (int i = 0; i < std::min(a, kPatSizeLines); ++i) {
        // Two one-based vertex numbers share one integer: 305 means vertices 3 and 5, indexes 2
        // and 4. A 0 in either half is refused.
        const int code = head.SizeInts[size_t(i)];
        if (!IndexInside(code / 100 - 1, verts) || !IndexInside(code % 100 - 1, verts))
            return false;
    }

    // Lengths are stored in bu; the third group has no unit.
    std::vector<double> numbers(static_cast<size_t>(counts[5]));
    for (int i = 0; i < counts[5]; ++i)
        numbers[size_t(i)] = F64(table(11) + size_t(i) * 8);
    // Unit 5 is the stored one, so nothing needs converting.
    if (unit != 5) {
        const LenUnit convert = LenUnit::LenUnit_Flag(5, unit, shakuFlag);
        for (int i = 0; i < a + b + c + d; ++i)
            if (i < a + b || i >= a + b + c)
                numbers[size_t(i)] = convert.Convert(numbers[size_t(i)]);
    }
    // Holds pointers into numbers and bytes, so both must stay alive until the converters are
    // done.
    const PatValueTables names{table(12), numbers.data(), counts[5]};

    // Each converter gets the counts checked above as limits for its references. A failure halfway
    // leaves this object partly filled, which Pat::Load discards.
    if (!Faces.FromRecords(faces, table(2), table(8), edges) ||
        !Edges.FromRecords(edges, table(3), verts, faces, values) || !Comps.FromRecords(comps, table(4)) ||
        !Verts.FromRecords(verts, table(5), table(10), values) || !Sizes.FromRecords(head, names) ||
        !Joints.FromRecords(head, names) || !Values.FromRecords(values, head, table(6), names))
        return false;
    if (!SetKey(FieldText(table(13), 12)))
        return false;
    return Build();
}

// --- Name formula and key ------------------------------------------------------------

double Pat::EvalNameFormula() const
{
    std::vector<double> values;
    for (const PatSItem& s : Sizes.Items())
        values.push_back(s.Value);
    for (const PatMItem& j : Joints.Items()) {
        // Joints named "MA..." are taken off the sizes whose name begins with A, all other joints
        // off those beginning with B. Several joints add up.
        const wchar_t letter = j.Name.Left(2) == L"MA" ? L'A' : L'B';
        for (int i = 0; i < Sizes.GetCount(); ++i)
            if (!Sizes.GetAt(i).Name.IsEmpty() && Sizes.GetAt(i).Name[0] == letter)
                values[size_t(i)] -= j.Value;
    }
    VarCnv calc;
    // Sizes enter the formula divided by 100, after the joints were taken off: 260 less a joint of
    // 10 is registered as 2.5.
    for (int i = 0; i < Sizes.GetCount(); ++i)
        calc.Reg(Sizes.GetAt(i).Name, values[size_t(i)] / 100.0, 0);
    // A formula that Exp refuses gives 0.0, which the caller cannot tell from a result of 0.
    if (!calc.Exp(FormulaText, 0, 0))
        return 0.0;
    return calc.Calc();
}

bool Pat::SetKey(const CString& text)
{
    // A longer text is refused and the old formula stays. The 12-byte field read by LoadTables
    // stays under the limit.
    if (text.GetLength() > 19)
        return false;
    SetFormulaText(text);
    return true;
}
