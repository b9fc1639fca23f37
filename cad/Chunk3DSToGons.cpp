#include "cad/Chunk3DSToGons.h"

#include "cad/Chunk3DSFile.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "system/Message.h"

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

// The object's faces as corner lists (a, -1, a); a face naming a point
// outside the points becomes an empty face, dropped by the groups.
GonsFaceList MeshFaces(const Chunk_3DS& faceList, size_t pointCount, Chunk3DSDrops& drops, MessageMFC& progress)
{
    GonsFaceList faces;
    faces.reserve(faceList.Faces().size());
    for (const Chunk_3DS::Face& f : faceList.Faces()) {
        GonsFace face;
        if (f[0] < pointCount && f[1] < pointCount && f[2] < pointCount)
            face = {{f[0], -1, f[0]}, {f[1], -1, f[1]}, {f[2], -1, f[2]}};
        else
            ++drops.faces;
        faces.push_back(std::move(face));
        progress.Step();
    }
    return faces;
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

void AddObject(GonsA& result, const Chunk_3DS& object, const std::vector<Material>& table, Chunk3DSDrops& drops,
               MessageMFC& progress)
{
    const Chunk_3DS* mesh = object.FindChildPtr(0x4100);
    if (!mesh)
        return;
    const Chunk_3DS* faceList = mesh->FindChildPtr(0x4120);
    if (!faceList)
        return;
    const Chunk_3DS* pointList = mesh->FindChildPtr(0x4110);
    const Chunk_3DS* texList = mesh->FindChildPtr(0x4140);
    const Vector3List points = pointList ? Vector3ListFromFloat(pointList->Points()) : Vector3List();
    const Vector2List texCoords = texList ? Vector2ListFromFloat(texList->TexCoords()) : Vector2List();
    const size_t work = faceList->Faces().size() + faceList->Children().size();
    if (work >= 10)
        progress.SetTotal(UINT(work));
    const GonsFaceList faces = MeshFaces(*faceList, points.size(), drops, progress);

    Gons1 set;
    set.SetColor(0xC0C0C0);
    for (const Chunk_3DS& group : faceList->Children()) {
        progress.Step();
        if (!group.IsID(0x4130))
            continue;
        GonsFaceList groupFaces;
        for (uint16_t index : group.IndexList()) {
            if (index >= faces.size())
                ++drops.indices;
            else if (!faces[index].empty())
                groupFaces.push_back(faces[index]);
        }
        Material_TakeFrom(set, table, group.GetName());
        set.SetPoints(points);
        set.SetTexCoords(texCoords);
        set.SetNormals({});
        set.SetFaces(std::move(groupFaces));
        Gons1_Pack(set);
        CalcNormal(set, 30);
        result.push_back(std::move(set));
        // The next group keeps this one's material unless it names its own.
        static_cast<Material&>(set) = static_cast<const Material&>(result.back());
    }
}

} // namespace

GonsA Chunk3DS_ToGonsA(const Chunk_3DS& tree, Chunk3DSDrops* drops)
{
    GonsA result;
    Chunk3DSDrops counted;
    const Chunk_3DS* edit = tree.IsID(0x4D4D) ? FirstChildOf(tree, 0x3D3D) : nullptr;
    if (edit) {
        const std::vector<Material> table = Chunk3DS_ReadMaterials(*edit);
        MessageMFC progress(L"3DS to GonsA ...", UINT(edit->Children().size()));
        for (const Chunk_3DS& object : edit->Children())
            if (object.IsID(0x4000))
                AddObject(result, object, table, counted, progress);
    }
    if (drops)
        *drops = counted;
    return result;
}

GonsA GonsA_From3DS(const wchar_t* path)
{
    GonsA model = Chunk3DS_ToGonsA(Chunk3DS_ReadFile(path));
    model.SetName(path ? path : L"");
    return GonsA_ResolveTextures(std::move(model));
}
