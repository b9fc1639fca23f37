/*
 * Builds a 3DS chunk tree from polygon sets and saves it. PgonsA_To3DSTree tries SingleObjectTree
 * when asked to and otherwise, or when that gives up, builds with PerSetTree. Both work on a copy
 * of the model and settle the names before AddMaterials runs, because a face group refers to its
 * material by name alone. SetMesh supplies the triangles of one set to either builder, and
 * CalcLength runs last, once the whole tree is in place.
 */
#include "cad/PgonsTo3DS.h"

#include <cstring>
#include <utility>
#include <vector>

#include "cad/Chunk3DSFile.h"
#include "cad/GonsTo3DS.h"
#include "meshio/PolygonsTriangulate.h"
#include "meshio/TextureFiles.h"
#include "system/TimeText.h"

void PgonsA_CutNamesTo10(d3D_PgonsA& sets)
{
    // Two different names can become equal by the cut: "Wall_Concrete" and "Hall_Concrete" both
    // end as "l_Concrete". That is why the names are made unique again afterwards, and only if
    // something was cut.
    bool cut = false;
    for (int i = 0; i < sets.GetCount(); ++i) {
        const std::wstring name = sets.At(i).GetName();
        if (name.size() > 10) {
            sets.At(i).SetName(name.substr(name.size() - 10));
            cut = true;
        }
    }
    if (cut)
        sets.MakeMaterialNamesUnique();
}

