// The reader's straightforward form, kept as the oracle of the streaming
// reader: the whole document read into an element tree and walked as the
// format's literal rules say (names with "m:" compared as written, every
// object of every resources element, each run a copy of the whole vertex
// list). Normalised() then applies what the streaming reader does beyond
// those rules: sets of an object of several runs keep only the vertices and
// texture coordinates they use (ascending), opaque colours lose their
// alpha byte, the unit micron is 0.001.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/Gons.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "meshio/TextureFiles.h"
#include "system/NumberText.h"
#include "system/Xml_Read.h"
#include "xmlformats/ThreeMFRead.h"

namespace threemf_oracle {

// One mesh of an object, with a note of whether it had siblings. The flag travels with the set
// because the sets of all objects end in one flat list, where Normalised() could no longer tell
// which belonged together.
struct OracleSet {
    Gons1 set;
    bool ofSeveral = false; // one of several sets of its object
};

// Adds one point per vertex element, even one without attributes, so that the position in the list
// is the index a triangle's v1, v2 and v3 refer to. A missing coordinate stays 0.
inline std::vector<Vector3<double>> VerticesTo(const Xml_E& e)
{
    std::vector<Vector3<double>> list;
    for (const Xml_E& c : e.Children()) {
        if (c.Name() != L"vertex")
            continue;
        Vector3<double> p{0, 0, 0};
        for (const Xml_Attribute& a : c.Attributes()) {
            const double v = ToDouble(a.Value().c_str());
            if (a.Name() == L"x")
                p.x = v;
            else if (a.Name() == L"y")
                p.y = v;
            else if (a.Name() == L"z")
                p.z = v;
        }
        list.push_back(p);
    }
    return list;
}

inline Vector2List TextureVerticesTo(const Xml_E& e)
{
    Vector2List list;
    for (const Xml_E& c : e.Children()) {
        if (c.Name() != L"texturevertex")
            continue;
        Vector2<double> p{0, 0};
        for (const Xml_Attribute& a : c.Attributes()) {
            if (a.Name() == L"u")
                p.x = ToDouble(a.Value().c_str());
            else if (a.Name() == L"v")
                p.y = ToDouble(a.Value().c_str());
        }
        list.push_back(p);
    }
    return list;
}

// Cuts the triangles, in document order, into runs of equal properties and returns one set per
// run. A run ends only when a triangle differs from the one directly before it, so a colour that
// returns later opens a new set instead of joining the earlier one.
inline std::vector<Gons1> TrianglesTo(const Xml_E& e, const Vector3List& verts, const Vector2List& tex,
                                      const tMF_Materials& mats)
{
    std::vector<Gons1> out;
    Gons1 filling;
    if (!verts.empty())
        filling.SetPoints(verts);
    if (!tex.empty())
        filling.SetTexCoords(tex);
    std::wstring prevPid, prevColor, prevP2;
    GonsFaceList pending;
    // The colour and texture come from the last triangle of the run. The same filling object
    // serves every run, so texture coordinates taken from the texture group stay in place for
    // later runs too, while colour, texture and faces are set anew each time.
    const auto close = [&](const std::wstring& c, const std::wstring& p2) {
        const tMF_Color color = mats.FindColor(c);
        filling.SetColor(int(color.GetColor()));
        filling.SetTexture(color.GetText());
        if (!p2.empty()) {
            filling.SetTexture(mats.GetTexture2d().GetPath());
            if (!mats.GetTexture2d().GetCoords().empty())
                filling.SetTexCoords(mats.GetTexture2d().GetCoords());
        }
        filling.SetFaces(pending);
        out.push_back(filling);
        pending.clear();
    };
    for (const Xml_E& t : e.Children()) {
        if (t.Name() != L"triangle")
            continue;
        // p1 shares the slot of colorid, so whichever of the two comes later in the element wins.
        // Slot 8 stays empty.
        std::wstring a[11];
        static const wchar_t* const names[11] = {L"v1", L"v2", L"v3", L"cv1", L"cv2", L"cv3",
                                                 L"pid", L"colorid", L"p1", L"p2", L"p3"};
        for (const Xml_Attribute& at : t.Attributes())
            for (int k = 0; k < 11; ++k)
                if (at.Name() == names[k])
                    a[k == 8 ? 7 : k] = at.Value();
        const std::wstring &pid = a[6], &color = a[7], &p2 = a[9], &p3 = a[10];
        // With p2 present, p1 is a corner index and not a colour, so it may change within a run.
        // Triangles with pid 5 and p1, p2, p3 of 0, 1, 2 and then 3, 4, 5 stay together; without
        // p2, p1 going from 0 to 3 starts a new run.
        const bool continues = pid == prevPid && (!p2.empty() || color == prevColor);
        // Has to happen before the prev values are overwritten below, since the finished run is
        // described by them and not by the current triangle.
        if (!continues && !pending.empty())
            close(prevColor, prevP2);
        prevPid = pid;
        prevColor = color;
        prevP2 = p2;
        // -1 marks an index that is not given; x is the vertex and z the texture coordinate.
        GonsFace face(3, GonsCorner{-1, -1, -1});
        for (int k = 0; k < 3; ++k) {
            if (!a[k].empty())
                face[size_t(k)].x = ToInt(a[k]);
            if (!a[3 + k].empty())
                face[size_t(k)].z = ToInt(a[3 + k]);
        }
        // These indices replace any cv1, cv2 and cv3 read above, because they point into the
        // texture group's coordinates.
        if (!p2.empty()) {
            if (!color.empty())
                face[0].z = ToInt(color);
            face[1].z = ToInt(p2);
            if (!p3.empty())
                face[2].z = ToInt(p3);
        }
        pending.push_back(face);
    }
    if (!pending.empty())
        close(prevColor, prevP2);
    return out;
}

inline std::vector<OracleSet> ObjectTo(const Xml_E& e, const tMF_Materials& mats)
{
    const Xml_E mesh = e.FindElement(L"mesh");
    if (mesh.Name() != L"mesh")
        return {};
    Vector3List verts;
    Vector2List tex;
    // Vertices and texture coordinates are collected before any triangles are read, so the order
    // of the elements in the mesh does not matter. If an element is repeated, the last list of
    // vertices counts, but below only the first triangles element.
    for (const Xml_E& c : mesh.Children()) {
        if (c.Name() == L"vertices")
            verts = VerticesTo(c);
        if (c.Name() == L"texturevertices")
            tex = TextureVerticesTo(c);
    }
    std::vector<Gons1> sets;
    for (const Xml_E& c : mesh.Children())
        if (c.Name() == L"triangles") {
            sets = TrianglesTo(c, verts, tex, mats);
            break;
        }
    // The object's own material or colour applies only when its triangles form a single run; it
    // then replaces the colour and texture found there. With several runs the triangles' own
    // properties stand.
    if (sets.size() == 1) {
        const auto apply = [&](const tMF_Color& color) {
            sets[0].SetColor(int(color.GetColor()));
            sets[0].SetTexture(color.GetText());
        };
        if (!e.GetAttributeValue(L"materialid").empty())
            apply(mats.ColorOfMaterial(e.GetAttributeValue(L"materialid")));
        // Comes after the material, so colorid wins when both are given.
        if (!e.GetAttributeValue(L"colorid").empty())
            apply(mats.FindColor(e.GetAttributeValue(L"colorid")));
    }
    std::vector<OracleSet> out;
    for (Gons1& s : sets)
        out.push_back({std::move(s), sets.size() > 1});
    return out;
}

inline std::vector<OracleSet> ResourcesTo(const Xml_E& e)
{
    const tMF_Names literal;
    std::vector<tMF_Texture> textures;
    std::vector<tMF_Color> colors;
    std::vector<tMF_Material> materials;
    tMF_Texture2d group;
    // Order matters within this pass: a colour or texture group sees only the textures listed
    // before it, and a colour group replaces the colours gathered so far, while later color
    // elements add to it. The last texture group is the one kept.
    for (const Xml_E& c : e.Children()) {
        const std::wstring& n = c.Name();
        if (n == L"texture" || n == L"m:texture2d")
            textures.push_back(tMF_texture_To(c));
        if (n == L"color")
            colors.push_back(tMF_color_To(c, textures));
        if (n == L"material")
            materials.push_back(tMF_material_To(c));
        if (n == L"m:colorgroup")
            colors = tMF_colorgroup_To(c, literal);
        if (n == L"m:texture2dgroup")
            group = tMF_texture2dgroup_To(c, textures, literal);
    }
    tMF_Materials mats;
    mats.SetTextures(textures);
    mats.SetColors(colors);
    mats.SetMaterials(materials);
    mats.SetTexture2d(group);
    std::vector<OracleSet> out;
    // A second pass, so that an object may stand before the colours and materials it names.
    for (const Xml_E& c : e.Children())
        if (c.Name() == L"object")
            for (OracleSet& s : ObjectTo(c, mats))
                out.push_back(std::move(s));
    return out;
}

// Walks depth first and appends in document order. Each resources element resolves ids against its
// own tables only, and the search goes on inside it for nested ones.
inline void FindResources(const Xml_E& e, std::vector<OracleSet>& out)
{
    if (e.Name() == L"resources")
        for (OracleSet& s : ResourcesTo(e))
            out.push_back(std::move(s));
    for (const Xml_E& c : e.Children())
        FindResources(c, out);
}

// Keeps what the faces use, ascending, corners renumbered.
inline void KeepUsedAscending(Gons1& set)
{
    // Each corner's x must be a valid index into the points; z may be -1 for no texture
    // coordinate, and is then left alone.
    GonsFaceList faces = set.TakeFaces();
    std::vector<int> usedV, usedT;
    for (size_t f = 0; f < faces.size(); ++f)
        for (const GonsCorner& c : faces[f]) {
            usedV.push_back(c.x);
            if (c.z >= 0)
                usedT.push_back(c.z);
        }
    for (auto* u : {&usedV, &usedT}) {
        std::sort(u->begin(), u->end());
        u->erase(std::unique(u->begin(), u->end()), u->end());
    }
    // The new index is the position in the sorted list: with vertices 7, 2, 7 in use the list is
    // 2, 7, so 7 becomes 1 and 2 becomes 0.
    const auto rank = [](const std::vector<int>& u, int i) {
        return int(std::lower_bound(u.begin(), u.end(), i) - u.begin());
    };
    Vector3List points;
    for (int i : usedV)
        points.push_back(set.Points()[size_t(i)]);
    Vector2List tex;
    for (int i : usedT)
        tex.push_back(set.TexCoordList()[size_t(i)]);
    GonsFaceList renumbered;
    for (size_t f = 0; f < faces.size(); ++f) {
        GonsFace face = faces[f];
        for (GonsCorner& c : face) {
            c.x = rank(usedV, c.x);
            if (c.z >= 0)
                c.z = rank(usedT, c.z);
        }
        renumbered.push_back(face);
    }
    set.SetPoints(std::move(points));
    set.SetTexCoords(std::move(tex));
    set.SetFaces(std::move(renumbered));
}

// The document's model by the literal rules; empty when the root is no
// "model".
inline std::vector<OracleSet> Read(const std::wstring& path, double* unit)
{
    const Xml_E root = Xml_ReadFile(path);
    if (root.Name() != L"model")
        return {};
    static const std::pair<const wchar_t*, double> units[] = {
        {L"millimeter", 1}, {L"centimeter", 10}, {L"meter", 1000}, {L"inch", 25.4}, {L"foot", 304.8}};
    *unit = 1;
    for (const auto& u : units)
        if (root.GetAttributeValue(L"unit") == u.first)
            *unit = u.second;
    std::vector<OracleSet> out;
    for (const Xml_E& c : root.Children())
        FindResources(c, out);
    return out;
}

// Read, then what the reader adds to the literal rules (see the top).
inline GonsA Normalised(const std::wstring& path)
{
    double unit = 1;
    std::vector<OracleSet> sets = Read(path, &unit);
    // Read again because Read() hands back only the sets and a factor, not the unit's name.
    const Xml_E root = Xml_ReadFile(path);
    if (root.Name() != L"model")
        return {};
    if (root.GetAttributeValue(L"unit") == L"micron")
        unit = 0.001;
    GonsA model;
    for (OracleSet& s : sets) {
        if (s.ofSeveral)
            KeepUsedAscending(s.set);
        // Colours are held as int, so an opaque one is negative; unsigned arithmetic keeps the
        // shift free of sign bits. 0xFF0000FF becomes 0x000000FF, while 0x800000FF keeps its
        // alpha.
        const uint32_t c = uint32_t(s.set.GetColor());
        if ((c >> 24) == 0xFF)
            s.set.SetColor(int(c & 0x00FFFFFF));
        if (!s.set.GetTexture().empty())
            s.set.SetTexture(FindTextureFile(path.c_str(), s.set.GetTexture().c_str()));
        model.push_back(std::move(s.set));
    }
    model = GonsA_CalcNormal(std::move(model), false);
    model = GonsA_Scale(std::move(model), {unit, unit, unit});
    model.SetName(path.c_str());
    return model;
}

} // namespace threemf_oracle
