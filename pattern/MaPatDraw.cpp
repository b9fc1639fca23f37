// The drawing of the editable pattern: the base drawing under its pen, then
// the element drawers (faces, variables, joints, vertices and edges sorted
// into axis classes, each class one coloured part, drawn in the order that
// suits the eye and kept as a display list), then the check layers.
#include <cwchar>
#include <functional>
#include <vector>

#include "calc/VarCnv.h"
#include "draw2d/Color16.h"
#include "draw2d/OutputDevice.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "pattern/MaPatE.h"
#include "platform/CDC.h"
#include "platform/SysColors.h"
#include "system/Profile.h"

namespace {

// These numbers index both Lists and Stamps, so a drawer's list and its stamp stay paired. The
// check layers drawn at the end of Draw use higher indices of Lists.
enum List { kFaceList = 0, kVarSList = 1, kSizPList = 2, kMejiList = 3, kVertList = 4, kEdgeList = 5 };

Profile& DrawProfile()
{
    static Profile profile(L"");
    return profile;
}

int Flag(const wchar_t* key, int def)
{
    return DrawProfile().GetInt(L"MaPat\\DrawFlags", key, def);
}

int ColorIndex(const wchar_t* key, int def)
{
    return DrawProfile().GetInt(L"MaPat\\DrawColor", key, def) & 0xFFFF;
}

// One class part per key (X, Y, Z, ... of a drawer): its switch and colour.
struct ClassPart {
    const wchar_t* key;
    int color;
};

// The settings a drawer's parts depend on, for its stamp.
std::vector<int> ClassSettings(const std::vector<ClassPart>& classes)
{
    std::vector<int> s;
    for (const ClassPart& c : classes) {
        s.push_back(Flag(c.key, 1));
        s.push_back(ColorIndex(c.key, c.color));
    }
    return s;
}

std::vector<Parts1> ClassParts(const std::vector<ClassPart>& classes)
{
    std::vector<Parts1> parts(classes.size());
    for (size_t k = 0; k < classes.size(); ++k)
        parts[k].SetColor(int(Color16ToRGB(ColorIndex(classes[k].key, classes[k].color))));
    return parts;
}

// Parts whose class switch is 0 are emptied after the walk.
void EmptySwitchedOff(const std::vector<ClassPart>& classes, std::vector<Parts1>& parts)
{
    // The part is emptied but keeps its place, because the drawing orders name parts by their
    // position.
    for (size_t k = 0; k < classes.size(); ++k)
        if (Flag(classes[k].key, 1) == 0)
            parts[k].RemoveAll();
}

void Store(PartsA& list, const std::vector<Parts1>& parts)
{
    list.RemoveAll();
    for (const Parts1& p : parts)
        list.Add(p);
}

// When asked to: the class parts made, filled, emptied by their switches
// and stored as the list.
void BuildClassList(bool rebuild, PartsA& list, const std::vector<ClassPart>& classes,
                    const std::function<void(std::vector<Parts1>&)>& fill)
{
    // With no rebuild the stored list is left as it is, and the drawer goes straight on to draw
    // it.
    if (!rebuild)
        return;
    std::vector<Parts1> parts = ClassParts(classes);
    fill(parts);
    EmptySwitchedOff(classes, parts);
    Store(list, parts);
}

// Each digit of order is the index of a part: "203" draws parts 2, 0 and 3, and part 1 is left
// out. Parts drawn later cover earlier ones. Without a device, eye or map nothing is drawn, though
// the list has been built by then.
void DrawInOrder(PartsA& list, const char* order, CDC* dc, const EyeM* eye, const Map2D* map)
{
    if (!dc || !eye || !map)
        return;
    for (const char* c = order; *c; ++c)
        list.At(*c - '0').DrawDC(dc, *eye, *map);
}

// The element's index is used as the height of the text, so the messages for elements 3 and 4
// stand at different points and do not cover each other.
void AddError(Parts1& part, const wchar_t* text, int i)
{
    part.AddText(P3(0, 0, i), text);
}

enum { X = 0, Y = 1, Z = 2 };

// 0, 1, 2 for the axes by the unit vector, -1 for none.
int AxisOf(const P3& unit)
{
    const P3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Both senses of an axis count, so normals of (0, 1, 0) and (0, -1, 0) both give 1. A slanted
    // vector gives -1, which callers turn into a class of their own.
    for (int a = 0; a < 3; ++a)
        if (unit.IsNear(axes[a]) || unit.IsNear(-axes[a]))
            return a;
    return -1;
}

// Direction code 1, 2, 3 the axes; anything else O (index 3).
int ClassOfDirection(int code)
{
    // Code 2 gives index 1, the Y class; codes 0 and 4 both give 3.
    return code >= 1 && code <= 3 ? code - 1 : 3;
}

// The drawing order of the class parts by the eye's preset letter: front
// or back, left or right, plan, any other.
const char* OrderFor(const EyeM* eye, const char* front, const char* side, const char* plan, const char* other)
{
    switch (eye ? eye->m_code : 0) {
    case 'c': case 'f': return front;
    case 'l': case 'r': return side;
    case 'n': return plan;
    default: return other;
    }
}

// Classes here go by the face normal. The front order "13" holds the Y faces, which are seen flat
// on, and the oblique ones; X and Z faces would show only as lines.
const char* FaceOrder(const EyeM* eye)
{
    return OrderFor(eye, "13", "03", "23", "0123");
}

// Classes here go by the direction of the labelled line, so the choice is the reverse of
// FaceOrder: the front order leaves out class 1, whose lines run along the line of sight.
const char* LabelOrder(const EyeM* eye)
{
    return OrderFor(eye, "203", "123", "013", "0123");
}

const wchar_t* JointSuffix(int code)
{
    static const wchar_t* const suffixes[] = {L"", L" MA1", L" MA2", L" MB1", L" MB2", L" MH1", L" MH2"};
    return code >= 0 && code <= 6 ? suffixes[code] : L" M";
}

// The name must be '$' followed by a number other than zero: "$12" passes, while "$0", "$A" and
// "12" do not. Reading stops at the first character that is no digit, so "$3a" passes too.
bool IsNumberedAutoVar(const CString& name)
{
    return !name.IsEmpty() && name[0] == L'$' && std::wcstol(name.GetString() + 1, nullptr, 10) != 0;
}

// The order X, Y, Z, O has to match the indices from AxisOf and ClassOfDirection. The numbers are
// the default colour indices.
std::vector<ClassPart> Classes(const wchar_t* x, const wchar_t* y, const wchar_t* z, const wchar_t* o)
{
    return {{x, 1}, {y, 3}, {z, 5}, {o, 4}};
}

// The centre of the box of the side midpoints; a single point itself.
P3 FaceLabelAt(const P3A& p)
{
    std::vector<P3> mids;
    for (int j = 0; j + 1 < p.GetSize(); ++j)
        mids.push_back((p.GetAt(j) + p.GetAt(j + 1)).Scale(0.5));
    if (mids.empty())
        return p.GetAt(0);
    const Box3 box = Box3::OfPoints(mids.data(), int(mids.size()));
    return (box.min + box.max).Scale(0.5);
}

} // namespace

