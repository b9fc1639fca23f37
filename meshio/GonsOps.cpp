#include "meshio/GonsOps.h"

#include <algorithm>

#include "geometry/PointList.h"
#include "system/Message.h"
#include "system/NumberText.h"
#include "system/StrTools.h"
#include "system/Xml_Read.h"

namespace {

// Index in the packed list of the value at i, found by exact value.
template <typename Pt> int Repack(int i, const std::vector<Pt>& from, std::vector<Pt>& to, UniqueIndex<Pt>& index)
{
    if (i < 0 || from.empty())
        return -1;
    return index.Add(to, i < int(from.size()) ? from[size_t(i)] : Pt{});
}

bool IsIdentity(const Vector3<double>& f) { return f.x == 1 && f.y == 1 && f.z == 1; }
bool IsNoTurn(const Vector3<double>& a) { return a.x == 0 && a.y == 0 && a.z == 0; }

int ShiftIndex(int i, int by) { return i < 0 ? i : i + by; }

} // namespace

bool Gons1_Pack(Gons1& set)
{
    GonsFaceList faces = set.TakeFaces();
    GonsLineList lines = set.TakeLines();
    const Vector3List points = set.TakePoints(), normals = set.TakeNormals();
    const Vector2List tex = set.TakeTexCoords();
    Vector3List newPoints, newNormals;
    Vector2List newTex;
    UniqueIndex<Vector3<double>> pointIndex, normalIndex;
    UniqueIndex<Vector2<double>> texIndex;
    MessageMFC progress(L"Pack ...", UINT(faces.size()));
    for (GonsFace& face : faces) {
        for (GonsCorner& c : face) {
            c.x = Repack(c.x, points, newPoints, pointIndex);
            c.y = Repack(c.y, normals, newNormals, normalIndex);
            c.z = Repack(c.z, tex, newTex, texIndex);
        }
        progress.Step();
    }
    for (GonsLine& line : lines)
        for (int& i : line)
            i = pointIndex.Add(newPoints, Vector3At(points, i));
    set.SetPoints(std::move(newPoints));
    set.SetNormals(std::move(newNormals));
    set.SetTexCoords(std::move(newTex));
    set.SetFaces(std::move(faces));
    set.SetLines(std::move(lines));
    return true;
}

bool Gons1_Append(Gons1& set, const Gons1& other)
{
    if (set.GetCountPoint() == 0) {
        set.SetPoints(other.Points());
        set.SetNormals(other.NormalList());
        set.SetTexCoords(other.TexCoordList());
        set.SetFaces(other.Faces());
        set.SetLines(other.Lines());
        return true;
    }
    const int np = set.GetCountPoint(), nn = set.GetCountNormal(), nt = int(set.TexCoordList().size());
    GonsFaceList faces;
    GonsLineList lines;
    Vector3List normals;
    Vector2List tex;
    Vector3List points = set.GetAll(&faces, &lines, &normals, &tex);
    points.insert(points.end(), other.Points().begin(), other.Points().end());
    normals.insert(normals.end(), other.NormalList().begin(), other.NormalList().end());
    tex.insert(tex.end(), other.TexCoordList().begin(), other.TexCoordList().end());
    for (GonsFace face : other.Faces()) {
        for (GonsCorner& c : face)
            c = {ShiftIndex(c.x, np), ShiftIndex(c.y, nn), ShiftIndex(c.z, nt)};
        faces.push_back(std::move(face));
    }
    for (GonsLine line : other.Lines()) {
        for (int& i : line)
            i = ShiftIndex(i, np);
        lines.push_back(std::move(line));
    }
    set.SetPoints(std::move(points));
    set.SetNormals(std::move(normals));
    set.SetTexCoords(std::move(tex));
    set.SetFaces(std::move(faces));
    set.SetLines(std::move(lines));
    return true;
}

Box3 Gons1_GetExtent(const Gons1& set) { return BoundsOfVector3(set.Points()); }

Box3 GonsA_GetExtent(const GonsA& model)
{
    if (model.empty())
        return Box3{};
    Box3 box = Gons1_GetExtent(model[0]);
    for (size_t i = 1; i < model.size(); ++i)
        box = Box3::Union(box, Gons1_GetExtent(model[i]));
    return box;
}

bool Gons1_Rotate(Gons1& set, const Vector3<double>& angles)
{
    if (IsNoTurn(angles))
        return true;
    set.SetPoints(RotateVector3List(set.Points(), angles));
    set.SetNormals(RotateVector3List(set.NormalList(), angles));
    return true;
}

GonsA GonsA_Rotate(GonsA model, const Vector3<double>& angles)
{
    if (!IsNoTurn(angles))
        for (Gons1& set : model)
            Gons1_Rotate(set, angles);
    return model;
}

bool Gons1_Scale(Gons1& set, const Vector3<double>& factors)
{
    if (IsIdentity(factors))
        return true;
    set.SetPoints(ScaleVector3List(set.Points(), factors, false));
    const int negative = (factors.x < 0) + (factors.y < 0) + (factors.z < 0);
    if (negative == 0)
        return true;
    GonsFaceList faces = set.Faces();
    if (negative % 2 == 1)
        for (GonsFace& face : faces)
            std::reverse(face.begin(), face.end());
    set.SetNormals(NormalizeVector3List(ScaleVector3List(set.NormalList(), factors, false)));
    set.SetFaces(std::move(faces));
    return true;
}

GonsA GonsA_Scale(GonsA model, const Vector3<double>& factors)
{
    if (!IsIdentity(factors))
        for (Gons1& set : model)
            Gons1_Scale(set, factors);
    return model;
}

namespace {

std::wstring Numbered(int k) { return IntToWStrPad0(k, 10, 3); }

// Empty names filled in; true when every set had one.
bool FillEmptyNames(GonsA& model)
{
    bool allEmpty = true;
    for (size_t i = 0; i < model.size(); ++i) {
        if (!model[i].GetName().empty()) {
            allEmpty = false;
            continue;
        }
        model[i].SetName(L"Gons_" + Numbered(int(i + 1)));
    }
    return allEmpty;
}

} // namespace

GonsA GonsA_UniqueName(const GonsA& model)
{
    constexpr size_t kWindow = 10000;
    GonsA copy = model;
    if (FillEmptyNames(copy))
        return copy;
    for (Gons1& set : copy) {
        const std::wstring seven = NameTo7Bit(set.GetName());
        if (seven != set.GetName())
            set.SetName(seven);
    }
    MessageMFC progress(L"unique name ...", UINT(copy.size()));
    std::vector<std::wstring> given;
    for (size_t i = 0; i < copy.size(); ++i) {
        progress.Step();
        std::wstring name = copy[i].GetName();
        const size_t from = given.size() > kWindow ? given.size() - kWindow : 0;
        for (size_t j = from; j < given.size(); ++j)
            if (name == given[j])
                name += L"_" + Numbered(int(i + 1));
        if (name != copy[i].GetName())
            copy[i].SetName(name);
        given.push_back(std::move(name));
    }
    return copy;
}

bool GonsA_AppendHandedOut(GonsA& list, const Xml_E& element, const wchar_t* name,
                           std::vector<GonsA>* handedOut)
{
    const int handed = handedOut && element.Name() == name ? Xml_HandedOutIndex(element) : -1;
    if (handed < 0 || size_t(handed) >= handedOut->size())
        return false;
    for (Gons1& set : (*handedOut)[size_t(handed)])
        list.push_back(std::move(set));
    return true;
}
