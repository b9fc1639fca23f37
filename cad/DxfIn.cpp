// The ASCII DXF reader: pairs of a code line and a value line.
#include "cad/DxfIn.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/CodePage.h"
#include "system/ReadFailure.h"

namespace {

// Long TEXT values are legal; a line beyond this fails the read.
constexpr size_t kMaxLine = 64 * 1024;
constexpr size_t kBufferSize = 1 << 20;

// The codes every record keeps: handle, linetype, layer, colour index.
bool KeepCommon(DxfCommon& r, int code, const DxfIn& v)
{
    // True means the code was taken. The Keep functions rely on this to pass a code they do not
    // know to the next, more general one.
    switch (code) {
    case 5: r.SetHandle(v.Value()); return true;
    case 6: r.SetLinetype(v.Value()); return true;
    case 8: r.SetLayer(v.Value()); return true;
    case 62: r.m_color = v.Int(); return true;
    default: return false;
    }
}

// The common codes and thickness and extrusion (LINE, POINT, CIRCLE, ARC, SOLID).
bool KeepExtruded(DxfCommon& r, int code, const DxfIn& v)
{
    switch (code) {
    case 39: r.m_thickness = v.Real(); return true;
    case 210: r.m_extrusion.x = v.Real(); return true;
    case 220: r.m_extrusion.y = v.Real(); return true;
    case 230: r.m_extrusion.z = v.Real(); return true;
    default: return KeepCommon(r, code, v);
    }
}

// 10, 20, 30 into the point.
bool KeepPoint(DxfPoint& r, int code, const DxfIn& v)
{
    switch (code) {
    case 10: r.m_point.x = v.Real(); return true;
    case 20: r.m_point.y = v.Real(); return true;
    case 30: r.m_point.z = v.Real(); return true;
    default: return false;
    }
}

// 10/20/30 start and 11/21/31 end.
bool KeepStartEnd(DxfLine& r, int code, const DxfIn& v)
{
    switch (code) {
    case 10: r.m_start.x = v.Real(); return true;
    case 20: r.m_start.y = v.Real(); return true;
    case 30: r.m_start.z = v.Real(); return true;
    case 11: r.m_end.x = v.Real(); return true;
    case 21: r.m_end.y = v.Real(); return true;
    case 31: r.m_end.z = v.Real(); return true;
    default: return false;
    }
}

// 12/22/32 third and 13/23/33 fourth corner.
bool KeepCorners(DxfSolid& r, int code, const DxfIn& v)
{
    switch (code) {
    case 12: r.m_third.x = v.Real(); return true;
    case 22: r.m_third.y = v.Real(); return true;
    case 32: r.m_third.z = v.Real(); return true;
    case 13: r.m_fourth.x = v.Real(); return true;
    case 23: r.m_fourth.y = v.Real(); return true;
    case 33: r.m_fourth.z = v.Real(); return true;
    default: return KeepStartEnd(r, code, v);
    }
}

// Name and flags of a table entry.
bool KeepEntry(DxfTCommon& r, int code, const DxfIn& v)
{
    if (code == 2)
        r.SetName(v.Value());
    else if (code == 70)
        r.SetFlagsText(v.Value());
    else
        return false;
    return true;
}

// The codes of each entity kind the reader keeps.
void KeepLine(DxfLine& r, int code, const DxfIn& v)
{
    if (!KeepStartEnd(r, code, v))
        KeepExtruded(r, code, v);
}

void KeepPointCodes(DxfPoint& r, int code, const DxfIn& v)
{
    if (!KeepPoint(r, code, v))
        KeepExtruded(r, code, v);
}

void KeepCircle(DxfCircle& r, int code, const DxfIn& v)
{
    if (code == 40)
        r.m_radius = v.Real();
    else
        KeepPointCodes(r, code, v);
}

void KeepArc(DxfArc& r, int code, const DxfIn& v)
{
    // The angles are tested first, then radius, centre, extrusion and common codes. A 62 in an ARC
    // falls through KeepCircle, KeepPointCodes and KeepExtruded to KeepCommon; a code that none of
    // them takes is dropped.
    if (code == 50)
        r.m_startAngle = v.Real();
    else if (code == 51)
        r.m_endAngle = v.Real();
    else
        KeepCircle(r, code, v);
}

void KeepSolid(DxfSolid& r, int code, const DxfIn& v)
{
    if (!KeepCorners(r, code, v))
        KeepExtruded(r, code, v);
}

void Keep3dface(Dxf3dface& r, int code, const DxfIn& v)
{
    // The remaining codes go straight to KeepCommon, so a thickness or extrusion in a 3DFACE is
    // dropped.
    if (code == 70)
        r.m_edgeFlags = v.Int();
    else if (!KeepCorners(r, code, v))
        KeepCommon(r, code, v);
}

void KeepText(DxfText& r, int code, const DxfIn& v)
{
    // A code's meaning depends on the record: 40 is a height here but a radius in KeepCircle, and
    // 50 and 51 are rotation and slant instead of arc angles. That is why each kind tests its own
    // codes before the shared ones.
    switch (code) {
    case 1: r.SetText(v.Value()); break;
    case 40: r.SetHeightText(v.Value()); break;
    case 41: r.SetXScaleText(v.Value()); break;
    case 50: r.SetRotationText(v.Value()); break;
    case 51: r.SetObliqueText(v.Value()); break;
    case 72: r.SetHorzJustText(v.Value()); break;
    case 73: r.SetVertJustText(v.Value()); break;
    default:
        if (!KeepStartEnd(r, code, v))
            KeepCommon(r, code, v);
    }
}

void KeepInsert(DxfInsert& r, int code, const DxfIn& v)
{
    switch (code) {
    case 2: r.SetBlockName(v.Value()); break;
    case 41: r.SetXScaleText(v.Value()); break;
    case 42: r.SetYScaleText(v.Value()); break;
    case 43: r.SetZScaleText(v.Value()); break;
    case 50: r.SetRotationText(v.Value()); break;
    case 66: r.SetFollowText(v.Value()); break;
    default:
        if (!KeepPoint(r, code, v))
            KeepCommon(r, code, v);
    }
}

// An $ACADVER of AC1021 or later: the file's texts are UTF-8.
bool IsUtf8Version(const std::wstring& v)
{
    // The size test rejects short values before the number is taken from the third character on.
    // AC1015 gives 1015 and false; AC1021 and AC1032 give true.
    return v.size() >= 6 && v.compare(0, 2, L"AC") == 0 && DxfIntOf(std::wstring_view(v).substr(2)) >= 1021;
}

// The header value of a variable's pair.
void KeepHeaderValue(DxfHeader& h, const std::wstring& name, int code, const DxfIn& v)
{
    if (name == L"$EXTMIN" || name == L"$EXTMAX") {
        P3& p = name == L"$EXTMIN" ? h.m_extMin : h.m_extMax;
        if (code == 10)
            p.x = v.Real();
        else if (code == 20)
            p.y = v.Real();
        else if (code == 30)
            p.z = v.Real();
    } else if (name == L"$LIMMIN" || name == L"$LIMMAX") {
        P2& p = name == L"$LIMMIN" ? h.m_limMin : h.m_limMax;
        if (code == 10)
            p.x = v.Real();
        else if (code == 20)
            p.y = v.Real();
    }
}

} // namespace

