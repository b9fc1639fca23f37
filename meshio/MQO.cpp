/*
 * Parses the text into a tree of brace blocks, reads the material list, then sorts the faces of
 * each object into one set per material and converts the used sets. Both model types share this
 * path: ReadModel is given the object reader, and ReadObjectSets the function that adds a face.
 * Order matters inside an object, because a face block uses the points of the last vertex block
 * before it. The turn to Z-up comes last, once all objects are in the model.
 */
#include "meshio/MQO.h"

#include <algorithm>
#include <cmath>

#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelNumbers.h"
#include "meshio/ModelShape.h"
#include "meshio/ReadThreads.h"
#include "meshio/TextureFiles.h"
#include "productdata/iDocText.h"
#include "system/NumberText.h"
#include "system/ReadFailure.h"
#include "system/StrTools.h"

namespace {

const wchar_t* const kWords = L" \t\r\n";
const wchar_t* const kAttributeOpeners = L"{[(<";
constexpr int kUndefinedYellow = 0x0000FFFF;
constexpr int kUndefinedRed = 0x000000FF;

std::wstring BodyText(const Nst_E& head)
{
    // Only the first child is looked at; a head without a block gives an empty text, so callers
    // need no test of their own.
    return head.Children().empty() ? std::wstring() : head.Children()[0].Text();
}

// Calls f(keyword, value) for each bracketed attribute of the text, both
// trimmed.
template <typename F> void ForEachAttribute(const std::wstring& text, F f)
{
    // The text "V(0 1 2) M(3)" leads to the calls f("V", "0 1 2") and f("M", "3"), in text order.
    const Nst_E tree = Nst_E_FromText(text, kAttributeOpeners);
    for (const Nst_E& child : tree.Children())
        f(Trim(child.Text()), Trim(BodyText(child)));
}

int MaterialColor(const std::wstring& value)
{
    const WStrVec t = SplitTokens(value, kWords);
    if (t.size() < 4)
        return -1;
    int color = 0;
    // The first value lands in the lowest byte and the fourth in the highest: bytes 0x11, 0x22,
    // 0x33, 0x44 pack to 0x44332211.
    for (int i = 0; i < 4; ++i)
        color |= FractionByte255(ToDouble(t[size_t(i)].c_str())) << (8 * i);
    return color;
}

// The material name at the start of a line and the rest after it: a quoted
// name runs to its closing quote (blanks and brackets kept).
std::pair<std::wstring, std::wstring> NameAndRest(const std::wstring& line)
{
    size_t end = 0;
    std::wstring name;
    if (!line.empty() && line[0] == L'"') {
        // For a line starting with "a b" in quotes, close is 4, so end is 5 and the name is the 3
        // characters from place 1. Without a closing quote the whole remainder is the name and the
        // rest is empty.
        const size_t close = line.find(L'"', 1);
        end = close == std::wstring::npos ? line.size() : close + 1;
        name = line.substr(1, (close == std::wstring::npos ? line.size() : close) - 1);
    } else {
        // A line without a blank gives npos, which min turns into the line's length, so the whole
        // line becomes the name.
        end = std::min(line.find_first_of(kWords), line.size());
        name = UnquoteW(line.substr(0, end));
    }
    return {name, TrimLeft(line.substr(end), 0)};
}

Material ReadMaterialLine(const std::wstring& line)
{
    // The name is split off before the attributes are parsed, since a quoted name may itself hold
    // brackets that would otherwise open an attribute.
    const auto [name, rest] = NameAndRest(line);
    Material m(name, L"", -1);
    ForEachAttribute(rest, [&m](const std::wstring& key, const std::wstring& value) {
        if (key == L"col")
            m.SetColor(MaterialColor(value));
        else if (key == L"tex")
            m.SetTexture(UnquoteW(value));
    });
    return m;
}

void AddFaceColored(MQO_Set& set, const Vector3List& points, const MQO_Face& face, int color)
{
    // The whole point list is copied with the first face, so the vertex numbers of the file stay
    // valid in every set without renumbering. MQO_ReadObject later takes a filled point list as
    // the sign that the set is used.
    if (set.points.empty())
        set.points = points;
    GonsFace corners;
    corners.reserve(face.vertices.size());
    for (size_t i = 0; i < face.vertices.size(); ++i) {
        // The normal index stays -1, as the file's normals are not read; normals are computed
        // later from the finished set.
        GonsCorner c{-1, -1, -1};
        const int v = face.vertices[i];
        if (v >= 0 && size_t(v) < set.points.size()) {
            c.x = v;
            if (i < face.texCoords.size()) {
                set.texCoords.push_back({face.texCoords[i].x, 1 - face.texCoords[i].y});
                // Each coordinate is appended for its own corner and never shared, so its index is
                // that of the last entry: the third one appended gets 2.
                c.z = int(set.texCoords.size()) - 1;
            }
        }
        corners.push_back(c);
    }
    // Whole corners are reversed, after their coordinates are attached, so vertices 0 1 2 become 2
    // 1 0 and each keeps its own texture coordinate.
    std::reverse(corners.begin(), corners.end());
    set.faces.push_back(std::move(corners));
    // This colour matters for the "Undefined" set, which has no material copied onto it
    // afterwards.
    set.color = color;
}

// The face lines of a "face" block, each routed to the set of its material.
void ReadFaceBlock(const std::wstring& body, const Vector3List& points, std::vector<MQO_Set>& sets,
                   void (*addFace)(MQO_Set&, const Vector3List&, const MQO_Face&))
{
    // The sets must not be empty, as the last one takes the faces without a valid material. With 3
    // materials undefined is 3, so M(3), M(7) and a missing M all end there.
    const size_t undefined = sets.size() - 1;
    for (const std::wstring& raw : SplitLines(body, true)) {
        const std::wstring line = TrimLeft(raw, 0);
        if (line.empty())
            continue;
        // The corner count at the start of the line is skipped, not used; the number of corners
        // follows from the V list.
        const size_t countEnd = std::min(line.find_first_of(kWords), line.size());
        const MQO_Face face = MQO_ReadFaceAttributes(TrimLeft(line.substr(countEnd), 0));
        const bool known = face.material >= 0 && size_t(face.material) < undefined;
        addFace(sets[known ? size_t(face.material) : undefined], points, face);
    }
}

struct ObjectSets {
    std::wstring name;
    std::vector<MQO_Set> sets; // one per material, then "Undefined"
};

ObjectSets ReadObjectSets(const Nst_E& head, size_t materials,
                          void (*addFace)(MQO_Set&, const Vector3List&, const MQO_Face&))
{
    ObjectSets o;
    const std::wstring& text = head.Text();
    const size_t at = text.find(L"Object");
    // 6 is the length of "Object"; what follows it in the head, trimmed and unquoted, is the name.
    o.name = UnquoteW(Trim(at == std::wstring::npos ? std::wstring() : text.substr(at + 6)));
    o.sets.resize(materials + 1);
    Vector3List points;
    for (const Nst_E& body : head.Children())
        for (const Nst_E& block : body.Children()) {
            // A later vertex block replaces the points for the face blocks after it. Faces read
            // before any vertex block find no points, and all their corners become -1.
            if (block.Text().find(L"vertex") != std::wstring::npos)
                points = ToDouble3Array(BodyText(block), kWords);
            else if (block.Text().find(L"face") != std::wstring::npos)
                ReadFaceBlock(BodyText(block), points, o.sets, addFace);
        }
    return o;
}

std::wstring SetName(const std::wstring& object, const std::wstring& material)
{
    return !object.empty() && object != material ? object + L"_" + material : material;
}

// Moves the lists out of the set, so each set can be converted only once; ToPgons1 reads its set
// and leaves it as it is.
Gons1 ToGons1(MQO_Set&& s)
{
    Gons1 g;
    g.SetPoints(std::move(s.points));
    g.SetTexCoords(std::move(s.texCoords));
    g.SetFaces(std::move(s.faces));
    g.SetColor(s.color);
    return g;
}

d3D_Pgons1 ToPgons1(const MQO_Set& s)
{
    d3D_Pgons1 p;
    p.SetVertices(P3AFromVector3List(s.points));
    p.SetTexCoords(P2AFromVector2List(s.texCoords));
    FaceArrayFromFaceList(s.faces, &p.Faces());
    p.SetColor(s.color);
    return p;
}

// Only the brace opens a block here. The other brackets on material and face lines stay plain
// text, which ForEachAttribute splits later.
Nst_E ReadTree(const std::wstring& path) { return Nst_E_FromText(JoinLinesCrLf(ReadTextLines(path)), L"{"); }

template <typename Model, typename ReadObject> Model ReadModel(const std::wstring& path, ReadObject readObject)
{
    const Nst_E root = ReadTree(path);
    // The materials are read ahead of all objects, wherever their block stands, because their
    // number fixes how many sets each object gets.
    const std::vector<Material> materials = MQO_ReadMaterial(root);
    Model model;
    for (const Nst_E& head : root.Children())
        if (head.Text().find(L"Object") != std::wstring::npos)
            readObject(model, head, materials);
    return model;
}

} // namespace

