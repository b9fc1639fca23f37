// The OBJ writer's reference form: the whole OBJ and material texts built as
// line lists, then saved by SaveLinesUTF8. The streaming writer must give
// the same bytes; the benchmark races it.
#pragma once

#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "meshio/ExportHeader.h"
#include "meshio/GonsOps.h"
#include "meshio/OBJWrite.h"
#include "system/NumberText.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "tests/meshio/FixedStamps.h"

namespace objref {

// An entry may hold several lines, as the header and the material blocks do. Build also copies the
// mtl entries to the end of obj, so obj alone makes a complete file.
struct LineLists {
    std::vector<std::wstring> obj;
    std::vector<std::wstring> mtl;
};

// Points are printed with 15 decimals, values first cut to float with 7: a float 0.1 then gives
// 0.1, where 15 decimals would show 0.100000001490116.
inline std::wstring Num(double v, int decimals) { return DoubleToWStr(v, 0, decimals); }

inline std::wstring Hex(unsigned v)
{
    std::wostringstream s;
    s << std::hex << v;
    return s.str();
}

// Turns a set's 0-based index into the file's 1-based one: index 0 after four earlier points gives
// 5. A negative index gives empty text, and the caller's slashes keep the place, as in 5//5.
inline std::wstring Index(int i, long long offset) { return i < 0 ? L"" : std::to_wstring(i + offset + 1); }

// Corners and segments are appended with their separator, which leaves spaces after the last one.
// A polyline of one point shrinks to a bare l.
inline std::wstring Trimmed(std::wstring s)
{
    while (!s.empty() && (s.back() == L' ' || s.back() == L'\t'))
        s.pop_back();
    return s;
}

// The lists of the model for the output path, naming the given library.
inline LineLists Build(const GonsA& model, const std::wstring& path, const std::wstring& library)
{
    // Measured before the turn, so the header gives the sizes in the model's own axes.
    const ExportHeaderModel sizes = ExportHeaderModelOf(model, path, kFixedStamps);
    // Names are made unique once, on the turned copy. The usemtl lines and the material blocks
    // both read them from there, so they agree even when the model repeats a name.
    const GonsA copy = GonsA_UniqueName(GonsA_Rotate(model, {-std::numbers::pi / 2, 0, 0}));
    const std::wstring header = ExportHeaderEntries(ExportWriter::GonsObj, sizes).front();
    LineLists out;
    out.obj = {header, L"#", L"mtllib  " + library, L"#"};
    out.mtl = {header, L"#"};
    // The four sections grow side by side in one pass over the sets and are joined at the end,
    // since a section must cover every set before the next begins.
    std::vector<std::wstring> v = {L"#\t-------------------- vertex ---------------------"};
    std::vector<std::wstring> t = {L"#\t-------------------- texture --------------------"};
    std::vector<std::wstring> n = {L"#\t-------------------- normal ---------------------"};
    std::vector<std::wstring> f = {L"#\t-------------------- face -----------------------"};
    long long pv = 0, pt = 0, pn = 0;
    for (const Gons1& set : copy) {
        GonsFaceList faces;
        GonsLineList lines;
        Vector3List normals;
        Vector2List uvs;
        const Vector3List points = set.GetAll(&faces, &lines, &normals, &uvs);
        const std::wstring name = set.GetName();
        v.push_back(L"#\t" + std::to_wstring(points.size()) + L"\t" + name);
        for (const auto& p : points)
            v.push_back(L"v   " + Num(p.x, 15) + L"    " + Num(p.y, 15) + L"    " + Num(p.z, 15));
        v.push_back(L"#");
        t.push_back(L"#\t" + std::to_wstring(uvs.size()) + L"\t" + name);
        for (const auto& uv : uvs)
            t.push_back(L"vt  " + Num(float(uv.x), 7) + L"    " + Num(float(uv.y), 7));
        t.push_back(L"#");
        n.push_back(L"#\t" + std::to_wstring(normals.size()) + L"\t" + name);
        for (const auto& d : normals) {
            const Vector3<float> g{float(d.x), float(d.y), float(d.z)};
            n.push_back(L"vn  " + Num(g.x, 7) + L"    " + Num(g.y, 7) + L"    " + Num(g.z, 7) + L"    # " +
                        Hex(unsigned(DirectionClassF(g))));
        }
        n.push_back(L"#");
        f.insert(f.end(), {L"#", L"usemtl  " + name, L"g       " + name,
                           L"#\t" + std::to_wstring(faces.size()) + L"\t" + name});
        for (const GonsFaceCRef face : faces) {
            std::wstring line = face.size() < 3 ? L"#f  " : L"f   ";
            for (const GonsCorner& c : face)
                line += Index(c.x, pv) + L"/" + Index(c.z, pt) + L"/" + Index(c.y, pn) + L"    ";
            f.push_back(Trimmed(line));
        }
        f.push_back(L"g       " + name);
        for (const GonsLine& l : lines) {
            std::wstring line = L"l   ";
            for (size_t k = 1; k < l.size(); ++k)
                line += std::to_wstring(l[k - 1] + pv + 1) + L"/   " + std::to_wstring(l[k] + pv + 1) + L"/   ";
            f.push_back(Trimmed(line));
        }
        out.mtl.push_back(Material_ToMTL(set, path));
        // Moved on only after the set's faces and lines have used the old offsets. The three
        // differ when lists are missing: 12 points without normals advance pv by 12 and leave pn
        // alone.
        pv += (long long)points.size();
        pt += (long long)uvs.size();
        pn += (long long)normals.size();
    }
    for (const auto* list : {&v, &t, &n, &f, &out.mtl})
        out.obj.insert(out.obj.end(), list->begin(), list->end());
    return out;
}

// Saves the lists as the line-list writer did: the material list to the
// library path, then the OBJ text (one file for every extension but obj).
inline bool Save(const GonsA& model, const std::wstring& path, const std::wstring& library)
{
    const LineLists lists = Build(model, path, library);
    bool written = true;
    if (GetExtLower(path) == L"obj")
        written = SaveLinesUTF8(ObjMaterialLibraryPath(path, library), lists.mtl, true);
    // The save stands before written so that && cannot skip it: the OBJ is still attempted after
    // the library has failed, and the result is false.
    return SaveLinesUTF8(path, lists.obj, true) && written;
}

} // namespace objref
