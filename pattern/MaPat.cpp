/*
 * Holds one pattern as lists of owned records plus caches derived from them, and covers its
 * copying, emptying, archive registration, format tests and edge classification. The Add methods
 * for records read a new record from the source's text, number it by its place in the list and
 * make its text again. They leave the geometry caches alone; ClearCaches empties those. Two
 * results are worked out on demand and kept: a face's normal, stored in the face, and the highest
 * automatic variable number, held in m_autoVars, which the methods that change Vars must update or
 * invalidate.
 */
#include "pattern/MaPat.h"

#include <algorithm>
#include <cmath>

#include "geometry/EdgeDisplay.h"
#include "platform/CrtNumbers.h"

namespace {

// A null source record becomes a default-made one, so positions in the list stay the same. The
// target is cleared first, so both arguments must not be the same list.
template <typename T> void CopyRecords(std::vector<std::unique_ptr<T>>& to, const std::vector<std::unique_ptr<T>>& from)
{
    to.clear();
    to.reserve(from.size());
    for (const auto& r : from) {
        auto copy = std::make_unique<T>();
        if (r)
            copy->CopyFrom(*r);
        to.push_back(std::move(copy));
    }
}

bool IsZero(const P3& p)
{
    return std::fabs(p.x) < 1e-7 && std::fabs(p.y) < 1e-7 && std::fabs(p.z) < 1e-7;
}

} // namespace

const CRuntimeClass* MaPat::RuntimeClass()
{
    // Both statics live for the whole process because the registry is handed the record's address;
    // registration runs once, on the first call.
    static const CRuntimeClass record{"MaPat", 0, [] { return static_cast<CObject*>(new MaPat); },
                                      [](CObject* object, CArchive& ar) { static_cast<MaPat*>(object)->Serialize(ar); },
                                      nullptr};
    static const CRuntimeClass* registered = RegisterRuntimeClass(&record);
    return registered;
}

const CRuntimeClass* MaPat::GetRuntimeClass() const
{
    return RuntimeClass();
}

CArchive& operator>>(CArchive& ar, MaPat*& pattern)
{
    pattern = static_cast<MaPat*>(ar.ReadObject(MaPat::RuntimeClass()));
    return ar;
}

namespace {
// Registered at start, so that archives find the class by name.
[[maybe_unused]] const CRuntimeClass* const g_maPatClass = MaPat::RuntimeClass();
} // namespace

MaPat::MaPat() = default;

MaPat::MaPat(const MaPat& other) : CObject()
{
    CopyContents(other);
}

MaPat::MaPat(MaPat&& other) : CObject()
{
    MoveContents(other);
}

MaPat& MaPat::operator=(MaPat&& other)
{
    if (&other == this)
        return *this;
    RemoveAll();
    MoveContents(other);
    return *this;
}

MaPat::~MaPat()
{
    RemoveAll();
}

void MaPat::CopyContents(const MaPat& o)
{
    ShapeCode = o.ShapeCode;
    Unit = o.Unit;
    PartName = o.PartName;
    CutFormula = o.CutFormula;
    VolumeFormula = o.VolumeFormula;
    RefVertexCount = o.RefVertexCount;
    CopyRecords(Comps, o.Comps);
    CopyRecords(Faces, o.Faces);
    CopyRecords(Vars, o.Vars);
    CopyRecords(SizPs, o.SizPs);
    CopyRecords(Mejis, o.Mejis);
    CopyRecords(Verts, o.Verts);
    CopyRecords(Edges, o.Edges);
    History = o.History;
    CommentText = o.CommentText;
    Version = o.Version;
    Box = o.Box;
    GeomUnit = o.GeomUnit;
    m_parts = o.m_parts;
    m_partsA = o.m_partsA;
    m_parts1 = o.m_parts1;
    // The number cache is reset rather than copied, so the next request scans the new Vars.
    // m_pgons is not carried over either; CopyFrom has already emptied it through RemoveAll.
    m_autoVars = {};
}

