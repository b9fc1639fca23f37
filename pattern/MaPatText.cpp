// The TVK writer: a pattern as the lines of its text file.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parts/BuildStamp.h"
#include "pattern/DisplayPieces.h"
#include "pattern/MaPat.h"
#include "pattern/MaVertLinker.h"
#include "pattern/TvkText.h"
#include "platform/CodePage.h"
#include "platform/UtfBytes.h"
#include "system/Dbg.h"
#include "system/EnvKAVO.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/SysInfo.h"
#include "system/TextEncoding.h"
#include "system/TimeText.h"

namespace {

std::mutex g_saveVersionLock;
std::atomic<int> g_saveVersion{0};

struct SaveOrigin {
    std::mutex lock;
    std::wstring buildStamp;
    std::wstring programPath;
};

SaveOrigin& Origin()
{
    static SaveOrigin origin;
    return origin;
}

const wchar_t* const kCrLf = L"\r\n";

CString Trimmed(const CString& text)
{
    CString s(text);
    s.TrimRight();
    return s;
}

} // namespace

// Where the writer's items go: the lines of ExportText, or the one text a
// save writes, which is those lines joined as JoinArrayCS joins them (CR LF
// after each item unless the text already ends with it). The save's text is
// encoded to code page 932 in chunks as it grows, each chunk ending at an
// item's LF, where the decoder starts afresh: so the text is lossless in
// 932 exactly when every chunk is, and its bytes are the chunks' bytes. At
// the first chunk that is not, the text goes on as wide text.
// The third target is that text as a save's bytes read back (TvkReadBack).
class TvkOut {
public:
    explicit TvkOut(CStringArray& lines) : m_lines(&lines) {}
    explicit TvkOut(TvkSaveText& text) : m_save(&text) {}
    explicit TvkOut(TvkReadBack& back) : m_back(&back) {}

    void Line(const wchar_t* line) { Line(std::wstring_view(line)); }
    void Line(const CString& line) { Line(std::wstring_view(line.Std())); }
    // A line and its CR LF.
    void Line(std::wstring_view line)
    {
        if (!m_lines) {
            Append(line);
            Append(kCrLf);
            ItemDone();
            return;
        }
        CString item;
        item.Std().reserve(line.size() + 2);
        item.Std().append(line).append(kCrLf);
        m_lines->Add(std::move(item));
    }
    // A block of lines as it stands.
    void Block(const CString& block)
    {
        if (m_lines) {
            m_lines->Add(block);
            return;
        }
        Append(block.Std());
        if (m_end[0] != L'\r' || m_end[1] != L'\n')
            Append(kCrLf);
        ItemDone();
    }
    // The save's last chunk encoded.
    void Finish()
    {
        if (m_save)
            Flush();
        if (m_back) {
            FlushBack();
            m_back->Finish();
        }
    }

private:
    static constexpr size_t kChunk = 1 << 16;

    void Append(std::wstring_view s)
    {
        (m_save && !m_save->inCp932 ? m_save->wide : m_chunk).append(s);
        if (s.size() >= 2) {
            m_end[0] = s[s.size() - 2];
            m_end[1] = s.back();
        } else if (s.size() == 1) {
            m_end[0] = m_end[1];
            m_end[1] = s[0];
        }
    }
    void ItemDone()
    {
        if (m_chunk.size() < kChunk)
            return;
        if (m_save)
            Flush();
        else
            FlushBack();
    }
    void Flush()
    {
        if (!m_save->inCp932 || m_chunk.empty())
            return;
        std::string bytes;
        if (EncodeCp932Lossless(m_chunk, bytes)) {
            m_save->cp932.push_back(std::move(bytes));
        } else {
            std::string all;
            for (const std::string& piece : m_save->cp932)
                all += piece;
            // What was encoded decodes back to its text exactly.
            m_save->wide = CodePageToWide(CP_SJIS, all) + m_chunk;
            m_save->cp932 = {};
            m_save->inCp932 = false;
        }
        m_chunk.clear();
    }
    void FlushBack()
    {
        m_back->Add(m_chunk);
        m_chunk.clear();
    }

