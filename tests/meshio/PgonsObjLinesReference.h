// The drawing-side OBJ writer's reference form: the OBJ and material texts
// built whole as line lists, then saved by SaveLinesUTF8. The streaming
// writer must give the same bytes; the benchmark races it.
#pragma once

#include <numbers>
#include <string>
#include <vector>

#include "geometry/d3D_Polygons.h"
#include "meshio/ExportHeader.h"
#include "meshio/OBJWrite.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/meshio/ObjLinesReference.h"

namespace pgonsref {

// Coordinates, normals and texture coordinates are all formatted here, so a change alters every
// such line of the expected text.
inline std::wstring Num(double v) { return DoubleToCStr(v, 15).Std(); }

inline std::wstring Point(const P3& p) { return Num(p.x) + L"    " + Num(p.y) + L"    " + Num(p.z); }

// Vertex, texture, normal and face lines are gathered in four separate lists while the sets are
// walked once, then joined at the end. Each kind therefore stands together in the OBJ text,
// whatever the number of sets.
inline objref::LineLists Build(const d3D_PgonsA& model, const std::wstring& path, const std::wstring& library)
{
    // Taken from the model as passed, before the copy is turned and its materials renamed.
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, path, kFixedStamps);
    d3D_PgonsA copy = model;
    copy.Rotate(P3(-std::numbers::pi / 2, 0, 0));
    // Must come before any name is read: usemtl, g and the material text all use it to refer to
    // one set's material.
    copy.MakeMaterialNamesUnique();
    const std::wstring header = ExportHeaderEntries(ExportWriter::PgonsObj, sizes).front();
    objref::LineLists out;
    out.obj = {header, L"#", L"mtllib  " + library, L"#"};
    out.mtl = {header, L"#"};
    std::vector<std::wstring> v = {L"#\t-------------------- vertex ---------------------"};
    std::vector<std::wstring> t = {L"#\t-------------------- texture --------------------"};
    std::vector<std::wstring> n = {L"#\t-------------------- normal ---------------------"};
    std::vector<std::wstring> f = {L"#\t-------------------- face -----------------------"};
    // OBJ numbers points, texture coordinates and normals through the whole file, while a set's
    // faces count from its own start. After a first set of 4 points pv is 4, and the next set's
    // first point is the file's fifth.
    long long pv = 0, pt = 0, pn = 0;
    for (int s = 0; s < copy.GetCount(); ++s) {
        d3D_Pgons1 set = copy.GetAt(s);
        Pi3AArray faces;
        P3A normals;
        P2A uvs;
        const P3A points = set.GetAll(&faces, nullptr, &normals, &uvs);
        const std::wstring name = set.GetName();
        f.insert(f.end(), {L"#", L"usemtl  " + name, L"g       " + name});
        out.mtl.push_back(PgonsA_ToMTL(set, path));
        v.push_back(L"#\t" + std::to_wstring(points.GetSize()) + L"\t" + name);
        for (const P3& p : points)
            v.push_back(L"v   " + Point(p));
        v.push_back(L"#");
        n.push_back(L"#\t" + std::to_wstring(normals.GetSize()) + L"\t" + name);
        for (const P3& d : normals)
            n.push_back(L"vn  " + Point(d) + L"   # " + objref::Hex(unsigned(d.DirectionClass())));
        n.push_back(L"#");
        t.push_back(L"#\t" + std::to_wstring(uvs.GetSize()) + L"\t" + name);
        for (const P2& uv : uvs)
            t.push_back(L"vt  " + Num(uv.x) + L"    " + Num(uv.y));
        t.push_back(L"#");
        f.push_back(L"#\t" + std::to_wstring(faces.GetSize()) + L"\t" + name);
        for (const Pi3A& face : faces) {
            // An OBJ face needs three corners, so a shorter one is written as a comment line. It
            // still counts in the number above the list.
            std::wstring line = face.GetSize() < 3 ? L"#f  " : L"f   ";
            for (const Pi3& c : face)
                line += objref::Index(c.v, pv) + L"/" + objref::Index(c.t, pt) + L"/" + objref::Index(c.n, pn) + L"    ";
            f.push_back(objref::Trimmed(line));
        }
        // Raised only after the set's faces are written, since those need the totals of the sets
        // before it.
        pv += points.GetSize();
        pt += uvs.GetSize();
        pn += normals.GetSize();
    }
    // The material lines, with their own header, also close the OBJ text.
    for (const auto* list : {&v, &t, &n, &f, &out.mtl})
        out.obj.insert(out.obj.end(), list->begin(), list->end());
    return out;
}

// Saves the lists as the line-list writer did: the material list to the
// library path, then the OBJ text (one file for every extension but obj).
inline bool Save(const d3D_PgonsA& model, const std::wstring& path, const std::wstring& library)
{
    const objref::LineLists lists = Build(model, path, library);
    bool written = true;
    if (GetExtLower(path) == L"obj")
        written = SaveLinesUTF8(ObjMaterialLibraryPath(path, library), lists.mtl, true);
    // The save stands before the && so that the OBJ text is written even when the material file
    // failed; the result is true only if both succeeded.
    return SaveLinesUTF8(path, lists.obj, true) && written;
}

} // namespace pgonsref