// Answers whether list k is out of date and, if so, records the new state at once. A caller that
// gets true must therefore rebuild the list, because the next call would take the filled list as
// current.
bool MaPatE::NeedsRebuild(int k, std::vector<int> settings)
{
    DrawStamp& s = Stamps[size_t(k)];
    // An empty list is out of date even with a matching stamp. Draw relies on this when it empties
    // the list of a drawer that is switched off.
    if (s.generation == GetDisplayGeneration() && s.settings == settings && Lists[size_t(k)].GetSize() > 0)
        return false;
    s.generation = GetDisplayGeneration();
    s.settings = std::move(settings);
    return true;
}

int MaPatE::DrawFace(CDC* dc, const EyeM* eye, const Map2D* map)
{
    static const auto classes = Classes(L"DrawFaceX", L"DrawFaceY", L"DrawFaceZ", L"DrawFaceO");
    BuildClassList(NeedsRebuild(kFaceList, ClassSettings(classes)), Lists[kFaceList], classes, [&](std::vector<Parts1>& parts) {
        for (int i = 0; i < GetFaceCount(); ++i) {
            const MaFace* f = GetFace(i);
            P3A p;
            // A face without points has no place for a label, so it is reported in the O part
            // instead; FaceLabelAt also needs at least one point.
            if (!f || !GetFacePoints(i, p) || p.GetSize() == 0) {
                AddError(parts[3], L"Face ... Error", i);
                continue;
            }
            // The class comes from the normal, not from the direction of the sides.
            const int axis = AxisOf(GetFaceNormal(i));
            Parts1& part = parts[axis < 0 ? 3 : size_t(axis)];
            for (int j = 0; j + 1 < p.GetSize(); ++j)
                part.AddLine(p.GetAt(j), p.GetAt(j + 1));
            const P3 at = FaceLabelAt(p);
            CString label;
            // A face numbered 7 with joint flag 3 is labelled "7 MB1".
            label.Format(L"%d%s", f->GetNo(), JointSuffix(f->GetJointFlag()));
            part.AddText(at, label);
            part.AddPoint(at);
        }
    });
    DrawInOrder(Lists[kFaceList], FaceOrder(eye), dc, eye, map);
    return 1;
}

