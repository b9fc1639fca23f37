#include "cad/Chunk3DSToGons.h"

#include <algorithm>

#include "cad/Chunk3DSFile.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/ModelShape.h"
#include "meshio/ReadThreads.h"
#include "meshio/TextureFiles.h"
#include "system/Message.h"
#include "system/ReadFailure.h"
#include "system/TeamLoop.h"

std::vector<Material> Chunk3DS_ReadMaterials(const Chunk_3DS& edit)
{
    std::vector<Material> table;
    for (const Chunk_3DS& mat : edit.Children()) {
        if (!mat.IsID(0xAFFF))
            continue;
        Material m(L"", L"", kPgonsDefaultColor);
        for (const Chunk_3DS& c : mat.Children()) {
            if (c.IsID(0xA000)) {
                m.SetName(c.GetName());
            } else if (c.IsID(0xA020)) {
                if (const Chunk_3DS* colour = c.FindChildPtr(0x0011))
                    m.SetColor(int(colour->GetValue32()));
            } else if (c.IsID(0xA200)) {
                if (const Chunk_3DS* map = c.FindChildPtr(0xA300))
                    m.SetTexture(map->GetName());
            }
        }
        table.push_back(m);
    }
    return table;
}

namespace {

const Chunk_3DS* FirstChildOf(const Chunk_3DS& parent, uint16_t id)
{
    for (const Chunk_3DS& c : parent.Children())
        if (c.IsID(id))
            return &c;
    return nullptr;
}

void Material_TakeFrom(Gons1& set, const std::vector<Material>& table, const std::wstring& name)
{
    for (const Material& m : table)
        if (m.GetName() == name) {
            set.SetName(m.GetName());
            set.SetTexture(m.GetTexture());
            set.SetColor(m.GetColor());
            return;
        }
}

// The lists of one object's triangle mesh; null without a face list.
struct ObjectMesh {
    const Chunk_3DS* faces = nullptr;
    const Chunk_3DS* points = nullptr;
    const Chunk_3DS* texCoords = nullptr;

    explicit ObjectMesh(const Chunk_3DS& object)
    {
        const Chunk_3DS* mesh = object.FindChildPtr(0x4100);
        faces = mesh ? mesh->FindChildPtr(0x4120) : nullptr;
        if (faces) {
            points = mesh->FindChildPtr(0x4110);
            texCoords = mesh->FindChildPtr(0x4140);
        }
    }
};

bool FaceInside(const Chunk_3DS::Face& f, size_t pointCount)
{
    return f[0] < pointCount && f[1] < pointCount && f[2] < pointCount;
}

// The faces the group lists that exist and name the object's points, as
// corner lists (a, -1, a).
GonsFaceList GroupFaces(const Chunk_3DS& group, const std::vector<Chunk_3DS::Face>& faces, size_t pointCount,
                        Chunk3DSDrops& drops)
{
    GonsFaceList list;
    list.reserve(group.IndexList().size(), 3 * group.IndexList().size());
    for (uint16_t index : group.IndexList()) {
        if (index >= faces.size()) {
            ++drops.indices;
            continue;
        }
        const Chunk_3DS::Face& f = faces[index];
        if (FaceInside(f, pointCount))
            list.push_back({{f[0], -1, f[0]}, {f[1], -1, f[1]}, {f[2], -1, f[2]}});
    }
    return list;
}

// The object's sets, one per 0x4130 group in order; each group keeps the
// material of the one before unless it names its own.
GonsA ObjectSets(const ObjectMesh& mesh, const std::vector<Material>& table, Chunk3DSDrops& drops)
{
    GonsA sets;
    if (!mesh.faces)
        return sets;
    const std::vector<Chunk_3DS::Face>& faces = mesh.faces->Faces();
    Vector3List points = mesh.points ? Vector3ListFromFloat(mesh.points->Points()) : Vector3List();
    Vector2List texCoords = mesh.texCoords ? Vector2ListFromFloat(mesh.texCoords->TexCoords()) : Vector2List();
    for (const Chunk_3DS::Face& f : faces)
        drops.faces += !FaceInside(f, points.size());
    const std::vector<Chunk_3DS>& children = mesh.faces->Children();
    size_t lastGroup = children.size();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].IsID(0x4130))
            lastGroup = i;
    Gons1 set;
    set.SetColor(0xC0C0C0);
    for (size_t i = 0; i < children.size(); ++i) {
        const Chunk_3DS& group = children[i];
        if (!group.IsID(0x4130))
            continue;
        GonsFaceList groupFaces = GroupFaces(group, faces, points.size(), drops);
        Material_TakeFrom(set, table, group.GetName());
        // The last group takes the object's lists; the others pack copies.
        if (i == lastGroup) {
            set.SetPoints(std::move(points));
            set.SetTexCoords(std::move(texCoords));
        } else {
            set.SetPoints(points);
            set.SetTexCoords(texCoords);
        }
        set.SetNormals({});
        set.SetFaces(std::move(groupFaces));
        Gons1_Pack(set);
        CalcNormal(set, 30);
        sets.push_back(std::move(set));
        static_cast<Material&>(set) = static_cast<const Material&>(sets.back());
    }
    return sets;
}