std::vector<Material> MQO_ReadMaterial(const Nst_E& root)
{
    std::vector<Material> list;
    const auto& heads = root.Children();
    const auto found = std::find_if(heads.begin(), heads.end(),
                                    [](const Nst_E& h) { return h.Text().find(L"Material") != std::wstring::npos; });
    if (found == heads.end())
        return list;
    const std::wstring& text = found->Text();
    const uint32_t count = ToUInt(text.substr(text.find(L"Material") + 8), 10);
    // Trimming the body first removes the line break after the opening brace, which would
    // otherwise use up one of the counted lines.
    const WStrVec lines = SplitLines(TrimLeft(BodyText(*found), 0), true);
    for (size_t i = 0; i < lines.size() && i < count; ++i) {
        const std::wstring line = TrimLeft(lines[i], 0);
        if (!line.empty())
            list.push_back(ReadMaterialLine(line));
    }
    return list;
}

MQO_Face MQO_ReadFaceAttributes(const std::wstring& text)
{
    MQO_Face face;
    // Attributes may come in any order, and a repeated key overwrites the earlier value. Other
    // keys are passed over.
    ForEachAttribute(text, [&face](const std::wstring& key, const std::wstring& value) {
        if (key == L"V")
            face.vertices = ToIntArray(value, kWords);
        else if (key == L"UV")
            face.texCoords = ToDouble2Array(value, kWords);
        else if (key == L"M")
            face.material = ToInt(value);
    });
    return face;
}