int MaPatE::DrawVarS(CDC* dc, const EyeM* eye, const Map2D* map)
{
    static const auto classes = Classes(L"DrawVarSX", L"DrawVarSY", L"DrawVarSZ", L"DrawVarSO");
    BuildClassList(NeedsRebuild(kVarSList, ClassSettings(classes)), Lists[kVarSList], classes, [&](std::vector<Parts1>& parts) {
        // One calculator is fetched for the whole walk and handed to each label in turn.
        VarCnv calculator = GetVarCnv();
        for (int i = 0; i < GetVarCount(); ++i) {
            const std::unique_ptr<Parts> geometry = MakeVarLabelParts(i, calculator);
            const MaVarS* v = GetVarS(i);
            // Only numbered automatic variables are sorted by direction. Others go to the O part,
            // which is in every label order and so is seen from each eye.
            const int c = v && IsNumberedAutoVar(v->GetName()) ? ClassOfDirection(v->GetDirection()) : 3;
            if (geometry)
                parts[size_t(c)] += *geometry;
        }
    });
    DrawInOrder(Lists[kVarSList], LabelOrder(eye), dc, eye, map);
    return 1;
}

int MaPatE::DrawSizP(CDC* dc, const EyeM* eye, const Map2D* map)
{
    static const auto classes = Classes(L"DrawSizPX", L"DrawSizPY", L"DrawSizPZ", L"DrawSizPO");
    BuildClassList(NeedsRebuild(kSizPList, ClassSettings(classes)), Lists[kSizPList], classes, [&](std::vector<Parts1>& parts) {
        // Counts the shown sizes, because MakeSizePart expects that number and not i. For shown,
        // hidden, shown it is called with 0 and then 1, while i is 0 and then 2.
        int input = -1;
        for (int i = 0; i < GetSizPCount(); ++i) {
            const MaSizP* s = GetSizP(i);
            if (!s) {
                AddError(parts[3], L"SizP ... Error", i);
                continue;
            }
            if (!s->IsHiddenSize()) {
                parts[size_t(ClassOfDirection(s->GetDirection()))] += MakeSizePart(++input, true);
                continue;
            }
            // An automatic size: its name at the middle of a plain line.
            Parts automatic;
            automatic.AddText0((s->GetStartPoint() + s->GetEndPoint()).Scale(0.5), s->GetName());
            automatic.AddLine(s->GetStartPoint(), s->GetEndPoint());
            // Automatic sizes go to the O part whatever their direction, so the switch and colour
            // of that class govern them.
            parts[3] += automatic;
        }
    });
    DrawInOrder(Lists[kSizPList], LabelOrder(eye), dc, eye, map);
    return 1;
}

int MaPatE::DrawMeji(CDC* dc, const EyeM* eye, const Map2D* map)
{
    static const auto classes = Classes(L"DrawMejiX", L"DrawMejiY", L"DrawMejiZ", L"DrawMejiO");
    BuildClassList(NeedsRebuild(kMejiList, ClassSettings(classes)), Lists[kMejiList], classes, [&](std::vector<Parts1>& parts) {
        for (int i = 0; i < GetMejiCount(); ++i) {
            const MaMeji* m = GetMeji(i);
            P3A p;
            // The outline and the place of the name come from the joint's last face. If that face
            // gives no points, the joint is reported as an error and nothing else of it is drawn.
            if (!m || !GetFacePoints(m->GetLastFace(), p) || p.GetSize() == 0) {
                AddError(parts[3], L"Meji ... Error", i);
                continue;
            }
            Parts1& part = parts[size_t(ClassOfDirection(m->GetDirection()))];
            const int n = p.GetSize();
            // The first point counted twice and the last not at all: the mean
            // of a closed list's stored points.
            P3 sum = p.GetAt(0);
            for (int j = 0; j + 1 < n; ++j) {
                part.AddLine(p.GetAt(j), p.GetAt(j + 1));
                sum = sum + p.GetAt(j);
            }
            // The closed square (0, 0), (4, 0), (4, 4), (0, 4), (0, 0) has n = 5 and a sum of (8,
            // 8), so the name stands at (1.6, 1.6), drawn towards the first corner.
            part.AddText(sum.Scale(1.0 / n), m->GetName());
        }
    });
    DrawInOrder(Lists[kMejiList], LabelOrder(eye), dc, eye, map);
    return 1;
}