DxfIn::DxfIn() = default;

// A failed Read returns with the file still open, so it is closed here. After a complete read the
// call finds m_opened false and does nothing.
DxfIn::~DxfIn()
{
    Close();
}

// ---- Lines and pairs ----

int DxfIn::Open(const wchar_t* path)
{
    // A null path or a file that cannot be opened only leaves m_opened false: Refill then gives
    // nothing and Read fails on its first pair. Binary mode leaves the line ends to NextLine.
    // Position, counters and flags are not reset here, so each file takes a fresh reader.
    m_opened = path && m_file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary);
    m_buf.resize(BufferSize());
    return 1;
}

size_t DxfIn::BufferSize() const
{
    // The file's size, so that a small file clears no megabyte; a file that
    // grows while read takes more parts.
    constexpr size_t kMinBuffer = 4096;
    ULONGLONG size = kBufferSize;
    try {
        if (m_opened)
            size = m_file.GetLength();
    } catch (const CFileException&) {
    }
    // A 300-byte file gets 4096 bytes, one of 200000 bytes gets exactly that, and a larger one
    // than the limit gets 1048576. Without a known length the upper limit is used.
    return size_t(std::clamp<ULONGLONG>(size, kMinBuffer, kBufferSize));
}

void DxfIn::Close()
{
    // Abort closes without throwing, which matters because the destructor comes through here.
    if (m_opened)
        m_file.Abort();
    m_opened = false;
}