void MQO_AddFace(MQO_Set& set, const Vector3List& points, const MQO_Face& face)
{
    AddFaceColored(set, points, face, kUndefinedYellow);
}

void MQO_AddFacePgons(MQO_Set& set, const Vector3List& points, const MQO_Face& face)
{
    AddFaceColored(set, points, face, kUndefinedRed);
}

GonsA MQO_ReadObject(const Nst_E& head, const std::vector<Material>& materials)
{
    ObjectSets o = ReadObjectSets(head, materials.size(), MQO_AddFace);
    GonsA out;
    for (size_t i = 0; i < materials.size(); ++i) {
        // An object without points gives no sets at all, even when it has face lines, because none
        // of its sets ever gets a point.
        if (o.sets[i].points.empty())
            continue;
        Gons1 g = ToGons1(std::move(o.sets[i]));
        g.Material::Copy(materials[i]);
        // The name is set after the material is copied, so the joined name is the one that stays.
        g.SetName(SetName(o.name, materials[i].GetName()));
        if (g.GetCountNormal() == 0)
            CalcNormal(g, 30);
        out.push_back(std::move(g));
    }
    if (!o.sets.back().points.empty()) {
        Gons1 g = ToGons1(std::move(o.sets.back()));
        g.SetName(L"Undefined");
        out.push_back(std::move(g));
    }
    return out;
}

d3D_PgonsA MQO_ReadObjectPgons(const Nst_E& head, const std::vector<Material>& materials)
{
    const ObjectSets o = ReadObjectSets(head, materials.size(), MQO_AddFacePgons);
    d3D_PgonsA out;
    for (size_t i = 0; i < materials.size(); ++i) {
        // Use is judged by faces here, not by points as in MQO_ReadObject, so a set whose faces
        // name no point is still added.
        if (o.sets[i].faces.empty())
            continue;
        d3D_Pgons1 p = ToPgons1(o.sets[i]);
        p.Material::Copy(materials[i]);
        p.SetName(SetName(o.name, materials[i].GetName()));
        if (p.GetNormalCount() == 0)
            p.CalcFaceNormals();
        out.Add(p);
    }
    if (!o.sets.back().faces.empty()) {
        d3D_Pgons1 p = ToPgons1(o.sets.back());
        p.SetName(L"Undefined");
        out.Add(p);
    }
    return out;
}

GonsA GonsA_FromMQO(const wchar_t* pathSz)
{
    const FileReadThreads threads(pathSz);
    const std::wstring path = pathSz ? pathSz : L"";
    GonsA model = ReadModel<GonsA>(path, [](GonsA& m, const Nst_E& head, const std::vector<Material>& mats) {
        for (Gons1& g : MQO_ReadObject(head, mats))
            m.push_back(std::move(g));
    });
    if (!GonsA_HoldsShape(model))
        ReportReadFailure(L"MQO", model.empty() ? L"オブジェクト（Object のチャンク）に面がありません"
                                                : L"面（face）が頂点（vertex）を指していません");
    // A quarter turn about X takes the up direction (0, 1, 0) to (0, 0, 1). The normals already
    // computed are turned along with the points.
    for (Gons1& set : model)
        Gons1_Rotate(set, {M_PI / 2, 0, 0});
    model.SetName(path.c_str());
    model.SetFlag(true);
    // The path reaches this call only through the model's name, so the name has to be set before
    // it.
    GonsA_ResolveTexturesInPlace(model);
    return model;
}

d3D_PgonsA PgonsA_FromMQO(const wchar_t* pathSz)
{
    const FileReadThreads threads(pathSz);
    const std::wstring path = pathSz ? pathSz : L"";
    d3D_PgonsA model =
        ReadModel<d3D_PgonsA>(path, [](d3D_PgonsA& m, const Nst_E& head, const std::vector<Material>& mats) {
            const d3D_PgonsA sets = MQO_ReadObjectPgons(head, mats);
            for (int i = 0; i < sets.GetCount(); ++i)
                m.Add(sets.ElementAt(i));
        });
    model.Rotate(P3(M_PI / 2, 0, 0));
    model.SetName(path.c_str());
    return model;
}