// Uses three parts of its own instead of axis classes: all vertices, the reference vertices, and
// those reference vertices that lie at the middle of a side of the box. The fixed order "012" puts
// the last two over the plain points.
int MaPatE::DrawVert(CDC* dc, const EyeM* eye, const Map2D* map)
{
    enum { O = 0, S = 1, F = 2 };
    const int showS = Flag(L"DrawVertS", 1);
    const int showO = Flag(L"DrawVertO", 1);
    const int colors[4] = {ColorIndex(L"DrawVertS", 2), ColorIndex(L"DrawVertF", 15), ColorIndex(L"DrawVertC", 3),
                           ColorIndex(L"DrawVertO", 4)};
    const Box3 box = GetBox();
    // The box maximum belongs to the stamp because the marks below are worked out from it.
    if (NeedsRebuild(kVertList, {showS, showO, colors[0], colors[1], colors[2], colors[3], int(box.max.x),
                                 int(box.max.y), int(box.max.z)})) {
        std::vector<Parts1> parts(3);
        parts[O].SetPenColor(Color16ToRGB(colors[3]));
        parts[S].SetColor(int(Color16ToRGB(colors[0])));
        parts[F].SetColor(int(Color16ToRGB(colors[2])));
        parts[F].SetPenColor(Color16ToRGB(colors[1]));
        const P3 c = (box.min + box.max).Scale(0.5);
        // The middles of the six sides of the box, with the near sides taken at coordinate 0. A
        // box from the origin to (900, 600, 2000) gives (0, 300, 1000), (900, 300, 1000) and so
        // on.
        const P3 marks[6] = {{0, c.y, c.z}, {box.max.x, c.y, c.z}, {c.x, 0, c.z},
                             {c.x, box.max.y, c.z}, {c.x, c.y, 0}, {c.x, c.y, box.max.z}};
        const int references = WORD(GetRefVertexCount());
        for (int i = 0; i < GetVertCount(); ++i) {
            const MaVert* v = GetVert(i);
            if (!v) {
                AddError(parts[O], L"Vert ... Error", i);
                continue;
            }
            const P3 at = v->GetPosition();
            // The test uses the vertex's own number, not its place in the list.
            if (v->GetNo() <= references) {
                bool onMark = false;
                for (const P3& m : marks)
                    onMark = onMark || at.IsNear(m);
                // The point goes to one of the two parts, but the number goes to S in both cases,
                // so all reference numbers share one colour.
                parts[onMark ? F : S].AddPoint(at);
                CString number;
                number.Format(L"%d", v->GetNo());
                parts[S].AddText(at, number);
            }
            // Reference vertices are entered here as well, so they still show as plain points when
            // the S switch is off.
            parts[O].AddPoint(at);
        }
        // One switch governs both reference parts, since F holds only points taken out of S.
        if (showS == 0) {
            parts[S].RemoveAll();
            parts[F].RemoveAll();
        }
        if (showO == 0)
            parts[O].RemoveAll();
        Store(Lists[kVertList], parts);
    }
    DrawInOrder(Lists[kVertList], "012", dc, eye, map);
    return 1;
}