// CopyContents without the copies; other then emptied.
void MaPat::MoveContents(MaPat& o)
{
    ShapeCode = std::move(o.ShapeCode);
    Unit = o.Unit;
    PartName = std::move(o.PartName);
    CutFormula = std::move(o.CutFormula);
    VolumeFormula = std::move(o.VolumeFormula);
    RefVertexCount = o.RefVertexCount;
    Comps = std::move(o.Comps);
    Faces = std::move(o.Faces);
    Vars = std::move(o.Vars);
    SizPs = std::move(o.SizPs);
    Mejis = std::move(o.Mejis);
    Verts = std::move(o.Verts);
    Edges = std::move(o.Edges);
    History = std::move(o.History);
    CommentText = std::move(o.CommentText);
    Version = o.Version;
    Box = o.Box;
    GeomUnit = o.GeomUnit;
    m_parts.MoveFrom(o.m_parts);
    m_partsA.MoveFrom(o.m_partsA);
    m_parts1.MoveFrom(o.m_parts1);
    m_autoVars = {};
    // Has to come last: it brings the plain values that were only copied, and whatever the moves
    // left behind, to the same empty state as a cleared pattern, and empties the source's caches
    // too.
    o.RemoveAll();
}

MaPat& MaPat::CopyFrom(const MaPat& other)
{
    // Without this test RemoveAll would empty the source before it is copied.
    if (&other == this)
        return *this;
    RemoveAll();
    CopyContents(other);
    return *this;
}

void MaPat::ClearCaches()
{
    // The generation goes up on every call, even when no cache was filled, so a changed number
    // does not prove that there was anything to drop. Parts not made yet are left unmade.
    ++m_displayGeneration;
    if (m_parts.Made())
        m_parts->RemoveAll();
    m_pgons = PgonA();
    if (m_partsA.Made())
        m_partsA->RemoveAll();
    if (m_parts1.Made())
        *m_parts1 = Parts1();
}

int MaPat::RemoveAll()
{
    ShapeCode.Empty();
    PartName.Empty();
    CutFormula.Empty();
    VolumeFormula.Empty();
    Unit = 0x7FFF;
    RefVertexCount = 0;
    Comps.clear();
    Faces.clear();
    Vars.clear();
    SizPs.clear();
    Mejis.clear();
    Verts.clear();
    Edges.clear();
    History.Empty();
    CommentText.Empty();
    Version = 0;
    Box = Box3();
    GeomUnit = 0x7FFF;
    ClearCaches();
    m_autoVars = {};
    return 1;
}

// --- Format tests ----------------------------------------------------------------

int MaPat::MinFormulaVersion() const
{
    // Levels must stay in descending order: the first hit in a formula is then its highest, and
    // the inner loop can stop at the first level that would not raise the version. A formula with
    // "max" gives 20051601, a later one with "_pythg" raises it to 20051603, and "get_r_ch" after
    // that changes nothing. The early exit of the loop over Vars repeats the top level, so a new
    // top level has to be entered there as well.
    static const struct {
        int level;
        const wchar_t* names[2];
    } kLevels[] = {
        {20051604, {L"get_py_", L"get_lx_"}},
        {20051603, {L"_pythg", nullptr}},
        {20051602, {L"get_r_ch", nullptr}},
        {20051601, {L"min", L"max"}},
    };
    int version = 20051600;
    for (const auto& v : Vars) {
        if (version >= 20051604)
            break;
        if (!v)
            continue;
        // f refers into this local, which keeps the text alive during the search.
        const CString formula = v->GetFormula();
        const std::wstring& f = formula.Std();
        for (const auto& level : kLevels) {
            if (level.level <= version)
                break;
            const bool uses = std::any_of(std::begin(level.names), std::end(level.names),
                                          [&](const wchar_t* n) { return n && f.find(n) != std::wstring::npos; });
            if (uses) {
                version = level.level;
                break;
            }
        }
    }
    return version;
}

bool MaPat::HasSeveralComps() const { return Comps.size() > 1; }

bool MaPat::HasCompType1() const
{
    return std::any_of(Comps.begin(), Comps.end(), [](const auto& c) { return c && c->GetType() == 1; });
}

bool MaPat::HasLineEdges() const
{
    return std::any_of(Edges.begin(), Edges.end(), [](const auto& e) { return e && (e->IsL() || e->IsA()); });
}

bool MaPat::NeedsFormat2007() const
{
    return HasSeveralComps() || HasCompType1() || HasLineEdges();
}

// --- Geometry access -------------------------------------------------------------

bool MaPat::GetFacePoints(int i, P3A& points) const
{
    const MaFace* face = GetFace(i);
    if (!face)
        return false;
    const int n = face->GetVertexCount();
    points.SetSize(0);
    // Missing vertices are skipped, so the list can be shorter than the face's vertex count and
    // position k need not match corner k. When the face itself is missing, points keeps its old
    // contents.
    for (int k = 0; k < n; ++k)
        if (const MaVert* v = GetVert(face->GetVertex(k)))
            points.Add(v->GetPosition());
    return true;
}