// The sets of the tree's objects; done(i) is called once the sets of the
// edit's child i are made, on the thread that made them.
template <typename Done> GonsA ToGonsA(const Chunk_3DS& tree, Chunk3DSDrops* drops, const Done& done)
{
    GonsA result;
    Chunk3DSDrops counted;
    const Chunk_3DS* edit = tree.IsID(0x4D4D) ? FirstChildOf(tree, 0x3D3D) : nullptr;
    if (edit) {
        const std::vector<Material> table = Chunk3DS_ReadMaterials(*edit);
        std::vector<size_t> objects;
        for (size_t c = 0; c < edit->Children().size(); ++c)
            if (edit->Children()[c].IsID(0x4000))
                objects.push_back(c);
        // The threads step one counter, an object at a time.
        MessageMFC progress(L"3DS 変換中 ...", UINT(objects.size()));
        // An object holds at most 65,535 faces: the objects are shared out
        // to the threads whole, rather than each small set's passes.
        std::vector<GonsA> sets(objects.size());
        std::vector<Chunk3DSDrops> objectDrops(objects.size());
        ForEachOnTeam(int(objects.size()), [&](int i) {
            const size_t c = objects[size_t(i)];
            sets[size_t(i)] = ObjectSets(ObjectMesh(edit->Children()[c]), table, objectDrops[size_t(i)]);
            done(c);
            progress.Step();
        });
        size_t count = 0;
        for (const GonsA& s : sets)
            count += s.size();
        result.reserve(count);
        for (size_t i = 0; i < sets.size(); ++i) {
            for (Gons1& s : sets[i])
                result.push_back(std::move(s));
            GonsA().swap(sets[i]);
            counted.faces += objectDrops[i].faces;
            counted.indices += objectDrops[i].indices;
        }
    }
    if (drops)
        *drops = counted;
    return result;
}

} // namespace

GonsA Chunk3DS_ToGonsA(const Chunk_3DS& tree, Chunk3DSDrops* drops)
{
    return ToGonsA(tree, drops, [](size_t) {});
}

GonsA Chunk3DS_ToGonsA(Chunk_3DS&& tree, Chunk3DSDrops* drops)
{
    // Each call lets go of another child: the edit's child list itself
    // stays as it is while the threads read it.
    const auto edit = std::find_if(tree.ChildrenRef().begin(), tree.ChildrenRef().end(), [](const Chunk_3DS& c) { return c.IsID(0x3D3D); });
    return ToGonsA(tree, drops, [&edit](size_t c) { std::vector<Chunk_3DS>().swap(edit->ChildrenRef()[c].ChildrenRef()); });
}

namespace {

// What a tree held that gave no shape.
struct TreeHeld {
    bool main = false, edit = false;
    size_t objects = 0;
    explicit TreeHeld(const Chunk_3DS& tree) : main(tree.IsID(0x4D4D))
    {
        const Chunk_3DS* e = main ? FirstChildOf(tree, 0x3D3D) : nullptr;
        edit = e != nullptr;
        if (e)
            objects = size_t(std::count_if(e->Children().begin(), e->Children().end(),
                                           [](const Chunk_3DS& c) { return c.IsID(0x4000); }));
    }
    // Why the tree's file shows nothing.
    void Report(const Chunk3DSDrops& drops) const
    {
        if (!main)
            ReportReadFailure(L"3DS", L"最初の chunk が 4D4D ではないか、途中で切れています", ByteAt(0));
        else if (!edit)
            ReportReadFailure(L"3DS", L"編集の chunk（3D3D）がありません");
        else if (objects == 0)
            ReportReadFailure(L"3DS", L"オブジェクトの chunk（4000）がありません");
        else if (drops.faces > 0)
            ReportReadFailure(L"3DS", L"面 " + std::to_wstring(drops.faces) + L" 個の頂点番号が頂点の外です");
        else
            ReportReadFailure(L"3DS", L"読める三角形（4110 と 4120 の chunk）がありません");
    }
};

} // namespace

GonsA GonsA_From3DS(const wchar_t* path)
{
    const FileReadThreads threads(path);
    Chunk_3DS tree = Chunk3DS_ReadFile(path);
    const TreeHeld held(tree);
    Chunk3DSDrops drops;
    GonsA model = Chunk3DS_ToGonsA(std::move(tree), &drops);
    if (!GonsA_HoldsShape(model))
        held.Report(drops);
    model.SetName(path ? path : L"");
    return GonsA_ResolveTextures(std::move(model));
}