    CStringArray* m_lines = nullptr;
    TvkSaveText* m_save = nullptr;
    TvkReadBack* m_back = nullptr;
    std::wstring m_chunk;
    // The last two characters of the save's text so far.
    wchar_t m_end[2] = {0, 0};
};

namespace {

// The final bytes a read-back gathers before it hands them on.
constexpr size_t kDrainFrom = size_t(1) << 16;

} // namespace

void TvkReadBack::Add(std::wstring_view chunk)
{
    if (chunk.empty())
        return;
    if (m_guessing) {
        std::string bytes;
        if (!EncodeCp932Lossless(std::wstring(chunk), bytes)) {
            // Saved as UTF-16 with its mark: read back as it stands.
            StopGuessing();
        } else {
            m_guess.Feed(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
            m_cp932 += bytes;
            // Shift-JIS once certain: the 932 bytes decode to the text.
            if (m_guess.Decided())
                StopGuessing();
        }
    }
    if (m_ended)
        return;
    const size_t nul = chunk.find(L'\0');
    if (nul != std::wstring_view::npos) {
        chunk = chunk.substr(0, nul);
        m_ended = true;
    }
    AppendUtf16(m_utf16, chunk, ByteOrder::LittleEndian);
    // Bytes made while guessing may still be decoded again.
    if (!m_guessing)
        Drain(kDrainFrom);
}

void TvkReadBack::Finish()
{
    if (m_guessing) {
        // Lossless in 932 and never certainly Shift-JIS: the reader's guess
        // decides how the bytes read back.
        m_utf16.resize(m_start);
        AppendUtf16(m_utf16, DecodeText(ByteVec(m_cp932.begin(), m_cp932.end())), ByteOrder::LittleEndian);
        StopGuessing();
    }
    Drain(0);
}

void TvkReadBack::Drain(size_t atLeast)
{
    if (m_drain && !m_utf16.empty() && m_utf16.size() >= atLeast)
        m_drain(m_utf16);
}

void TvkReadBack::StopGuessing()
{
    m_guessing = false;
    m_cp932.clear();
    m_cp932.shrink_to_fit();
}

namespace {

// The 6-decimal form of the size line.
std::wstring SizeNumber(double value)
{
    return DoubleToWStr(value);
}

const wchar_t* UnitName(WORD unit)
{
    static const wchar_t* const kNames[] = {L"Ｍ", L"尺", L"mm", L"cm", L"寸", L"分"};
    if (unit <= 5)
        return kNames[unit];
    return unit == 0x7FFF ? L"未" : L"？";
}

struct Section {
    const wchar_t* header;
    const wchar_t* titles;
};

// The seven sections in the order of the 2005 and 2010 layouts.
enum SectionKind { kComps, kVars, kFaces, kSizPs, kMejis, kVerts, kEdges };

const Section kSections[] = {
    {L";CompNo Name Color Style Type ParaC1 ParaS1", L"CompNo,Name,Color,-----,Type,ParaC1,------"},
    {L";変数No 寸法線($@:入力寸法) 実寸 方向(1:X 2:Y 3:Z) 式", L"変数番号,変数名,値,方向,式,説明"},
    {L";面No ARC+No 目地フラグ(1:MA1 2:MA2 3:MB1 4:MB2) 頂点番号", L"面の番号,ARC+No,目地,頂点番号,構成番号"},
    {L";(寸法線の位置)変数No 寸法線 実寸 方向 始点:X Y Z 終点:X Y Z",
     L"寸法番号,寸法名,値,始点X,始点Y,始点Z,終点X,終点Y,終点Z"},
    {L";(目地)目地No 目地寸法($M[AB][12]) 実寸 方向(1:X 2:Y 3:Z) 面番号", L"目地番号,目地名,値,方向,面番号"},
    {L";頂点番号 X Y Z", L"頂点番号,X,Y,Z,構成番号.先鋭"},
    {L";辺No 始点 終点 表示フラグ(0:常に表示 1:ワイヤ 2:隠線 3:非表示)", L"稜線番号,始点,終点,表示,左面,右面,構成番号.先鋭"},
};

class TvkWriter {
public:
    TvkWriter(const MaPat& pat, TvkOut& out, int version) : m_pat(pat), m_out(out), m_version(version) {}

    void SaveInfo();
    void HistoryBlock();
    void HeaderValues(const Box3& box);
    void Sections(Message& progress);
    void Comment();

private:
    void Pair(const wchar_t* header, const CString& value)
    {
        m_out.Line(header);
        m_out.Line(value);
    }
    void SectionLines(SectionKind kind, Message& progress);
    CString LineFor2005(SectionKind kind, int i) const;

    const MaPat& m_pat;
    TvkOut& m_out;
    int m_version;
};

void TvkWriter::SaveInfo()
{
    std::wstring stamp;
    {
        SaveOrigin& o = Origin();
        std::lock_guard<std::mutex> guard(o.lock);
        stamp = o.buildStamp.empty() ? std::wstring(BuildStampText()) : o.buildStamp;
    }
    const std::wstring program = TvkProgramPath().Std();
    const std::wstring stampFormat = L"%a %b %d %H:%M:%S %Y";
    const std::wstring day = NowToText(L"%Y/%m/%d");
    m_out.Line(L";Save Info");
    m_out.Line(CString(L"Exporter : 2021.01.21 \t" + BuildDateText(stamp, L"%Y/%m/%d %H:%M:%S", stampFormat) +
                       L"\tMaPat.cpp"));
    m_out.Line(CString(L"EXE      : " + BuildDateText(stamp, L"%Y/%m/%d", stampFormat) + L" \t\"" + program + L"\""));
    m_out.Line(CString(L"Save Name: " + day + L" \t\"" + m_pat.GetPath().Std() + L"\""));
    m_out.Line(CString(L"Save Time: " + day + L" \t" + NowToText(L"%H:%M:%S")));
    m_out.Line(CString(L"Version  : " + std::to_wstring(m_pat.GetVersion())));
    m_out.Line(CString(L"User     : ") + GetComputerNameCS() + L" " + GetUserNameCS());
}

void TvkWriter::HistoryBlock()
{
    m_out.Line(L";History");
    m_out.Line(CString(NowToText(L"%Y/%m/%d %H:%M:%S") + L"\t" + std::to_wstring(m_version) + L"\t" +
                       m_pat.GetPath().Std()));
    m_out.Block(m_pat.GetHistory());
}

void TvkWriter::HeaderValues(const Box3& box)
{
    const bool layout1997 = m_version < 20051020;
    const WORD unit = m_pat.GetUnit();
    if (!layout1997)
        Pair(L";バージョン", CString(std::to_wstring(m_version)));
    Pair(L";形状コード", m_pat.GetShapeCode());
    Pair(L";単位(0:m 1:尺 2:mm 3:cm 4:寸 5:分)", CString(std::to_wstring(unsigned(unit))));
    Pair(L";部品名", m_pat.GetPartName());
    if (!layout1997) {
        const P3 size = box.max - box.min;
        Pair(L";部品の大きさ", CString(SizeNumber(size.x) + L" x " + SizeNumber(size.y) + L" x " + SizeNumber(size.z) +
                                    L" " + UnitName(unit)));
    }
    Pair(L";切数式", m_pat.GetCutFormula());
    Pair(L";体積式", m_pat.GetVolumeFormula());
    // The count is written as the run time writes a 16-bit value by "%u".
    Pair(L";頂点数(基準頂点)", CString(std::to_wstring(unsigned(int(m_pat.GetRefVertexCount())))));
}

void TvkWriter::SectionLines(SectionKind kind, Message& progress)
{
    const Section& s = kSections[kind];
    m_out.Line(m_version >= 20100000 ? CString(s.header) + L"\t\t|--|" + s.titles : CString(s.header));
    const MaPat& p = m_pat;
    int count = 0;
    CString (MaPat::*text)(int) const = nullptr;
    switch (kind) {
    case kComps: count = p.GetCompCount(); text = &MaPat::GetCompText; break;
    case kVars: count = p.GetVarCount(); text = &MaPat::GetVarText; break;
    case kFaces: count = p.GetFaceCount(); text = &MaPat::GetFaceText; break;
    case kSizPs: count = p.GetSizPCount(); text = &MaPat::GetSizPText; break;
    case kMejis: count = p.GetMejiCount(); text = &MaPat::GetMejiText; break;
    case kVerts: count = p.GetVertCount(); text = &MaPat::GetVertText; break;
    case kEdges: count = p.GetEdgeCount(); text = &MaPat::GetEdgeText; break;
    }
    const bool rebuild = (kind == kVars || kind == kFaces) && m_version >= 20051020;
    for (int i = 0; i < count; ++i) {
        m_out.Line(rebuild ? LineFor2005(kind, i) : (p.*text)(i));
        progress.Step();
    }
}

// A variable or face line in the 1997 layout (no description, no quoted
// vertex list) rebuilt for the version written, so that no component or
// description is lost under a newer header.
CString TvkWriter::LineFor2005(SectionKind kind, int i) const
{
    const int base = m_version >= 20070000 ? 20070000 : 20052000;
    if (kind == kVars) {
        const MaVarS* v = m_pat.GetVarS(i);
        if (!v || v->GetLineVersion() > 19970720)
            return m_pat.GetVarText(i);
        MaVarS copy(*v);
        copy.MakeTextFor(base);
        return Trimmed(copy.GetText());
    }
    const MaFace* f = m_pat.GetFace(i);
    if (!f || f->MadeQuoted() || f->GetText().Find(L'"') >= 0)
        return m_pat.GetFaceText(i);
    MaFace copy(*f);
    copy.MakeTextFor(base);
    return Trimmed(copy.GetText());
}

void TvkWriter::Sections(Message& progress)
{
    static const SectionKind kOrder2005[] = {kComps, kVars, kFaces, kSizPs, kMejis, kVerts, kEdges};
    static const SectionKind kOrder1997[] = {kFaces, kVars, kSizPs, kMejis, kVerts, kEdges, kComps};
    for (SectionKind kind : m_version < 20051020 ? kOrder1997 : kOrder2005)
        SectionLines(kind, progress);
}

void TvkWriter::Comment()
{
    const CString comment = m_pat.GetComment();
    if (comment.IsEmpty())
        return;
    // A comment must open with a header line that matches no section, or
    // the reader takes its lines for records of the last section.
    if (comment[0] != L';')
        m_out.Line(L";Comment");
    m_out.Block(comment);
}

bool HasNoExtent(const Box3& b)
{
    const P3 d = b.max - b.min;
    return d.x == 0 && d.y == 0 && d.z == 0;
}

} // namespace

int GetPatSaveVersion()
{
    if (const int v = g_saveVersion.load(std::memory_order_acquire))
        return v;
    std::lock_guard<std::mutex> guard(g_saveVersionLock);
    if (const int v = g_saveVersion.load(std::memory_order_relaxed))
        return v;
    const int setting = EnvKAVO_GetInt(L"MaPat", L"SaveVersion", 0);
    const bool known = setting == 19970920 || setting == 20051020 || setting == 20070000 || setting == 20100000;
    const int version = known ? setting : 20052000;
    g_saveVersion.store(version, std::memory_order_release);
    return version;
}

void ResetPatSaveVersion()
{
    std::lock_guard<std::mutex> guard(g_saveVersionLock);
    g_saveVersion.store(0, std::memory_order_release);
}

CString TvkProgramPath()
{
    SaveOrigin& o = Origin();
    std::lock_guard<std::mutex> guard(o.lock);
    return o.programPath.empty() ? GetModulePath(nullptr) : CString(o.programPath);
}

void SetTvkSaveOrigin(const wchar_t* buildStamp, const wchar_t* programPath)
{
    SaveOrigin& o = Origin();
    std::lock_guard<std::mutex> guard(o.lock);
    o.buildStamp = buildStamp ? buildStamp : L"";
    o.programPath = programPath ? programPath : L"";
}

int MaPat::ChooseSaveVersion() const
{
    int v = GetPatSaveVersion();
    if (const int forced = EnvKAVO_GetInt(L"MaPat", L"SaveVer2015", 0))
        v = forced;
    if (NeedsFormat2007()) {
        if (EnvKAVO_GetInt(L"MaPat", L"SaveVer2007", 0) <= 0)
            v = 20070000;
    } else if (const int formulas = MinFormulaVersion(); formulas > 20051600) {
        v = formulas;
    }
    return v;
}

namespace {

template <typename T> using RecordList = std::vector<std::unique_ptr<T>>;

template <typename T> bool AllPresent(const RecordList<T>& list)
{
    return std::all_of(list.begin(), list.end(), [](const auto& r) { return r != nullptr; });
}

// The box of the points added, grown as Parts::GetExtent grows it.
struct PointBox {
    Box3 box;
    bool any = false;
    bool nan = false;

    void Add(const P3& p)
    {
        nan = nan || std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
        box = any ? Box3::Union(box, {p, p}) : Box3{p, p};
        any = true;
    }
    bool Holds(const PointBox& inner) const
    {
        const P3 &lo = box.min, &hi = box.max, &a = inner.box.min, &b = inner.box.max;
        return !inner.any ||
               (any && lo.x <= a.x && lo.y <= a.y && lo.z <= a.z && b.x <= hi.x && b.y <= hi.y && b.z <= hi.z);
    }
    // An axis of zero extent at zero: which zero the box keeps depends on
    // the order of the points.
    bool HasZeroAxisAtZero() const
    {
        const P3 &lo = box.min, &hi = box.max;
        return (lo.x == 0 && hi.x == 0) || (lo.y == 0 && hi.y == 0) || (lo.z == 0 && hi.z == 0);
    }
};

// Where a vertex lies once relinked as MaPat::Relink links it (version 0:
// not linked).
class Relinked {
public:
    Relinked(int version, const MaVarSArray& vars) : m_version(version), m_linker(version, vars) {}
    P3 Position(const MaVert& v) const
    {
        if (m_version == 0)
            return v.GetPosition();
        MaVert copy;
        copy.CopyFrom(v);
        m_linker.Link(copy);
        return copy.GetPosition();
    }

private:
    int m_version;
    MaVertLinker m_linker;
};

// An edge that the line geometry shows. Without components: 'N', 'w' and
// 'l'. With them, as the component's part holds it: the base part (comp
// -1) takes only 'l' edges, a component every kind but 'a', 'e' and 'h'
// (other kinds become 'N'); other comp numbers belong to no part.
bool ShowsLine(const MaEdge& edge, int comps)
{
    if (comps == 0)
        return edge.IsDrawnLine();
    const int c = edge.GetComp();
    const char kind = edge.GetDispChar();
    if (c < -1 || c >= comps)
        return false;
    return c < 0 ? kind == 'l' : kind != 'a' && kind != 'e' && kind != 'h';
}

// The ends of the shown edges whose vertices exist, at the given positions.
template <typename Position>
void AddLineEnds(PointBox& box, const RecordList<MaEdge>& edges, const RecordList<MaVert>& verts, int comps,
                 const Position& position)
{
    const auto vertAt = [&verts](int i) { return i >= 0 && size_t(i) < verts.size() ? verts[size_t(i)].get() : nullptr; };
    for (const auto& edge : edges) {
        const MaVert* s = vertAt(edge->GetStart());
        const MaVert* e = vertAt(edge->GetEnd());
        if (s && e && ShowsLine(*edge, comps)) {
            box.Add(position(*s));
            box.Add(position(*e));
        }
    }
}

// The corners of the faces of the component parts.
void AddFaceCorners(PointBox& box, const RecordList<MaFace>& faces, const RecordList<MaVert>& verts, int comps)
{
    for (const auto& face : faces) {
        if (face->GetComp() < -1 || face->GetComp() >= comps)
            continue;
        for (int k = 0; k < face->GetVertexCount(); ++k) {
            const int v = face->GetVertex(k);
            if (v >= 0 && size_t(v) < verts.size())
                box.Add(verts[size_t(v)]->GetPosition());
        }
    }
}

} // namespace

// An unmeasured pattern is measured as a built copy of it would be (its own
// box stays). Under the default switches the copy's body geometry is the
// lines of the shown edges and the points of the reference vertices, the
// latter (and the lines without components) where the copy's relink puts
// them; with components the lines come from the component parts, built
// before that relink. Building those parts adds edges between face
// corners only (edge pairing, convex pieces), so when every face corner
// lies in the box of the shown lines and points, that box is the copy's.
// Any other case (and a copy that would fill missing records with
// defaults) is measured on the built copy.
Box3 MaPat::MeasuredBox() const
{
    if (!HasNoExtent(Box))
        return Box;
    const MakePartsSwitches& on = GetMakePartsSwitches();
    // Parts built before would be measured as they stand.
    const bool cached = m_parts->GetVertexCount() > 0 || m_partsA->GetSize() > 0 || m_parts1->GetVertexCount() > 0;
    const bool whole = AllPresent(Comps) && AllPresent(Faces) && AllPresent(Vars) && AllPresent(SizPs) &&
                       AllPresent(Verts) && AllPresent(Edges);
    if (!cached && whole && !on.meji && !on.size && !on.face) {
        int version = Version;
        if (version <= 19970920) {
            if (!SizPs.empty())
                version = 19970920;
            if (!Vars.empty())
                version = std::max(version, Vars[0]->GetLineVersion());
        }
        const Relinked relinked(version, Vars);
        const auto asRelinked = [&relinked](const MaVert& v) { return relinked.Position(v); };
        const auto asStored = [](const MaVert& v) { return v.GetPosition(); };
        const int comps = int(Comps.size());
        PointBox shown, corners;
        if (on.line && comps == 0)
            AddLineEnds(shown, Edges, Verts, comps, asRelinked);
        if (on.line && comps > 0) {
            AddLineEnds(shown, Edges, Verts, comps, asStored);
            AddFaceCorners(corners, Faces, Verts, comps);
        }
        if (on.vert)
            for (int i = 0; i < int(static_cast<uint16_t>(RefVertexCount)) && size_t(i) < Verts.size(); ++i)
                shown.Add(relinked.Position(*Verts[size_t(i)]));
        if (!shown.nan && !corners.nan && !shown.HasZeroAxisAtZero() && shown.Holds(corners))
            return shown.any ? shown.box : Box3();
    }
    MaPat copy(*this);
    copy.GetDisplayParts();
    return copy.GetBox();
}

namespace {

int WriteTvk(const MaPat& pat, const Box3& box, TvkOut& out)
{
    Message progress;
    progress.SetTextRange(L"部材データ書き込み中．．．",
                          pat.GetEdgeCount() + pat.GetVertCount() + pat.GetVarCount() + pat.GetFaceCount());
    TvkWriter writer(pat, out, pat.ChooseSaveVersion());
    writer.SaveInfo();
    writer.HistoryBlock();
    writer.HeaderValues(box);
    writer.Sections(progress);
    writer.Comment();
    return 1;
}

} // namespace

int MaPat::ExportText(CStringArray& lines)
{
    TvkOut out(lines);
    return WriteTvk(*this, MeasuredBox(), out);
}

int ExportTvkText(const MaPat& pat, const Box3& box, TvkSaveText& text)
{
    TvkOut out(text);
    const int result = WriteTvk(pat, box, out);
    out.Finish();
    return result;
}

int ExportTvkReadBack(const MaPat& pat, const Box3& box, std::string& utf16, const ReadBackDrain& drain)
{
    TvkReadBack back(utf16, drain);
    TvkOut out(back);
    const int result = WriteTvk(pat, box, out);
    out.Finish();
    return result;
}