P3A MaPat::GetVertexPoints() const
{
    P3A points;
    // Sized up front, so point k belongs to Verts[k]; a null record leaves its slot in place
    // instead of moving the later points forward.
    points.SetSize(int(Verts.size()));
    for (size_t k = 0; k < Verts.size(); ++k)
        if (Verts[k])
            points.At(int(k)) = Verts[k]->GetPosition();
    return points;
}

P3 MaPat::GetFaceNormal(int i)
{
    MaFace* face = GetFace(i);
    if (!face)
        return P3();
    // A zero normal means not yet computed. Once stored, the normal is returned as it is, so
    // moving a vertex has no effect on it until the face's normal is set back to zero.
    if (IsZero(face->GetNormal())) {
        // Pgon::GetNormal's sum over the face's points, without a polygon
        // built for each face.
        bool any = false;
        P3 first, previous, sum;
        for (int k = 0; k < face->GetVertexCount(); ++k) {
            const MaVert* v = GetVert(face->GetVertex(k));
            if (!v)
                continue;
            const P3 p = v->GetPosition();
            // Sums the cross products of a fan around the first point, which also gives the right
            // direction for concave faces. For the unit square (0,0), (1,0), (1,1), (0,1) in the
            // XY plane the terms are 0, (0,0,1) and (0,0,1); the sum (0,0,2) becomes (0,0,1).
            if (any)
                sum = sum + (previous - first).Cross(p - first);
            else
                first = p;
            any = true;
            previous = p;
        }
        // Faces without points, or whose sum has no direction, get +Z. The stored value is thus
        // not zero, and the work is not repeated on the next call.
        P3 normal = any ? sum.Unit() : P3(0, 0, 1);
        if (normal == P3())
            normal = P3(0, 0, 1);
        face->SetNormal(normal);
    }
    return face->GetNormal();
}

// --- Adding records --------------------------------------------------------------

int MaPat::AddComp(const MaComp& source)
{
    auto r = std::make_unique<MaComp>(source.GetText());
    r->MakeText();
    Comps.push_back(std::move(r));
    return 1;
}

int MaPat::AddFace(const MaFace& source)
{
    auto r = std::make_unique<MaFace>(source.GetText());
    // Faces, vertices and edges are numbered from 1, while variables, size labels and joints take
    // the plain count and so start at 0. The number is set before the push, while the count still
    // excludes the new record.
    r->SetNo(GetFaceCount() + 1);
    r->MakeText();
    Faces.push_back(std::move(r));
    return 1;
}

bool MaPat::ScanAutoVarMax(long long& max) const
{
    bool any = false;
    for (const auto& v : Vars) {
        // An automatic name of a single character carries no number and is passed over. max is
        // written only when a numbered one is found, so it means something only if the result is
        // true.
        if (!v || !v->IsAutomatic() || v->NameText().Length() <= 1)
            continue;
        const long long n = v->NameNumber();
        max = any ? std::max(max, n) : n;
        any = true;
    }
    return any;
}

bool MaPat::AutoVarMax(long long& max)
{
    AutoVarCache& c = m_autoVars;
    const unsigned generation = MaVarS::NameGeneration();
    // The count catches records added or removed, and the generation, which is shared by all
    // MaVarS records, catches name changes. A rename in another pattern therefore costs a rescan
    // here but does no harm.
    if (!c.valid || c.count != Vars.size() || c.generation != generation) {
        c.any = ScanAutoVarMax(c.max);
        c.valid = true;
        c.count = Vars.size();
        c.generation = generation;
    }
    max = c.max;
    return c.any;
}

namespace {

// A record read from its line numbered no (an automatic one named "$" and
// number) and its line made.
void NumberVarRecord(MaVarS& r, int no, bool automatic, long long number)
{
    r.SetNo(no);
    if (automatic)
        r.SetName(CString(L"$" + std::to_wstring(number)));
    r.MakeText();
}

} // namespace

std::unique_ptr<MaVarS> MaPat::MadeVarRecord(const MaVarS& source, int no, long long number)
{
    auto r = std::make_unique<MaVarS>(source.GetText());
    NumberVarRecord(*r, no, source.IsAutomatic(), number);
    return r;
}