// Overwrites the buffer from its start, so it is called only when all bytes in it are used up.
// Views into the old content are invalid afterwards.
bool DxfIn::Refill()
{
    if (!m_opened || m_atEnd)
        return false;
    UINT got = 0;
    try {
        got = m_file.Read(m_buf.data(), UINT(m_buf.size()));
    } catch (const CFileException&) {
        got = 0;
    }
    m_pos = 0;
    m_size = got;
    // Only a read of zero bytes marks the end, and a failed read counts as one; a short read does
    // not. Once the mark is set, no further read is tried.
    m_atEnd = got == 0;
    return got > 0;
}

// Gives the next line without its line end, as a view into the buffer or m_joined that holds only
// until the next call. For the bytes "0\r\nSECTION\r\n" the first call finds the line feed at
// index 2, moves m_pos to 3 and gives "0".
bool DxfIn::NextLine(std::string_view& line)
{
    // Most lines lie whole in the buffer.
    const char* start = m_buf.data() + m_pos;
    const char* lf = m_tooLong || m_pos == m_size ? nullptr
                                                  : static_cast<const char*>(std::memchr(start, '\n', m_size - m_pos));
    if (!lf)
        return NextJoinedLine(line);
    m_pos += size_t(lf - start) + 1;
    line = std::string_view(start, size_t(lf - start));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    m_tooLong = line.size() > kMaxLine;
    return !m_tooLong;
}