namespace {

// The set's triangles as index-aligned lists: the points and texture
// coordinates of the drawing-side triangulation as they are ((0, 0) past
// the coordinates), each face by its first three corners.
MeshPiece SetMesh(const d3D_Pgons1& set)
{
    // The triangulation already made the coordinates one per point; a
    // second GetAll could make new ones per corner and break that.
    const d3D_Polygons tri = Polygons_Triangulate(static_cast<const d3D_Polygons&>(set));
    MeshPiece mesh;
    const P3A& points = tri.Vertices();
    const P2A& tex = tri.TexCoords();
    mesh.points.reserve(size_t(points.GetSize()));
    mesh.texCoords.reserve(size_t(points.GetSize()));
    // Both lists get one entry per point, so a face needs a single index for position and texture
    // coordinate.
    for (int i = 0; i < points.GetSize(); ++i) {
        const P3 p = points.GetAt(i);
        const P2 t = tex.GetAt(i);
        mesh.points.push_back({p.x, p.y, p.z});
        mesh.texCoords.push_back({t.x, t.y});
    }
    // Faces with fewer than three corners are dropped, so the mesh can hold fewer faces than the
    // triangulation.
    for (int f = 0; f < tri.GetCount(); ++f) {
        const Pi3A& face = tri.Faces()[f];
        if (face.GetSize() >= 3)
            mesh.faces.push_back({face.GetAt(0).v, face.GetAt(1).v, face.GetAt(2).v, 0});
    }
    return mesh;
}

void AddMaterials(Chunk_3DS& edit, const d3D_PgonsA& sets, const std::wstring& outputPath)
{
    for (int i = 0; i < sets.GetCount(); ++i) {
        const d3D_Pgons1& set = sets.ElementAt(i);
        // The set's own colour is used only when there is no texture path to write. The name must
        // be the same string that the face groups get later.
        const std::wstring texture = TexturePathForOutput(outputPath, set.GetTexture());
        edit.AddChild(Chunk3DS_MakeMaterial(set.GetName(), texture.empty() ? set.GetColor() : 0xFFFFFF, texture));
    }
}

// 0x4100: points, texture coordinates, axes, faces with the groups.
Chunk_3DS MakeMesh(const MeshPiece& mesh, std::vector<Chunk_3DS> groups)
{
    Chunk_3DS chunk(0x4100);
    chunk.AddChild(Chunk3DS_MakePoints(mesh.points));
    chunk.AddChild(Chunk3DS_MakeTexCoords(mesh.texCoords));
    chunk.AddChild(Chunk3DS_MakeAxes());
    // The groups go inside the face list chunk, not beside it, since their numbers are indexes
    // into that list.
    Chunk_3DS faces = Chunk3DS_MakeFaceList(mesh.faces);
    for (Chunk_3DS& g : groups)
        faces.AddChild(std::move(g));
    chunk.AddChild(std::move(faces));
    return chunk;
}

Chunk_3DS Object(const std::wstring& name, Chunk_3DS mesh)
{
    Chunk_3DS object = Chunk3DS_MakeObject(name);
    object.AddChild(std::move(mesh));
    return object;
}

Chunk_3DS PerSetTree(const d3D_PgonsA& model, const std::wstring& outputPath)
{
    d3D_PgonsA sets;
    sets.Copy(model);
    sets.MakeMaterialNamesUnique();
    PgonsA_CutNamesTo10(sets);
    Chunk_3DS main(0x4D4D), edit(0x3D3D);
    AddMaterials(edit, sets, outputPath);
    // Each piece's mesh and the material its group names; then the pieces'
    // own object names by the same unique-name rule.
    std::vector<MeshPiece> pieces;
    // pieces, names and groupNames grow together: entry k of each belongs to the same piece. A set
    // cut into three pieces adds its name three times. names then becomes unique per object, while
    // groupNames keeps the shared material name, so the three objects still use one material.
    d3D_PgonsA names;
    std::vector<std::wstring> groupNames;
    for (int i = 0; i < sets.GetCount(); ++i) {
        const std::wstring name = sets.ElementAt(i).GetName();
        for (MeshPiece& piece : Cut3DSPieces(SetMesh(sets.ElementAt(i)))) {
            pieces.push_back(std::move(piece));
            d3D_Pgons1 named;
            named.SetName(name);
            names.Add(named);
            groupNames.push_back(name);
        }
        // Dropping the set here keeps memory down. It is possible only because the materials are
        // already made and the name has been copied.
        sets.At(i) = d3D_Pgons1(); // its lists live in the pieces now
    }
    names.MakeMaterialNamesUnique();
    PgonsA_CutNamesTo10(names);
    for (size_t k = 0; k < pieces.size(); ++k) {
        // A piece comes from one set, so its single group lists all its faces. The 16-bit index
        // holds because a piece has at most 65535 faces.
        std::vector<uint16_t> all(pieces[k].faces.size());
        for (size_t j = 0; j < all.size(); ++j)
            all[j] = uint16_t(j);
        std::vector<Chunk_3DS> groups;
        groups.push_back(Chunk3DS_MakeFaceGroup(all, groupNames[k]));
        edit.AddChild(Object(names.ElementAt(int(k)).GetName(), MakeMesh(pieces[k], std::move(groups))));
        // The chunks now hold this piece's data, so its lists are released before the next one is
        // built.
        pieces[k] = MeshPiece();
    }
    main.AddChild(std::move(edit));
    main.CalcLength();
    return main;
}

// The single-object tree; false when the merged mesh passes the 3DS limits.
bool SingleObjectTree(const d3D_PgonsA& model, const std::wstring& outputPath, const std::wstring& dateName,
                      Chunk_3DS& main)
{
    // main is assigned only near the end, so a return of false leaves it as it was and the caller
    // can start over from the untouched model.
    d3D_PgonsA sets;
    sets.Copy(model);
    sets.MakeMaterialNamesUnique();
    MeshPiece merged;
    std::vector<Chunk_3DS> groups;
    std::wstring objectName;
    for (int i = 0; i < sets.GetCount(); ++i) {
        const std::wstring name = sets.ElementAt(i).GetName();
        objectName += name;
        MeshPiece mesh = SetMesh(sets.ElementAt(i));
        // The counts are taken before anything is appended: P is the shift for this set's point
        // indexes. With 4 points already merged, a face 0, 1, 2 becomes 4, 5, 6.
        const size_t P = merged.points.size(), F = merged.faces.size();
        // Counts past 16 bits would be cut in the file: per-set mode instead.
        if (P + mesh.points.size() > k3DSListMax || F + mesh.faces.size() > k3DSListMax)
            return false;
        merged.points.insert(merged.points.end(), mesh.points.begin(), mesh.points.end());
        merged.texCoords.insert(merged.texCoords.end(), mesh.texCoords.begin(), mesh.texCoords.end());
        // The group holds face numbers of the merged list, read before each push. If the first set
        // has 2 faces, the second set's group starts at 2.
        std::vector<uint16_t> group;
        for (const PntUvFace& f : mesh.faces) {
            group.push_back(uint16_t(merged.faces.size()));
            merged.faces.push_back({f[0] + int(P), f[1] + int(P), f[2] + int(P), 0});
        }
        groups.push_back(Chunk3DS_MakeFaceGroup(group, name));
    }
    // "Roof" and "Wall" give "RoofWall", 8 characters, which is kept; adding "Door" makes 12, and
    // the date name replaces the whole text.
    if (objectName.size() > 10)
        objectName = dateName;
    Chunk_3DS edit(0x3D3D), keyframer(0xB000);
    AddMaterials(edit, sets, outputPath);
    edit.AddChild(Object(objectName, MakeMesh(merged, std::move(groups))));
    // The key node finds its object by name, so both must get the same final objectName.
    keyframer.AddChild(Chunk3DS_MakeKeyNode(objectName));
    main = Chunk_3DS(0x4D4D);
    main.AddChild(std::move(edit));
    main.AddChild(std::move(keyframer));
    main.CalcLength();
    return true;
}

void PutF32(std::vector<uint8_t>& out, float f)
{
    // The bytes are copied in machine order, which is the file's order on a little-endian machine.
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    out.insert(out.end(), b, b + 4);
}

} // namespace

Chunk_3DS Chunk3DS_MakeAxes()
{
    // Three axis vectors and then the origin, 12 floats of 4 bytes, make a payload of 48 bytes.
    std::vector<uint8_t> payload;
    for (float f : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f})
        PutF32(payload, f);
    Chunk_3DS chunk(0x4160);
    chunk.SetData(std::move(payload));
    return chunk;
}

Chunk_3DS PgonsA_To3DSTree(const d3D_PgonsA& model, const std::wstring& outputPath, bool singleObject,
                           const std::wstring& dateName)
{
    Chunk_3DS main;
    if (singleObject && SingleObjectTree(model, outputPath, dateName, main))
        return main;
    return PerSetTree(model, outputPath);
}

int PgonsA_To3DS(const d3D_PgonsA& model, const std::wstring& outputPath, bool singleObject)
{
    // The date text has 8 characters, so it fits the 10-character limit that makes it needed.
    // Per-set mode ignores it.
    Chunk_3DS tree = PgonsA_To3DSTree(model, outputPath, singleObject, NowToText(L"%Y%m%d"));
    return Chunk3DS_SaveFile(tree, outputPath);
}