int MaPatE::DrawEdge(CDC* dc, const EyeM* eye, const Map2D* map)
{
    static const std::vector<ClassPart> classes = {
        {L"DrawEdgeX", 1}, {L"DrawEdgeY", 3}, {L"DrawEdgeZ", 5}, {L"DrawEdgeP", 2}, {L"DrawEdgeO", 4}};
    // These switches choose edges by kind, on top of the class switches. They decide what is put
    // into the parts, so they are added to the stamp; otherwise a change would leave the old list
    // in use.
    const int showA = Flag(L"DrawLineA", 1), showH = Flag(L"DrawLineH", 0), showW = Flag(L"DrawLineW", 1),
              showN = Flag(L"DrawLineN", 0);
    std::vector<int> settings = ClassSettings(classes);
    settings.insert(settings.end(), {showA, showH, showW, showN});
    BuildClassList(NeedsRebuild(kEdgeList, std::move(settings)), Lists[kEdgeList], classes, [&](std::vector<Parts1>& parts) {
        for (int i = 0; i < GetEdgeCount(); ++i) {
            const MaEdge* e = GetEdge(i);
            if (!e) {
                AddError(parts[4], L"Edge ... Error", i);
                continue;
            }
            // Switch A governs kinds N and L, W and H govern their own kinds, and N governs E and
            // A. With the defaults, H, E and A edges are hidden.
            const bool hidden = ((e->IsN() || e->IsL()) && !showA) || (e->IsW() && !showW) || (e->IsH() && !showH) ||
                                ((e->IsE() || e->IsA()) && !showN);
            if (hidden) {
                parts[4].AddLine(P3(), P3());
                continue;
            }
            const MaVert* s = GetVert(e->GetStart());
            const MaVert* t = GetVert(e->GetEnd());
            if (!s || !t) {
                AddError(parts[4], L"Edge ... Error", i);
                continue;
            }
            const P3 a = s->GetPosition(), b = t->GetPosition();
            int c = AxisOf((b - a).Unit());
            // An edge along no axis is in class P if its ends share a coordinate, and so lies in a
            // plane parallel to two axes. From (0, 0, 0), an edge to (3, 4, 0) is P and one to (3,
            // 4, 5) is O.
            if (c < 0)
                c = a.x == b.x || a.y == b.y || a.z == b.z ? 3 : 4;
            parts[size_t(c)].AddLine(a, b);
        }
    });
    DrawInOrder(Lists[kEdgeList], "01234", dc, eye, map);
    return 1;
}

namespace {

// White, or the window colour on a screen.
COLORREF BackgroundOf(CDC* dc)
{
    // The attribute device is tested first, as the question about the device type needs one.
    // Printers and other devices that are no raster display get white.
    if (dc->m_hAttribDC && dc->GetDeviceCaps(TECHNOLOGY) == DT_RASDISPLAY)
        return GetSysColor(COLOR_WINDOW);
    return 0xFFFFFF;
}

} // namespace

int MaPatE::Draw(CDC* dc, const EyeM* eye, const Map2D* map)
{
    if (!dc)
        return 1;
    // Once the component parts show the pattern, the base drawing only
    // covers what lies beneath them.
    const bool covered = NeedsFormat2007() || GetCachedPartsA().GetSize() > 0;
    const COLORREF colour = covered ? BackgroundOf(dc) : Color16ToRGB(7);
    CPen pen(PS_DOT, MillimeterToPixelMean(dc, covered ? 0.6 : 0.3), colour);
    CPen* old = dc->SelectObject(&pen);
    MaPat::Draw(dc, eye, map);
    // The old pen must be back in the device before this function ends, because the new one is a
    // local object and is destroyed then.
    dc->SelectObject(old);

    // Every switch is read before the first drawer runs.
    const bool on[6] = {Flag(L"DrawFaceA", 0) != 0, Flag(L"DrawVarSA", 0) != 0, Flag(L"DrawSizPA", 0) != 0,
                        Flag(L"DrawMejiA", 0) != 0, Flag(L"DrawVertA", 0) != 0, Flag(L"DrawEdgeA", 1) != 0};
    // A drawer that is switched off has its list emptied, which frees the parts and makes
    // NeedsRebuild answer true when it is switched on again.
    const auto run = [&](int k, int (MaPatE::*draw)(CDC*, const EyeM*, const Map2D*)) {
        if (on[k])
            (this->*draw)(dc, eye, map);
        else
            Lists[size_t(k)].RemoveAll();
    };
    // Later drawers paint over earlier ones, so the edges come last and stay visible over faces
    // and labels.
    run(kFaceList, &MaPatE::DrawFace);
    run(kVarSList, &MaPatE::DrawVarS);
    run(kSizPList, &MaPatE::DrawSizP);
    run(kMejiList, &MaPatE::DrawMeji);
    run(kVertList, &MaPatE::DrawVert);
    run(kEdgeList, &MaPatE::DrawEdge);

    // Face check, second list, dimension check, joint check, edge check,
    // vertex check: the markers lie on top. The seventh list is not drawn.
    if (eye && map)
        for (int k : {6, 7, 8, 9, 11, 10})
            Lists[size_t(k)].MakeDisplayData(dc, *eye, *map);
    return 1;
}