// Takes what the fast path cannot: a used-up buffer, a line split over two reads and the last
// line. Pieces are gathered in m_joined until a line feed turns up. After an overlong line, each
// later call ends here and fails.
bool DxfIn::NextJoinedLine(std::string_view& line)
{
    m_joined.clear();
    // Tells an end of file after some bytes, which still yields a last line, from one with nothing
    // left, which fails.
    bool any = false;
    for (;;) {
        if (m_tooLong)
            return false;
        if (m_pos == m_size && !Refill()) {
            // The last line may end without a line feed.
            line = m_joined;
            return any;
        }
        any = true;
        const char* start = m_buf.data() + m_pos;
        const char* lf = static_cast<const char*>(std::memchr(start, '\n', m_size - m_pos));
        const size_t n = lf ? size_t(lf - start) : m_size - m_pos;
        m_pos += lf ? n + 1 : n;
        if (lf && m_joined.empty())
            line = std::string_view(start, n);
        else {
            m_joined.append(start, n);
            line = m_joined;
        }
        // The joined line is tested, not the piece, because a read may end between carriage return
        // and line feed. The last piece is then empty and the carriage return sits at the end of
        // m_joined.
        if (lf && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Tested after each piece, so a file without line feeds stops at the piece that passes the
        // limit instead of being gathered whole.
        m_tooLong = line.size() > kMaxLine;
        if (lf || m_tooLong)
            return !m_tooLong;
    }
}

// Decodes on the first request and keeps the result until the next pair. The reference is to
// m_value, which Value overwrites for a later pair, so a caller that reads on has to copy the
// text.
const std::wstring& DxfIn::Value() const
{
    if (m_decoded)
        return m_value;
    m_decoded = true;
    if (High()) {
        m_value = CodePageToWide(m_pairUtf8 ? CP_UTF8 : CP_ACP, m_bytes);
        return m_value;
    }
    m_value.resize(m_bytes.size());
    std::copy(m_bytes.begin(), m_bytes.end(), m_value.begin());
    return m_value;
}

bool DxfIn::ReadPair()
{
    std::string_view line;
    // An empty code line ends the read just like the end of the file. Both ways of returning false
    // set m_endFlag, and the section and table loops depend on that.
    if (!NextLine(line) || line.empty()) {
        m_endFlag = 1;
        return false;
    }
    // The code is ASCII in every code page, so it is read from the bytes.
    m_code = DxfIntOf(line);
    // The code is parsed before this call because the call may refill the buffer its view points
    // into. A file that ends right after a code line still gives a pair, with an empty value.
    if (!NextLine(line)) {
        if (m_tooLong) {
            m_endFlag = 1;
            return false;
        }
        line = {};
    }
    // Decoded only when asked for: numbers are read from the bytes, and
    // bytes below 0x80 stand for themselves in either code page.
    m_bytes = line;
    m_high = -1;
    // Kept for each pair, so that a change of m_utf8 applies from the next pair on and not to the
    // one at hand.
    m_pairUtf8 = m_utf8;
    m_decoded = false;
    ++m_pairs;
    return true;
}

bool DxfIn::High() const
{
    // A negative m_high means not yet looked at, so the bytes are scanned at most once per pair.
    // The cast is needed where char is signed: 0x83 would be negative there and fail the
    // comparison.
    if (m_high < 0)
        m_high = std::any_of(m_bytes.begin(), m_bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return m_high != 0;
}

// The code is compared first, so a pair with another code costs no text comparison. An ASCII value
// is then matched byte by byte without being decoded; case and blanks count.
bool DxfIn::IsKeyword(int code, std::wstring_view keyword) const
{
    if (m_code != code)
        return false;
    if (High())
        return Value() == keyword;
    return m_bytes.size() == keyword.size() && std::equal(m_bytes.begin(), m_bytes.end(), keyword.begin());
}

// ---- The file and its sections ----

int DxfIn::Read(const wchar_t* path, Dxf& document)
{
    // Everything is gathered here and moved out only at EOF, so a failed read returns 0 and leaves
    // document as it was.
    Dxf local;
    Open(path);
    if (!ReadPair())
        return Failed();
    // A section reader stops on its ENDSEC without passing it, and the ReadPair at the bottom
    // moves on. A section of another name has no reader: its pairs go by one at a time through
    // that same ReadPair until the next SECTION or EOF.
    for (;;) {
        if (IsKeyword(0, L"EOF")) {
            Close();
            document = std::move(local);
            return 1;
        }
        if (IsKeyword(0, L"SECTION")) {
            m_section = true;
            if (!ReadPair())
                return Failed();
            if (!IsKeyword(0, L"ENDSEC")) {
                // The current pair is now the section's name. After a reader has finished it is
                // the ENDSEC with code 0, so the name tests that follow no longer match.
                if (IsKeyword(2, L"HEADER")) {
                    DxfHeader header;
                    ReadHeader(header);
                    local.SetHeader(header);
                }
                if (IsKeyword(2, L"TABLES"))
                    ReadTables(local);
                if (IsKeyword(2, L"BLOCKS"))
                    ReadBlocks(local);
                if (IsKeyword(2, L"ENTITIES"))
                    ReadEntities(local);
                // The readers' results are not looked at, because a section cut short shows in the
                // end flag.
                if (m_endFlag)
                    return Failed();
            }
        }
        if (!ReadPair())
            return Failed();
    }
}

int DxfIn::Failed() const
{
    if (!m_section)
        ReportReadFailure(L"DXF", L"DXF ではありません（SECTION がありません）");
    else if (m_tooLong)
        ReportReadFailure(L"DXF", L"行が長すぎます", LineAt(2 * m_pairs + 1));
    else
        ReportReadFailure(L"DXF", L"EOF の前でファイルが終わっています", LineAt(2 * m_pairs));
    return 0;
}

bool DxfIn::ReadHeader(DxfHeader& header)
{
    if (IsKeyword(2, L"HEADER") && !ReadPair())
        return false;
    DxfHeader local;
    // After $EXTMIN the pairs 10, 20 and 30 go to m_extMin. The inner loop then stops on the 9 of
    // the next variable, which this loop takes as a new name without reading another pair.
    for (;;) {
        if (IsKeyword(0, L"ENDSEC")) {
            header = local;
            return true;
        }
        if (m_code != 9) {
            if (!ReadPair())
                return false;
            continue;
        }
        // A copy, because the Value calls for the following pairs replace the text behind the
        // reference.
        const std::wstring name = Value();
        if (!ReadPair())
            return false;
        // The variable's values run to the next name or record, however
        // many there are, so no name or ENDSEC is ever taken for a value.
        while (m_code != 9 && m_code != 0) {
            // Later texts are decoded by this flag, so the version has to be read before the
            // sections whose non-ASCII text depends on it.
            if (name == L"$ACADVER" && m_code == 1)
                m_utf8 = IsUtf8Version(Value());
            KeepHeaderValue(local, name, m_code, *this);
            if (!ReadPair())
                return false;
        }
    }
}

bool DxfIn::ReadTables(Dxf& document)
{
    if (!ReadPair())
        return false;
    DxfTables tables;
    while (!m_endFlag) {
        if (IsKeyword(0, L"ENDSEC")) {
            document.m_tables = std::move(tables);
            return true;
        }
        if (IsKeyword(0, L"TABLE")) {
            DxfTable table;
            ReadTable(table);
            tables.AddTable(table);
        } else {
            SkipPair();
        }
    }
    return false;
}

bool DxfIn::ReadBlocks(Dxf& document)
{
    if (!ReadPair())
        return false;
    DxfBlocks blocks;
    while (!m_endFlag) {
        if (IsKeyword(0, L"ENDSEC")) {
            document.m_blocks = std::move(blocks);
            return true;
        }
        if (IsKeyword(0, L"BLOCK")) {
            DxfBlock block;
            ReadBlock(block);
            blocks.m_blocks.push_back(std::move(block));
        } else {
            SkipPair();
        }
    }
    return false;
}

bool DxfIn::ReadEntities(Dxf& document)
{
    if (!ReadPair())
        return false;
    DxfEntities entities;
    while (!m_endFlag) {
        if (IsKeyword(0, L"ENDSEC")) {
            document.m_entities = std::move(entities);
            return true;
        }
        if (ReadEntityInto(entities))
            continue;
        // ATTRIB and SEQEND close an INSERT, whose count is reported already.
        if (m_code == 0 && !IsKeyword(0, L"ATTRIB") && !IsKeyword(0, L"SEQEND"))
            entities.CountSkipped(Value());
        // The fields of a skipped record have codes other than 0 and pass here uncounted, so an
        // unknown record of 40 pairs counts once.
        SkipPair();
    }
    return false;
}

bool DxfIn::ReadEntityInto(DxfEntities& entities)
{
    // False means that nothing was read and the caller has to move on itself. After true, the 0
    // pair of the next record is current unless the end flag is set. ReadBlock uses this as well,
    // with the block as the target.
    if (m_code != 0)
        return false;
    // Each record is read in place at the end of its list. The outcome
    // does not matter here: a failure sets the end flag, which the
    // section's loop sees, and the list it leaves a part-read record in
    // is then dropped with the section (or block).
    const auto read = [this](std::wstring_view keyword, auto& list, auto keep) {
        ReadFields(keyword, list.emplace_back(), keep);
        return true;
    };
    const auto is = [this](std::wstring_view keyword) { return IsKeyword(0, keyword); };
    if (is(L"LINE"))
        return read(L"LINE", entities.m_lines, KeepLine);
    if (is(L"3DFACE"))
        return read(L"3DFACE", entities.m_3dfaces, Keep3dface);
    if (is(L"POINT"))
        return read(L"POINT", entities.m_points, KeepPointCodes);
    if (is(L"CIRCLE"))
        return read(L"CIRCLE", entities.m_circles, KeepCircle);
    if (is(L"ARC"))
        return read(L"ARC", entities.m_arcs, KeepArc);
    if (is(L"SOLID"))
        return read(L"SOLID", entities.m_solids, KeepSolid);
    if (is(L"TEXT"))
        return read(L"TEXT", entities.m_texts, KeepText);
    // A polyline also takes in the VERTEX records up to its SEQEND, while ReadFields would stop at
    // the first of them.
    if (is(L"POLYLINE")) {
        ReadPolyline(entities.m_polylines.emplace_back());
        return true;
    }
    if (is(L"INSERT"))
        return read(L"INSERT", entities.m_inserts, KeepInsert);
    return false;
}

// ---- Records ----

template <typename Rec, typename Keep> bool DxfIn::ReadFields(std::wstring_view keyword, Rec& record, Keep keep)
{
    // A record can be entered on its own 0 pair or already on its first field.
    if (IsKeyword(0, keyword) && !ReadPair())
        return false;
    // The next 0 pair begins another record and stays current for the caller. Each pair is kept as
    // it comes, so for a plain field given twice the last value stands. On failure the record is
    // left partly filled.
    while (m_code != 0) {
        keep(record, m_code, *this);
        if (!ReadPair())
            return false;
    }
    return true;
}

template <typename Rec, typename Keep> bool DxfIn::ReadRecord(std::wstring_view keyword, Rec& target, Keep keep)
{
    // Unlike with ReadFields alone, target changes only when the whole record was read.
    Rec local;
    if (!ReadFields(keyword, local, keep))
        return false;
    target = std::move(local);
    return true;
}

bool DxfIn::ReadTable(DxfTable& table)
{
    if (IsKeyword(0, L"TABLE") && !ReadPair())
        return false;
    DxfTable local;
    while (m_code != 0) {
        KeepEntry(local, m_code, *this);
        if (!ReadPair())
            return false;
    }
    while (!m_endFlag) {
        if (IsKeyword(0, L"ENDTAB")) {
            // The pair after ENDTAB is the caller's; its failure shows in the end flag.
            ReadPair();
            table = std::move(local);
            return true;
        }
        if (m_code != 0) {
            SkipPair();
            continue;
        }
        // This refers to m_value, which reading an entry may overwrite, so v must not be used once
        // a branch has begun to read.
        const std::wstring& v = Value();
        if (v == L"APPID") {
            DxfAppid e;
            ReadAppid(e);
            local.AddAppid(e);
        } else if (v == L"DIMSTYLE") {
            DxfDimstyle e;
            ReadDimstyle(e);
            local.AddDimstyle(e);
        } else if (v == L"LTYPE") {
            DxfLtype e;
            ReadLtype(e);
            local.AddLtype(e);
        } else if (v == L"LAYER") {
            DxfLayer e;
            ReadLayer(e);
            local.AddLayer(e);
        } else if (v == L"STYLE") {
            DxfStyle e;
            ReadStyle(e);
            local.AddStyle(e);
        } else if (v == L"UCS") {
            DxfUcs e;
            ReadUcs(e);
            local.AddUcs(e);
        } else if (v == L"VIEW") {
            DxfView e;
            ReadView(e);
            local.AddView(e);
        } else if (v == L"VPORT") {
            DxfVport e;
            ReadVport(e);
            local.AddVport(e);
        } else {
            SkipPair();
        }
    }
    return false;
}

// These kinds keep only name and flags; KeepEntry ignores their other codes.
bool DxfIn::ReadAppid(DxfAppid& e) { return ReadRecord(L"APPID", e, KeepEntry); }
bool DxfIn::ReadDimstyle(DxfDimstyle& e) { return ReadRecord(L"DIMSTYLE", e, KeepEntry); }
bool DxfIn::ReadLtype(DxfLtype& e) { return ReadRecord(L"LTYPE", e, KeepEntry); }
bool DxfIn::ReadStyle(DxfStyle& e) { return ReadRecord(L"STYLE", e, KeepEntry); }
bool DxfIn::ReadUcs(DxfUcs& e) { return ReadRecord(L"UCS", e, KeepEntry); }
bool DxfIn::ReadView(DxfView& e) { return ReadRecord(L"VIEW", e, KeepEntry); }

bool DxfIn::ReadLayer(DxfLayer& e)
{
    return ReadRecord(L"LAYER", e, [](DxfLayer& r, int code, const DxfIn& v) {
        if (code == 6)
            r.SetLinetype(v.Value());
        else if (code == 62)
            r.m_color = v.Int();
        else
            KeepEntry(r, code, v);
    });
}

bool DxfIn::ReadVport(DxfVport& e)
{
    return ReadRecord(L"VPORT", e, [](DxfVport& r, int code, const DxfIn& v) {
        switch (code) {
        case 16: r.SetViewDirX(v.Value()); break;
        case 26: r.SetViewDirY(v.Value()); break;
        case 36: r.SetViewDirZ(v.Value()); break;
        case 17: r.SetTargetX(v.Value()); break;
        case 27: r.SetTargetY(v.Value()); break;
        case 37: r.SetTargetZ(v.Value()); break;
        default: KeepEntry(r, code, v);
        }
    });
}

bool DxfIn::ReadBlock(DxfBlock& block)
{
    DxfBlock local;
    // The header has to be read before the entities: ReadRecord fills a fresh DxfBlock and moves
    // it over local, which would replace lists already gathered there.
    const bool header = ReadRecord(L"BLOCK", local, [](DxfBlock& r, int code, const DxfIn& v) {
        if (code == 2)
            r.SetName(v.Value());
        else if (code == 3)
            r.SetAltName(v.Value());
        else if (code == 70)
            r.SetFlagsText(v.Value());
        else if (!KeepPoint(r, code, v))
            KeepCommon(r, code, v);
    });
    if (!header)
        return false;
    while (!m_endFlag) {
        if (IsKeyword(0, L"ENDBLK")) {
            DxfEndblk end;
            ReadEndblk(end);
            local.SetEnd(end);
            // Called last, when all the block's entities are in their lists.
            local.CalcExtent();
            block = std::move(local);
            return true;
        }
        if (!ReadEntityInto(local))
            SkipPair();
    }
    return false;
}

bool DxfIn::ReadEndblk(DxfEndblk& end)
{
    return ReadRecord(L"ENDBLK", end, KeepCommon);
}

// The single-record readers share their Keep functions with ReadEntityInto, but go through
// ReadRecord, so e is left alone on failure.
bool DxfIn::ReadLine(DxfLine& e) { return ReadRecord(L"LINE", e, KeepLine); }
bool DxfIn::ReadPoint(DxfPoint& e) { return ReadRecord(L"POINT", e, KeepPointCodes); }
bool DxfIn::ReadCircle(DxfCircle& e) { return ReadRecord(L"CIRCLE", e, KeepCircle); }
bool DxfIn::ReadArc(DxfArc& e) { return ReadRecord(L"ARC", e, KeepArc); }
bool DxfIn::ReadSolid(DxfSolid& e) { return ReadRecord(L"SOLID", e, KeepSolid); }
bool DxfIn::Read3dface(Dxf3dface& e) { return ReadRecord(L"3DFACE", e, Keep3dface); }
bool DxfIn::ReadText(DxfText& e) { return ReadRecord(L"TEXT", e, KeepText); }

bool DxfIn::ReadVertex(DxfVertex& e)
{
    return ReadRecord(L"VERTEX", e, [](DxfVertex& r, int code, const DxfIn& v) {
        switch (code) {
        case 70: r.m_flags = v.Int(); break;
        case 71: r.m_index[0] = v.Int(); break;
        case 72: r.m_index[1] = v.Int(); break;
        case 73: r.m_index[2] = v.Int(); break;
        case 74: r.m_index[3] = v.Int(); break;
        default:
            if (!KeepPoint(r, code, v))
                KeepCommon(r, code, v);
        }
    });
}

bool DxfIn::ReadSeqend(DxfSeqend& e)
{
    return ReadRecord(L"SEQEND", e, KeepCommon);
}

bool DxfIn::ReadInsert(DxfInsert& e) { return ReadRecord(L"INSERT", e, KeepInsert); }

bool DxfIn::ReadPolyline(DxfPolyline& e)
{
    if (IsKeyword(0, L"POLYLINE") && !ReadPair())
        return false;
    DxfPolyline local;
    while (m_code != 0) {
        switch (m_code) {
        case 10: local.m_elev.x = Real(); break;
        case 20: local.m_elev.y = Real(); break;
        case 30: local.m_elev.z = Real(); break;
        case 66: local.m_follow = Int(); break;
        case 70: local.m_flags = Int(); break;
        case 71: local.m_mCount = Int(); break;
        case 72: local.m_nCount = Int(); break;
        default: KeepCommon(local, m_code, *this);
        }
        if (!ReadPair())
            return false;
    }
    // ReadVertex stops on the next 0 pair, so a VERTEX needs no further step here. If the file
    // ends before SEQEND, e stays unchanged and the end flag stops the caller's loop too.
    while (!m_endFlag) {
        if (IsKeyword(0, L"SEQEND")) {
            DxfSeqend end;
            ReadSeqend(end);
            local.SetSeqend(end);
            e = std::move(local);
            return true;
        }
        if (IsKeyword(0, L"VERTEX")) {
            DxfVertex vertex;
            ReadVertex(vertex);
            local.AddVertex(vertex);
        } else {
            SkipPair();
        }
    }
    return false;
}