void MaPat::MakeVarRecordOf(MaVarS& record, int no, long long number)
{
    // Read before RereadText, so that the state of the record as handed in decides whether it gets
    // a new "$" name, as the source does in MadeVarRecord.
    const bool automatic = record.IsAutomatic();
    record.RereadText();
    NumberVarRecord(record, no, automatic, number);
}

int MaPat::AddVarS(const MaVarS& source)
{
    // The number is drawn before the record joins Vars. With $0 and $5 present, a new automatic
    // variable becomes $6.
    auto r = MadeVarRecord(source, GetVarCount(), source.IsAutomatic() ? NextAutoVarNumber() : 0);
    const bool newAutomatic = r->IsAutomatic() && r->NameText().Length() > 1;
    const long long newNumber = newAutomatic ? r->NameNumber() : 0;
    Vars.push_back(std::move(r));
    // The new record's own name is known: the cache follows it without a scan.
    AutoVarCache& c = m_autoVars;
    if (c.valid) {
        if (newAutomatic) {
            c.max = c.any ? std::max(c.max, newNumber) : newNumber;
            c.any = true;
        }
        c.count = Vars.size();
        c.generation = MaVarS::NameGeneration();
    }
    return 1;
}

void MaPat::AppendVarS(std::unique_ptr<MaVarS> r)
{
    Vars.push_back(std::move(r));
    // The record comes in with its own number and name, neither of which is looked at here, so the
    // next request has to scan again.
    m_autoVars.valid = false;
}

void MaPat::AppendVars(std::vector<std::unique_ptr<MaVarS>>&& r)
{
    AppendAll(Vars, std::move(r));
    m_autoVars.valid = false;
}

MaVarSArray MaPat::TakeVars()
{
    MaVarSArray vars;
    // The swap hands over the records themselves, without copies, and leaves Vars empty; the other
    // lists stay as they are.
    vars.swap(Vars);
    m_autoVars.valid = false;
    ClearCaches();
    return vars;
}

long long MaPat::NextAutoVarNumber()
{
    long long max = 0;
    // The first automatic variable gets 0. Gaps below the maximum are not filled again.
    return AutoVarMax(max) ? max + 1 : 0;
}

int MaPat::AddSizP(const MaSizP& source)
{
    auto r = std::make_unique<MaSizP>(source.GetText());
    r->SetNo(GetSizPCount());
    // Points and references are taken from the source object itself, not from its text, and before
    // MakeText, so that the new text is made with them in place.
    r->SetStartPoint(source.GetStartPoint());
    r->SetEndPoint(source.GetEndPoint());
    r->SetStartRef(source.GetStartRef());
    r->SetEndRef(source.GetEndRef());
    r->MakeText();
    SizPs.push_back(std::move(r));
    return 1;
}

int MaPat::AddMeji(const MaMeji& source)
{
    auto r = std::make_unique<MaMeji>(source.GetText());
    r->SetNo(GetMejiCount());
    r->MakeText();
    Mejis.push_back(std::move(r));
    return 1;
}

int MaPat::AddVert(const MaVert& source)
{
    auto r = std::make_unique<MaVert>(source.GetText());
    r->SetNo(GetVertCount() + 1);
    r->SetIndices(source.GetIndices());
    r->MakeText();
    Verts.push_back(std::move(r));
    return 1;
}

int MaPat::AddEdge(const MaEdge& source)
{
    auto r = std::make_unique<MaEdge>(source.GetText());
    r->SetNo(GetEdgeCount() + 1);
    r->MakeText();
    Edges.push_back(std::move(r));
    return 1;
}

// --- Edge display classes ----------------------------------------------------------

bool MaPat::ClassifyEdges()
{
    for (int i = 0; i < GetEdgeCount(); ++i) {
        MaEdge* edge = GetEdge(i);
        // An edge with a negative face index on either side has no pair of normals to compare and
        // keeps its class.
        if (!edge || edge->GetLeftFace() < 0 || edge->GetRightFace() < 0)
            continue;
        const char current = edge->GetDispChar();
        // Asking for the normals may compute and store them in the faces, so this pass changes
        // faces as well as edges.
        const char next = EdgeDispChar(GetFaceNormal(edge->GetLeftFace()), GetFaceNormal(edge->GetRightFace()), current);
        // The text is made again only for edges whose class changed; the others keep theirs
        // untouched.
        if (next != current) {
            edge->SetDispChar(next);
            edge->MakeText();
        }
    }
    return true;
}
