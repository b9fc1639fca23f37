/*
 * Reads VRML 1 and VRML 2 text into lists of polygon sets. WRL_ReadSource loads the text without
 * its comments and sets the flags that choose the dialect and the walker; CollectSource moves that
 * text into a compact tree. A walker (Collect1, Collect2 or CollectMerged) picks the nodes that
 * are parts, and ReadPartData turns each into points, texture coordinates, faces and a material.
 * These steps are templates over the tree view (ElemView or TreeView) and the result type
 * (GonsResult or PgonsResult), so a changed rule reaches the public functions for both trees and
 * both types.
 */
#include "meshio/WRL.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelNumbers.h"
#include "meshio/ModelShape.h"
#include "meshio/PgonsAppend.h"
#include "meshio/RangeNumbers.h"
#include "meshio/ReadThreads.h"
#include "meshio/TextureFiles.h"
#include "platform/CharClass.h"
#include "platform/File.h"
#include "productdata/iDocText.h"
#include "system/LogMessage.h"
#include "system/Message.h"
#include "system/ReadFailure.h"
#include "system/StrTools.h"

namespace {

// VRML treats the comma as whitespace, so number lists may be written with or without it.
const char* const kListDelimiters = ", \t\r\n";
const char* const kWordDelimiters = " \t\r\n";

// Compares the whole text and minds case. "Coordinate" is therefore not equal to "Coordinate3",
// which keeps the nodes of the two dialects apart.
template <typename Ch> bool Eq(std::basic_string_view<Ch> s, const char* ascii)
{
    const size_t n = std::strlen(ascii);
    if (s.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (s[i] != Ch(ascii[i]))
            return false;
    return true;
}

template <typename Ch> size_t FindAscii(std::basic_string_view<Ch> s, const char* ascii)
{
    // The name is converted to the text's own character type, because find() cannot search UTF-16
    // units for a char string.
    const std::basic_string<Ch> name(ascii, ascii + std::strlen(ascii));
    return s.find(name);
}

// The two overloads let the templates turn text of either tree into a std::wstring with the same
// call.
std::wstring Wide(std::wstring_view s) { return std::wstring(s); }
std::wstring Wide(std::u16string_view s) { return UnitsToWide(s); }

template <typename Ch> std::basic_string_view<Ch> TrimView(std::basic_string_view<Ch> s)
{
    size_t b = 0, e = s.size();
    // The end is cut first: on blank text e reaches 0 and the second loop does not run. The result
    // points into the same characters as s and is valid only as long as they are.
    while (e > b && IsSpaceW(wchar_t(s[e - 1])))
        --e;
    while (b < e && IsSpaceW(wchar_t(s[b])))
        ++b;
    return s.substr(b, e - b);
}

// An element of a value tree with its place among its siblings.
struct ElemView {
    using Ch = wchar_t;
    // Null in an empty view. Text, Keyword, ChildCount, FirstChild and Find dereference it, so the
    // view has to be tested first.
    const Nst_E* e = nullptr;
    // The parent's own vector, not a copy: the tree must stay unchanged while views of it are in
    // use.
    const std::vector<Nst_E>* siblings = nullptr;
    size_t index = 0;

    explicit operator bool() const { return e != nullptr; }
    std::wstring_view Text() const { return e->Text(); }
    std::wstring_view Keyword() const { return Nst_KeywordOf(Text()); }
    size_t ChildCount() const { return e->Children().size(); }
    ElemView FirstChild() const
    {
        return e->Children().empty() ? ElemView{} : ElemView{&e->Children()[0], &e->Children(), 0};
    }
    ElemView NextSibling() const
    {
        // A view without siblings, such as a root or a result of Find, ends here, so a walk cannot
        // leave the subtree it began in.
        return siblings && index + 1 < siblings->size() ? ElemView{&(*siblings)[index + 1], siblings, index + 1}
                                                        : ElemView{};
    }
    ElemView Find(const char* name) const
    {
        const std::wstring w(name, name + std::strlen(name));
        return ElemView{e->FindRef(w.c_str())};
    }
};

// A node of a compact tree.
struct TreeView {
    using Ch = char16_t;
    const Nst_Tree* t = nullptr;
    uint32_t n = Nst_Tree::kNone;

    // A missing child, sibling or search result has t set and n at kNone, so both are tested. The
    // loops over siblings end on this.
    explicit operator bool() const { return t && n != Nst_Tree::kNone; }
    std::u16string_view Text() const { return t->TextOf(n); }
    std::u16string_view Keyword() const { return t->KeywordOf(n); }
    size_t ChildCount() const { return t->At(n).childCount; }
    TreeView FirstChild() const { return {t, t->At(n).firstChild}; }
    TreeView NextSibling() const { return {t, t->At(n).nextSibling}; }
    TreeView Find(const char* name) const
    {
        const std::u16string u(name, name + std::strlen(name));
        return {t, t->Find(n, u)};
    }
};

// The node names of one vocabulary.
struct Vocabulary {
    const char* coordinates;
    const char* texCoordinates;
    const char* texture;
    const char* file;
    const char* texIndex;
};
// Only the names that differ between the dialects are listed. "point", "Material", "diffuseColor",
// "IndexedFaceSet" and "coordIndex" are common to both and stand in ReadPartData.
const Vocabulary kVrml1{"Coordinate3", "TextureCoordinate2", "Texture2", "filename", "textureCoordIndex"};
const Vocabulary kVrml2{"Coordinate", "TextureCoordinate", "ImageTexture", "url", "texCoordIndex"};

// The first node so named in the subtree; empty when the element found
// does not have the name as its keyword.
template <typename V> V FindNode(const V& v, const char* name)
{
    // v must not be an empty view, since Find dereferences it; callers test the node before
    // searching below it.
    const V f = v.Find(name);
    return f && Eq(f.Keyword(), name) ? f : V{};
}

template <typename V> std::basic_string_view<typename V::Ch> BodyText(const V& head)
{
    // A missing node or one without a body gives empty text, so an absent list reads as a list
    // without values and callers need no test of their own.
    const V body = head ? head.FirstChild() : V{};
    return body ? body.Text() : std::basic_string_view<typename V::Ch>();
}

// The value written after a field name: the first quoted string (to its
// closing quote or the end), else the first word.
template <typename Ch> std::wstring FieldValueOf(std::basic_string_view<Ch> rest)
{
    rest = TrimView(rest);
    if (rest.empty())
        return L"";
    if (rest[0] == Ch('"')) {
        const size_t close = rest.find(Ch('"'), 1);
        // Without a closing quote the rest of the text is the value. With one, the quotes stay
        // out: for "ab" in quotes close is 3, and 2 characters are taken from position 1.
        return Wide(rest.substr(1, close == rest.npos ? rest.npos : close - 1));
    }
    size_t end = 0;
    while (end < rest.size() && !IsSpaceW(wchar_t(rest[end])))
        ++end;
    return UnquoteW(Wide(rest.substr(0, end)));
}

// The value of a field of a node's body in source order: inside the text
// in front of a nested block (a bracketed list after the field name gives
// the list's first value), else in the body's own text. False without the
// field.
template <typename V> bool FieldValue(const V& body, const char* field, std::wstring& value)
{
    const size_t len = std::strlen(field);
    // The children are searched before the body's own text, and the first one holding the field
    // name decides, even if its value turns out empty.
    for (V h = body.FirstChild(); h; h = h.NextSibling()) {
        const auto text = h.Text();
        const size_t at = FindAscii(text, field);
        if (at == text.npos)
            continue;
        const auto rest = text.substr(at + len);
        // Nothing but blanks after the name means that the value is in the block that follows, as
        // in url [ "a.png" "b.png" ], which gives a.png.
        value = TrimView(rest).empty() ? FieldValueOf(BodyText(h)) : FieldValueOf(rest);
        return true;
    }
    const auto text = body.Text();
    const size_t at = FindAscii(text, field);
    if (at == text.npos)
        return false;
    value = FieldValueOf(text.substr(at + len));
    return true;
}

// red | green << 8 | blue << 16 of the first three words after the field;
// black when there are fewer.
template <typename Ch> int DiffuseColor(std::basic_string_view<Ch> rest)
{
    double c[3] = {0, 0, 0};
    int n = 0;
    // Words past the third are counted but not stored, because the text runs on into the fields
    // that follow the colour. The bound also keeps writes inside c.
    ForEachRangeToken(rest, kWordDelimiters, [&](std::basic_string_view<Ch> t) {
        if (n < 3)
            c[n] = RangeTokenToDouble(t);
        ++n;
    });
    return n < 3 ? 0 : ColorFromFractions255(c[0], c[1], c[2]);
}

// The material name of "DEF name Shape": the first word after "DEF".
template <typename Ch> std::wstring DefName(std::basic_string_view<Ch> headText)
{
    // "DEF Wheel Shape" gives "Wheel"; a head without DEF, or with nothing after it, gives an
    // empty name.
    const size_t at = FindAscii(headText, "DEF");
    if (at == headText.npos)
        return L"";
    const WStrVec words = SplitTokens(Wide(TrimView(headText.substr(at + 3))), L" \t\r\n");
    return words.empty() ? L"" : Trim(words.front());
}

// The faces of coordIndex with the texture indices at their places: a
// corner outside the points is dropped, a texture index outside its list is
// none.
GonsFaceList WalkFaces(const std::vector<int>& coord, const std::vector<int>& tex, size_t points, size_t texCoords)
{
    return DropCornersOutside(SplitFaceRuns(coord,
                                            [&](size_t i, size_t) {
                                                // Both lists are read at the same position i. With
                                                // coord 0 1 2 -1 and tex 4 5 6 -1, the corner at i =
                                                // 1 has point 1 and texture index 5. A tex list that
                                                // is shorter or absent gives -1. The normal index is
                                                // -1 because normals are calculated later from the
                                                // finished faces.
                                                const int t = i < tex.size() ? tex[i] : -1;
                                                return GonsCorner{coord[i], -1, IndexOrNone(t, texCoords)};
                                            }),
                              points);
}

template <typename T> std::vector<Vector3<double>> Triples(const std::vector<T>& v)
{
    std::vector<Vector3<double>> out;
    out.reserve(v.size() / 3);
    // One or two values left over at the end make no point: 7 numbers give 2 points. The test i +
    // 3 <= size also avoids the unsigned wrap that size - 3 would have on a short list.
    for (size_t i = 0; i + 3 <= v.size(); i += 3)
        out.push_back({v[i], v[i + 1], v[i + 2]});
    return out;
}

template <typename T> std::vector<Vector2<double>> Pairs(const std::vector<T>& v)
{
    std::vector<Vector2<double>> out;
    out.reserve(v.size() / 2);
    // An odd last value is left out: 5 numbers give 2 pairs.
    for (size_t i = 0; i + 2 <= v.size(); i += 2)
        out.push_back({v[i], v[i + 1]});
    return out;
}

// What one part's nodes give, before it becomes a set.
struct PartData {
    // Set once the coordinate node is found, even if its list is empty. The callers return an
    // empty set when it is false.
    bool hasCoordinates = false;
    Vector3List points;
    Vector2List texCoords;
    GonsFaceList faces;
    Material material{L"", L"", kPgonsDefaultColor};
};

template <typename V> PartData ReadPartData(const V& element, const Vocabulary& voc)
{
    PartData d;
    const V coord = FindNode(element, voc.coordinates);
    // Faces and texture indices mean nothing without points, so no other node is looked for.
    if (!coord)
        return d;
    d.hasCoordinates = true;
    d.points = Triples(RangeToDoubles(BodyText(FindNode(coord, "point")), kListDelimiters));
    // Points and texture coordinates are read before the faces, because WalkFaces checks the
    // indices against the sizes of both lists.
    if (const V tc = FindNode(element, voc.texCoordinates))
        d.texCoords = Pairs(RangeToDoubles(BodyText(FindNode(tc, "point")), kListDelimiters));
    // Only a Shape takes its name from DEF; a VRML 1 Separator keeps the empty name.
    if (Eq(element.Keyword(), "Shape")) {
        const std::wstring name = DefName(element.Text());
        if (!name.empty())
            d.material.SetName(name);
    }
    // Without a Material node, or without diffuseColor in it, the default colour from PartData
    // stays.
    if (const V mat = FindNode(element, "Material")) {
        const auto body = BodyText(mat);
        const size_t at = FindAscii(body, "diffuseColor");
        // 12 is the length of "diffuseColor"; the two have to change together.
        if (at != body.npos)
            d.material.SetColor(DiffuseColor(body.substr(at + 12)));
    }
    if (const V tex = FindNode(element, voc.texture)) {
        std::wstring file;
        // The texture node may be written without a body, and FieldValue needs one, so the child
        // is tested first.
        if (tex.FirstChild() && FieldValue(tex.FirstChild(), voc.file, file))
            d.material.SetTexture(TextureNameOfUrl(file));
    }
    // Only the first IndexedFaceSet found in the element is read. Without one the part keeps its
    // points and has no faces.
    if (const V faceSet = FindNode(element, "IndexedFaceSet")) {
        const std::vector<int> coordIndex = RangeToInts(BodyText(FindNode(faceSet, "coordIndex")), kListDelimiters);
        const std::vector<int> texIndex = RangeToInts(BodyText(FindNode(faceSet, voc.texIndex)), kListDelimiters);
        d.faces = WalkFaces(coordIndex, texIndex, d.points.size(), d.texCoords.size());
    }
    return d;
}

template <typename V> Gons1 ReadPartGons(const V& element, const Vocabulary& voc)
{
    PartData d = ReadPartData(element, voc);
    Gons1 set;
    if (!d.hasCoordinates)
        return set;
    set.SetPoints(std::move(d.points));
    set.SetTexCoords(std::move(d.texCoords));
    set.SetFaces(std::move(d.faces));
    set.Material::Copy(d.material);
    // Packs sets with more than two points per face: 10 faces on 30 points (20 < 30) are packed,
    // 12 faces on 8 points (24 < 8 is false) are not. The conversion to size_t comes before the
    // doubling, so a large face count does not overflow int.
    if (2 * size_t(set.GetCountPoly()) < size_t(set.GetCountPoint()))
        Gons1_Pack(set);
    // Runs last, as it needs the final points and faces. Normals written in the file are not read.
    CalcNormal(set, 30);
    return set;
}

template <typename V> d3D_Pgons1 ReadPartPgons(const V& element, const Vocabulary& voc)
{
    PartData d = ReadPartData(element, voc);
    d3D_Pgons1 set;
    if (!d.hasCoordinates)
        return set;
    set.SetVertices(P3AFromVector3List(d.points));
    set.SetTexCoords(P2AFromVector2List(d.texCoords));
    FaceArrayFromFaceList(d.faces, &set.Faces());
    set.Material::Copy(d.material);
    // The result is a new set that replaces the old one, so points, faces and material have to be
    // in place before the call.
    set = d3D_Pgons1::CalcVertexNormals(set, 30);
    // Face normals are calculated only when the step above left the set without any normals.
    if (set.GetNormalCount() == 0)
        set.CalcFaceNormals();
    return set;
}

template <typename V> bool IsSeparator(const V& v)
{
    const auto k = v.Keyword();
    return Eq(k, "Separator") || Eq(k, "Group");
}

template <typename V> bool HasBlockInside(const V& element, std::initializer_list<const char*> names)
{
    // Only Separator and Group nodes count as containers; a geometry or material node itself gives
    // false.
    if (!IsSeparator(element))
        return false;
    const auto wanted = [&](auto keyword) {
        for (const char* n : names)
            if (Eq(keyword, n))
                return true;
        return false;
    };
    for (V child = element.FirstChild(); child; child = child.NextSibling()) {
        const auto k = TrimView(child.Keyword());
        if (wanted(k))
            return true;
        // A child without a keyword is a bare block, so its children count as if they stood
        // directly in the element. The search goes no deeper: geometry in a nested Separator
        // belongs to that Separator and is found when the walk reaches it.
        if (k.empty())
            for (V g = child.FirstChild(); g; g = g.NextSibling())
                if (wanted(g.Keyword()))
                    return true;
    }
    return false;
}

template <typename V> bool HasGeometry(const V& v) { return HasBlockInside(v, {"Coordinate3", "IndexedFaceSet"}); }
template <typename V> bool HasMaterial(const V& v) { return HasBlockInside(v, {"Material"}); }

// The two result types the walkers fill.
struct GonsResult {
    using Set = Gons1;
    // Counter reads this: the GonsA walkers show progress and the d3D_PgonsA walkers run without a
    // message.
    static constexpr bool kProgress = true;
    GonsA list;
    void Add(Gons1 s) { list.push_back(std::move(s)); }
    template <typename V> static Gons1 Read(const V& v, bool vrml2)
    {
        return ReadPartGons(v, vrml2 ? kVrml2 : kVrml1);
    }
    static bool HasFace(const Gons1& s) { return s.GetCountPoly() > 0; }
    static void AppendAll(Gons1& acc, const std::vector<Gons1>& parts)
    {
        for (const Gons1& part : parts)
            Gons1_Append(acc, part);
    }
    // The part is taken by value, so its lists can be moved into the accumulated set instead of
    // being copied.
    static void Replace(Gons1& acc, Gons1 part) { acc = std::move(part); }
    // Points are enough here, so a set without faces is kept. PgonsResult::Keep counts faces and
    // drops such a set.
    static bool Keep(const Gons1& acc) { return acc.GetCountPoint() > 0; }
};

struct PgonsResult {
    using Set = d3D_Pgons1;
    static constexpr bool kProgress = false;
    d3D_PgonsA list;
    void Add(const d3D_Pgons1& s) { list.Add(s); }
    template <typename V> static d3D_Pgons1 Read(const V& v, bool vrml2)
    {
        return ReadPartPgons(v, vrml2 ? kVrml2 : kVrml1);
    }
    static bool HasFace(const d3D_Pgons1& s) { return s.GetCount() > 0; }
    static void AppendAll(d3D_Pgons1& acc, const std::vector<d3D_Pgons1>& parts)
    {
        if (!parts.empty())
            d3D_Pgons1_AppendAll(acc, parts);
    }
    static void Replace(d3D_Pgons1& acc, const d3D_Pgons1& part) { acc.Copy(part); }
    static bool Keep(const d3D_Pgons1& acc) { return acc.GetCount() > 0; }
};

template <typename R> std::unique_ptr<MessageMFC> Counter(const wchar_t* text, size_t children)
{
    // Null means no progress display, so callers test the pointer before Step. The count is
    // limited to 32 bits because MessageMFC takes a UINT.
    if (!R::kProgress || children == 0)
        return nullptr;
    return std::make_unique<MessageMFC>(text, UINT(std::min<size_t>(children, 0xFFFFFFFFu)));
}

// VRML 1: a Separator or Group holding geometry is one part, read whole;
// everything else is walked into, in pre-order.
template <typename R, typename V> R Collect1(const V& root)
{
    R r;
    // An explicit stack instead of recursion, so deep nesting does not use up the call stack.
    std::vector<V> pending{root};
    std::vector<V> children;
    while (!pending.empty()) {
        const V v = pending.back();
        pending.pop_back();
        if (IsSeparator(v) && HasGeometry(v)) {
            r.Add(R::Read(v, false));
            // The children are not visited: ReadPartGons or ReadPartPgons has searched the whole
            // subtree, and walking it too would read nested geometry twice.
            continue;
        }
        children.clear();
        for (V c = v.FirstChild(); c; c = c.NextSibling())
            children.push_back(c);
        // Pushed in reverse, so that the first child is popped first and the sets come out in file
        // order.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return r;
}

// VRML 2: every Shape is a part; its subtree is walked as well.
template <typename R, typename V> R Collect2(const V& root)
{
    // One level of the walk: the next child to visit and the message that counts them. Popping the
    // frame destroys its message.
    struct Frame {
        V next;
        std::unique_ptr<MessageMFC> counter;
    };
    R r;
    std::vector<Frame> open;
    const auto visit = [&](const V& v) {
        // Each Shape adds a set, an empty one if it has no coordinates, and it is added before
        // anything found below it.
        if (Eq(v.Keyword(), "Shape"))
            r.Add(R::Read(v, true));
        if (v.ChildCount())
            open.push_back({v.FirstChild(), Counter<R>(L"Import WRL ...", v.ChildCount())});
    };
    visit(root);
    while (!open.empty()) {
        Frame& top = open.back();
        if (!top.next) {
            open.pop_back();
            continue;
        }
        // The child is copied and the frame advanced before visit(), because visit() may grow open
        // and leave top dangling.
        const V child = top.next;
        top.next = child.NextSibling();
        if (top.counter)
            top.counter->Step();
        visit(child);
    }
    return r;
}

// The merging walkers: parts side by side join the accumulated set of their
// parent, which follows the sets of the parent's other children. The parts
// after the first with faces wait in more and join it once, at the end.
template <typename R, typename V> R CollectMerged(const V& root, bool vrml2)
{
    struct Frame {
        V next;
        std::unique_ptr<MessageMFC> counter;
        // The joined set of the parts directly below this node. Parts deeper down collect in the
        // frames of their own parents.
        typename R::Set acc;
        std::vector<typename R::Set> more;
    };
    const wchar_t* text = vrml2 ? L"Import WRL ..." : L"Import WRL 1 ...";
    // In VRML 1 a part is recognised here by its material, not by its geometry as in Collect1.
    const auto isPart = [vrml2](const V& v) { return vrml2 ? Eq(v.Keyword(), "Shape") : HasMaterial(v); };
    R r;
    std::vector<Frame> open;
    // The walk begins with the root's children; the root itself is not tested as a part.
    open.push_back({root.FirstChild(), Counter<R>(text, root.ChildCount()), {}, {}});
    while (!open.empty()) {
        Frame& top = open.back();
        if (!top.next) {
            // The set is added when its node has no children left, after those of the nodes below
            // it. It has to be moved out before pop_back destroys the frame.
            R::AppendAll(top.acc, top.more);
            top.more.clear();
            if (R::Keep(top.acc))
                r.Add(std::move(top.acc));
            open.pop_back();
            continue;
        }
        const V child = top.next;
        top.next = child.NextSibling();
        if (top.counter)
            top.counter->Step();
        if (!isPart(child)) {
            // top is invalid after this push_back, and the loop fetches it again. The frame was
            // already moved on to the next sibling above, so no child is visited twice.
            open.push_back({child.FirstChild(), Counter<R>(text, child.ChildCount()), {}, {}});
            continue;
        }
        typename R::Set part = R::Read(child, vrml2);
        // An accumulated set without faces is replaced, not joined. With parts of 0, 12 and 6
        // faces the second replaces the first and the third waits in more.
        if (R::HasFace(top.acc))
            top.more.push_back(std::move(part));
        else
            R::Replace(top.acc, std::move(part));
    }
    return r;
}

// The siblings stay unset, so e is treated as a root even if it sits in a larger tree.
ElemView View(const Nst_E& e) { return ElemView{&e}; }
TreeView View(const Nst_Tree& t, uint32_t n) { return TreeView{&t, n}; }

} // namespace

// The next eight read a single node as one part. The caller chooses the dialect by the function it
// calls; the keyword of the node is not checked against it.
Gons1 WRL1_ReadSeparator(const Nst_E& e) { return ReadPartGons(View(e), kVrml1); }
Gons1 WRL2_ReadShape(const Nst_E& e) { return ReadPartGons(View(e), kVrml2); }
d3D_Pgons1 WRL1_ReadSeparatorPgons(const Nst_E& e) { return ReadPartPgons(View(e), kVrml1); }
d3D_Pgons1 WRL2_ReadShapePgons(const Nst_E& e) { return ReadPartPgons(View(e), kVrml2); }
Gons1 WRL1_ReadSeparator(const Nst_Tree& t, uint32_t n) { return ReadPartGons(View(t, n), kVrml1); }
Gons1 WRL2_ReadShape(const Nst_Tree& t, uint32_t n) { return ReadPartGons(View(t, n), kVrml2); }
d3D_Pgons1 WRL1_ReadSeparatorPgons(const Nst_Tree& t, uint32_t n) { return ReadPartPgons(View(t, n), kVrml1); }
d3D_Pgons1 WRL2_ReadShapePgons(const Nst_Tree& t, uint32_t n) { return ReadPartPgons(View(t, n), kVrml2); }

bool WRL1_HasGeometry(const Nst_E& e) { return HasGeometry(View(e)); }
bool WRL1_HasMaterial(const Nst_E& e) { return HasMaterial(View(e)); }
bool WRL1_HasGeometry(const Nst_Tree& t, uint32_t n) { return HasGeometry(View(t, n)); }
bool WRL1_HasMaterial(const Nst_Tree& t, uint32_t n) { return HasMaterial(View(t, n)); }

// The collecting functions differ only in walker, dialect and result type. The tree passed in has
// to outlive the call, as the views point into it.
GonsA WRL1_Collect(const Nst_E& e) { return Collect1<GonsResult>(View(e)).list; }
GonsA WRL2_Collect(const Nst_E& e) { return Collect2<GonsResult>(View(e)).list; }
GonsA WRL1_CollectMerged(const Nst_E& e) { return CollectMerged<GonsResult>(View(e), false).list; }
GonsA WRL2_CollectMerged(const Nst_E& e) { return CollectMerged<GonsResult>(View(e), true).list; }
d3D_PgonsA WRL1_CollectPgons(const Nst_E& e) { return Collect1<PgonsResult>(View(e)).list; }
d3D_PgonsA WRL2_CollectPgons(const Nst_E& e) { return Collect2<PgonsResult>(View(e)).list; }
d3D_PgonsA WRL1_CollectMergedPgons(const Nst_E& e) { return CollectMerged<PgonsResult>(View(e), false).list; }
d3D_PgonsA WRL2_CollectMergedPgons(const Nst_E& e) { return CollectMerged<PgonsResult>(View(e), true).list; }
GonsA WRL1_Collect(const Nst_Tree& t, uint32_t n) { return Collect1<GonsResult>(View(t, n)).list; }
GonsA WRL2_Collect(const Nst_Tree& t, uint32_t n) { return Collect2<GonsResult>(View(t, n)).list; }
GonsA WRL1_CollectMerged(const Nst_Tree& t, uint32_t n) { return CollectMerged<GonsResult>(View(t, n), false).list; }
GonsA WRL2_CollectMerged(const Nst_Tree& t, uint32_t n) { return CollectMerged<GonsResult>(View(t, n), true).list; }
d3D_PgonsA WRL1_CollectPgons(const Nst_Tree& t, uint32_t n) { return Collect1<PgonsResult>(View(t, n)).list; }
d3D_PgonsA WRL2_CollectPgons(const Nst_Tree& t, uint32_t n) { return Collect2<PgonsResult>(View(t, n)).list; }
d3D_PgonsA WRL1_CollectMergedPgons(const Nst_Tree& t, uint32_t n)
{
    return CollectMerged<PgonsResult>(View(t, n), false).list;
}
d3D_PgonsA WRL2_CollectMergedPgons(const Nst_Tree& t, uint32_t n)
{
    return CollectMerged<PgonsResult>(View(t, n), true).list;
}

std::wstring_view CutLineComment(std::wstring_view line, std::wstring_view marker)
{
    // An empty marker would match at position 0 and cut every line to nothing.
    if (marker.empty())
        return line;
    bool quoted = false;
    // A marker between quotes is text: url "a#1.png" # wood keeps everything up to the second #.
    // The result points into line and must not outlive it.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == L'"')
            quoted = !quoted;
        else if (!quoted && line.compare(i, marker.size(), marker) == 0)
            return line.substr(0, i);
    }
    return line;
}

std::vector<std::wstring> StripLineComments(const std::vector<std::wstring>& lines, const wchar_t* marker)
{
    std::vector<std::wstring> out;
    // A null marker becomes an empty one, which leaves the lines unchanged.
    const std::wstring_view m = marker ? marker : L"";
    for (const std::wstring& line : lines) {
        const std::wstring_view kept = CutLineComment(line, m);
        // A line that is nothing but a comment is dropped, while a line that was already empty
        // stays.
        if (kept.empty() && !line.empty())
            continue;
        out.emplace_back(kept);
    }
    return out;
}

WRL_Source WRL_ReadSource(const std::wstring& path)
{
    WRL_Source s;
    // Room for the text as read, plus a CR for every line of 8 characters
    // or more, so the buffer is not regrown (which would hold it twice).
    CFileStatus status;
    // For a file of 8000 bytes this reserves 9064 units. If the size is unknown or 2 GiB and more,
    // nothing is reserved and the text grows as it is read.
    if (CFile::GetStatus(path.c_str(), status) && status.m_size < (1ull << 31))
        s.text.reserve(size_t(status.m_size + status.m_size / 8 + 64));
    bool first = true, header1 = false, header2 = false, utf8 = false, rockhelm = false, photron = false,
         vantor = false;
    ScanTextLines(path, false, [&](std::wstring& line) {
        if (first) {
            first = false;
            // Only the first line can be the header, and the text has to stand at its very start.
            header2 = line.starts_with(L"#VRML V2.0") || line.starts_with(L"#X3D");
            header1 = line.starts_with(L"#VRML V1.0");
        }
        // These marks are looked for in the whole line, before the comment is cut off, because the
        // header and such marks stand behind a "#".
        utf8 = utf8 || line.find(L"utf8") != line.npos;
        rockhelm = rockhelm || line.find(L"Rockhelm") != line.npos;
        photron = photron || line.find(L"PHOTRON") != line.npos;
        vantor = vantor || line.find(L"Q.Vantor") != line.npos;
        const std::wstring_view kept = CutLineComment(line, L"#");
        if (kept.empty() && !line.empty())
            return true;
        AppendUnits(s.text, kept);
        s.text += u"\r\n";
        return true;
    });
    // A V2.0 or X3D header decides at once, and a V1.0 header rules VRML 2 out. "utf8" anywhere in
    // the file counts only when neither header was found.
    s.vrml2 = header2 || (!header1 && utf8);
    // Two of the three marks choose the merging walker. Any of the three also sets signature,
    // which makes the readers leave out the turn and the scaling.
    s.merging = rockhelm || photron;
    s.signature = s.merging || vantor;
    return s;
}

namespace {

template <typename R> R CollectSource(WRL_Source& source, const std::wstring& path)
{
    // The text moves into the tree: the file is held once.
    const Nst_Tree tree(std::move(source.text), L"{[");
    // source.text must not be used after this; the flags of source remain valid and are read
    // below.
    if (tree.TooDeep()) {
        LogLine((L"WRL: refused  " + path + L"  blocks nested deeper than " + std::to_wstring(kMaxNestDepth)).c_str());
        // An empty result, so the callers need no separate error path for a refused file.
        return R();
    }
    const TreeView root = View(tree, 0);
    if (source.merging)
        return CollectMerged<R>(root, source.vrml2);
    return source.vrml2 ? Collect2<R>(root) : Collect1<R>(root);
}

// Why the file of path shows nothing, read again: nesting too deep, a
// geometry node that is not read, or no face.
void ReportNoShape(const std::wstring& path)
{
    // Tested first, since the steps below read and parse the whole file a second time.
    if (!ReadFailureWanted())
        return;
    // The file has to be read again because CollectSource moved the first text into its tree.
    WRL_Source source = WRL_ReadSource(path);
    const std::u16string& text = source.text;
    // The tree gets a copy, as the text is still searched below.
    if (Nst_Tree(std::u16string(text), L"{[").TooDeep())
        return ReportReadFailure(L"VRML", L"ブロックの入れ子が " + std::to_wstring(kMaxNestDepth) + L" より深くなっています");
    // IndexedFaceSet comes first in the list: if the text has it, the loop breaks off and the last
    // message is given, even when other shapes occur as well. Otherwise the first node found is
    // named.
    for (const char16_t* node : {u"IndexedFaceSet", u"Box", u"Sphere", u"Cylinder", u"Cone", u"ElevationGrid",
                                 u"Extrusion", u"IndexedTriangleSet"})
        if (text.find(node) != std::u16string::npos) {
            const std::wstring name = UnitsToWide(node);
            if (name == L"IndexedFaceSet")
                break;
            return ReportReadFailure(L"VRML", L"IndexedFaceSet のほかの形は読みません",
                                     L"ノード " + name);
        }
    ReportReadFailure(L"VRML", L"IndexedFaceSet の面がありません（coordIndex が点を指していないか、形がありません）");
}

} // namespace

GonsA GonsA_FromWRL(const wchar_t* pathSz)
{
    const FileReadThreads threads(pathSz);
    // A null path is read as an empty one, as std::wstring must not be built from null.
    const std::wstring path = pathSz ? pathSz : L"";
    WRL_Source source = WRL_ReadSource(path);
    GonsA model = CollectSource<GonsResult>(source, path).list;
    // The reason is looked for only after the walk gave no shape, so a normal read pays nothing
    // for it.
    if (!GonsA_HoldsShape(model))
        ReportNoShape(path);
    // GonsA_Rotate and GonsA_Scale set by set in place: a large model is not
    // held twice.
    if (!source.signature)
        for (Gons1& set : model) {
            // VRML has y pointing up and counts in metres. The quarter turn about x changes the
            // upright axis, and the factor makes a length of 0.25 into 250.
            Gons1_Rotate(set, {M_PI / 2, 0, 0});
            Gons1_Scale(set, {1000, 1000, 1000});
        }
    // The name is set before the textures are resolved, because that call receives the model alone
    // and gets no path of its own.
    model.SetName(path.c_str());
    GonsA_ResolveTexturesInPlace(model);
    return model;
}

d3D_PgonsA PgonsA_FromWRL(const wchar_t* pathSz)
{
    const FileReadThreads threads(pathSz);
    const std::wstring path = pathSz ? pathSz : L"";
    WRL_Source source = WRL_ReadSource(path);
    d3D_PgonsA model = CollectSource<PgonsResult>(source, path).list;
    for (int i = 0; i < model.GetCount(); ++i) {
        d3D_Pgons1& set = model.At(i);
        // Sets without a texture are skipped, so their empty name is not made into a path.
        if (!set.GetTexture().empty())
            set.SetTexture(ResolveTexturePath(path, set.GetTexture()));
    }
    // The same turn and factor as in GonsA_FromWRL; a change to one has to be made in both, or the
    // two readers give different models for one file.
    if (!source.signature) {
        model.Rotate(P3(M_PI / 2, 0, 0));
        model.Scale(P3(1000, 1000, 1000));
    }
    model.SetName(path.c_str());
    return model;
}
