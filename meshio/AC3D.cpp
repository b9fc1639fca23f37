/*
 * Reads an AC3D text file in two passes over its lines and turns the object records into polygon
 * sets. The first pass gathers the material colours and finds the line where the objects begin;
 * the second, a small state machine, starts there and so needs the first one's result. Both
 * loaders share these records and the step that builds faces and colour from them, and differ in
 * how they find textures and make normals. They turn the model only after all its parts are in.
 */
#include "meshio/AC3D.h"

#include <cmath>
#include <utility>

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
#include "system/TextFiles.h"

namespace {

const wchar_t* const kBlanks = L" \t\r\n";
constexpr int kWhite = 0xFFFFFF;

WStrVec Words(const std::wstring& line) { return SplitTokens(line, kBlanks); }

int Int(const std::wstring& w) { return ToInt(w); }
double Num(const std::wstring& w) { return ToDouble(w.c_str()); }

// First pass: the MATERIAL colours and the line at which the objects start.
class MaterialPass {
public:
    explicit MaterialPass(std::vector<int>& materials) : m_materials(materials) {}

    // Returns false to end the scan, which happens only at the first "kids" after "OBJECT world";
    // MATERIAL lines past that are not collected.
    bool Line(const std::wstring& line)
    {
        const WStrVec w = Words(line);
        // Blank lines count too, because the second pass counts every line it is given.
        ++m_number;
        if (w.empty())
            return true;
        if (w[0] == L"OBJECT" && w.size() >= 2 && w[1] == L"world") {
            // The zero-based index of the world line itself, kept in case no "kids" follows. With
            // the world on the fifth line and "kids" on the sixth, this sets 4 and the later
            // assignment 6, so the second pass starts at the seventh line.
            m_start = m_number - 1;
            m_world = true;
        } else if (w[0] == L"MATERIAL") {
            m_materials.push_back(AC3D_MaterialColor(line));
        } else if (m_world && w[0] == L"kids") {
            m_start = m_number;
            return false;
        }
        return true;
    }

    size_t Start() const { return m_start; }

private:
    std::vector<int>& m_materials;
    size_t m_number = 0;
    // Stays 0 without a world object; the second pass then starts at the first line.
    size_t m_start = 0;
    bool m_world = false;
};

// Second pass: the body lines of every "OBJECT poly" block.
class ObjectPass {
public:
    explicit ObjectPass(std::vector<AC3D_Object>& objects) : m_objects(objects) {}

    // Routes a line by the current mode. Vertex and ref lines are taken by position, so no keyword
    // is looked at until their count is used up.
    void Line(const std::wstring& line)
    {
        const WStrVec w = Words(line);
        if (w.empty())
            return;
        switch (m_mode) {
        case Mode::Seek:
            if (w[0] == L"OBJECT" && w.size() >= 2 && w[1] == L"poly")
                Open();
            return;
        case Mode::Vertices:
            return Vertex(w);
        case Mode::Refs:
            return Ref(w);
        case Mode::Surfaces:
            // Only "kids" comes back as false: it ends the surface block and must still reach Body
            // below to close the object.
            if (Surface(w))
                return;
            break;
        case Mode::Body:
            break;
        }
        Body(line, w);
    }

    void Finish()
    {
        // A surface is stored by the SURF or "kids" line after it, so at the end of the file the
        // last one is still pending, whether its refs are complete or not.
        if (m_mode == Mode::Refs || m_mode == Mode::Surfaces)
            StoreSurface();
        if (m_mode != Mode::Seek)
            Close();
    }

private:
    // Seek lies between objects, Body inside one but outside its counted blocks. Refs is nested in
    // Surfaces and has a count of its own.
    enum class Mode { Seek, Body, Vertices, Surfaces, Refs };

    void Open()
    {
        m_object = AC3D_Object();
        m_loc = {};
        m_mode = Mode::Body;
    }

    void Close()
    {
        // The shift waits until the object ends, since "loc" may stand before or after the
        // vertices.
        if (m_loc.x != 0 || m_loc.y != 0 || m_loc.z != 0)
            for (Vector3<double>& p : m_object.points)
                p = {p.x + m_loc.x, p.y + m_loc.y, p.z + m_loc.z};
        m_objects.push_back(std::move(m_object));
        m_mode = Mode::Seek;
    }

    // Other keys are ignored. "kids" closes the record whatever its count, so a child poly block
    // after it opens a record of its own.
    void Body(const std::wstring& line, const WStrVec& w)
    {
        const std::wstring& key = w[0];
        if (key == L"name")
            m_object.name = AC3D_QuotedValue(line);
        else if (key == L"texture")
            m_object.texture = AC3D_QuotedValue(line);
        else if (key == L"loc" && w.size() >= 4)
            m_loc = {Num(w[1]), Num(w[2]), Num(w[3])};
        else if (key == L"numvert")
            Expect(Mode::Vertices, w);
        else if (key == L"numsurf") {
            Expect(Mode::Surfaces, w);
            m_surface = AC3D_Surface();
        } else if (key == L"kids")
            Close();
    }

    // Counted lines follow; none when the count is not above 0.
    void Expect(Mode mode, const WStrVec& w)
    {
        m_left = w.size() >= 2 ? Int(w[1]) : 0;
        if (m_left > 0)
            m_mode = mode;
    }

    void Vertex(const WStrVec& w)
    {
        // A line with fewer than three words does not use up the count: m_left counts points
        // stored, not lines read.
        if (w.size() < 3)
            return;
        m_object.points.push_back({Num(w[0]), Num(w[1]), Num(w[2])});
        if (--m_left == 0)
            m_mode = Mode::Body;
    }

    // True when the line was a surface line.
    bool Surface(const WStrVec& w)
    {
        if (w[0] == L"SURF") {
            // When this stores the last surface counted, the mode falls to Body and the lines of
            // the new one are ignored: with "numsurf 1" a second surface is dropped.
            StoreSurface();
            m_surface = AC3D_Surface();
        } else if (w[0] == L"mat") {
            m_surface.material = w.size() >= 2 ? Int(w[1]) : 0;
        } else if (w[0] == L"refs") {
            m_refsLeft = w.size() >= 2 ? Int(w[1]) : 0;
            if (m_refsLeft > 0)
                m_mode = Mode::Refs;
        } else if (w[0] == L"kids") {
            // No SURF follows the last surface, so it is stored here. The mode is set as well, for
            // a block with fewer surfaces than its count.
            StoreSurface();
            m_mode = Mode::Body;
            return false;
        }
        return true;
    }

    void Ref(const WStrVec& w)
    {
        if (w.size() < 3)
            return;
        // Index and texture coordinate are pushed together; PartOf relies on the two lists being
        // equally long.
        m_surface.refs.push_back(Int(w[0]));
        m_surface.texCoords.push_back({Num(w[1]), Num(w[2])});
        if (--m_refsLeft == 0)
            m_mode = m_left > 0 ? Mode::Surfaces : Mode::Body;
    }

    void StoreSurface()
    {
        // A surface without refs is neither stored nor counted against "numsurf".
        if (m_surface.refs.empty())
            return;
        m_object.surfaces.push_back(std::move(m_surface));
        m_surface = AC3D_Surface();
        if (--m_left <= 0 && m_mode != Mode::Seek)
            m_mode = Mode::Body;
    }

    std::vector<AC3D_Object>& m_objects;
    Mode m_mode = Mode::Seek;
    AC3D_Object m_object;
    AC3D_Surface m_surface;
    Vector3<double> m_loc;
    int m_left = 0;
    int m_refsLeft = 0;
};

// The faces and colour of an object's part; texture and normals are the
// caller's.
Gons1 PartOf(const AC3D_Object& object, const std::vector<int>& materials)
{
    Gons g;
    Vector2List tex;
    GonsFaceList faces;
    int color = kWhite;
    for (const AC3D_Surface& s : object.surfaces) {
        GonsFace face;
        for (size_t i = 0; i < s.refs.size(); ++i) {
            // Each corner gets a texture coordinate of its own: surfaces of 3 and 4 refs number
            // theirs 0 to 2 and 3 to 6.
            face.push_back({s.refs[i], -1, int(tex.size())});
            tex.push_back(s.texCoords[i]);
        }
        faces.push_back(std::move(face));
        // A part has one colour, so a later surface overrides an earlier one. An index of -1 or
        // past the list leaves the colour as it was, white at first.
        if (s.material >= 0 && size_t(s.material) < materials.size())
            color = materials[size_t(s.material)];
    }
    g.SetPoints(object.points);
    g.SetTexCoords(std::move(tex));
    // The coordinates of dropped corners stay in the texture list, so the texture indices of the
    // remaining corners still hold.
    g.SetFaces(DropCornersOutside(std::move(faces), object.points.size()));
    return Gons1::Gons1_Set(std::move(g), color, L"", object.name);
}

} // namespace

int AC3D_MaterialColor(const std::wstring& line)
{
    // The name is skipped first, so letters "rgb" inside it are not the keyword.
    size_t at = line.find(L"MATERIAL");
    at = at == std::wstring::npos ? 0 : at + 8;
    at = line.find_first_not_of(kBlanks, at);
    if (at != std::wstring::npos && line[at] == L'"') {
        const size_t close = line.find(L'"', at + 1);
        // An unclosed name leaves nothing to search, which gives white.
        at = close == std::wstring::npos ? line.size() : close + 1;
    }
    const WStrVec w = Words(at == std::wstring::npos ? std::wstring() : line.substr(at));
    for (size_t i = 0; i < w.size(); ++i)
        if (w[i] == L"rgb") {
            // The five words are "rgb", three numbers and one more: "rgb 0.5 0 0 amb" makes the
            // first channel 127, while a line ending after "rgb 0.5 0 0" gives white.
            if (w.size() - i < 5)
                return kWhite;
            return ColorFromFractions255(Num(w[i + 1]), Num(w[i + 2]), Num(w[i + 3]));
        }
    return kWhite;
}

std::wstring AC3D_QuotedValue(const std::wstring& line)
{
    const WStrVec w = Words(line);
    size_t at = line.find_first_not_of(kBlanks);
    // The steps move on to the second word and carry npos through, so a keyword standing alone
    // gives an empty text.
    at = at == std::wstring::npos ? at : line.find_first_of(kBlanks, at);
    at = at == std::wstring::npos ? at : line.find_first_not_of(kBlanks, at);
    if (at == std::wstring::npos)
        return L"";
    if (line[at] != L'"')
        return w.size() >= 2 ? UnquoteW(w[1]) : L"";
    // Searched in the line, not in the words, which would cut "my wall.bmp" at its blank. Without
    // a closing quote the text runs to the end of the line.
    const size_t close = line.find(L'"', at + 1);
    return line.substr(at + 1, close == std::wstring::npos ? std::wstring::npos : close - at - 1);
}

AC3D_File AC3D_Read(const wchar_t* path)
{
    AC3D_File file;
    MaterialPass materials(file.materials);
    ScanTextLines(path, false, [&materials](std::wstring& line) { return materials.Line(line); });
    ObjectPass objects(file.objects);
    size_t number = 0;
    const size_t start = materials.Start();
    ScanTextLines(path, false, [&](std::wstring& line) {
        if (number++ >= start)
            objects.Line(line);
        return true;
    });
    // Without this, an object still open at the last line would be lost.
    objects.Finish();
    return file;
}

namespace {

// Why the file of path shows nothing.
void ReportNoShape(const wchar_t* path, const AC3D_File& file)
{
    if (ReadHeadText(path ? path : L"", 4) != L"AC3D")
        ReportReadFailure(L"AC3D", L"先頭が AC3D ではありません", LineAt(1));
    else if (file.objects.empty())
        ReportReadFailure(L"AC3D", L"形のオブジェクト（OBJECT poly）がありません");
    else
        ReportReadFailure(L"AC3D", L"面（SURF と refs）が頂点（numvert）を指していません");
}

} // namespace

GonsA GonsA_FromAC3D(const wchar_t* path)
{
    const FileReadThreads threads(path);
    const AC3D_File file = AC3D_Read(path);
    GonsA model;
    TextureFinder textures;
    for (const AC3D_Object& object : file.objects) {
        Gons1 part = PartOf(object, file.materials);
        if (!object.texture.empty()) {
            part.SetTexture(textures.Find(path, object.texture.c_str()));
            part.SetColor(-1);
        }
        CalcNormal(part, 30);
        model.push_back(std::move(part));
    }
    if (!GonsA_HoldsShape(model))
        ReportNoShape(path, file);
    model = GonsA_Rotate(std::move(model), {M_PI / 2, 0, 0});
    model.SetName(path);
    return GonsA_ResolveTextures(std::move(model));
}

d3D_PgonsA PgonsA_FromAC3D(const wchar_t* path)
{
    const FileReadThreads threads(path);
    const AC3D_File file = AC3D_Read(path);
    d3D_PgonsA model;
    for (const AC3D_Object& object : file.objects) {
        Gons1 part = PartOf(object, file.materials);
        if (!object.texture.empty()) {
            part.SetTexture(ResolveTexturePath(path, object.texture));
            part.SetColor(-1);
        }
        // Texture and colour must be set before this, as the new set is built from the part.
        d3D_Pgons1 set = d3D_Pgons1::d3D_Pgons1_Gons1(part);
        set.CalcFaceNormals();
        model.Add(set);
    }
    model.Rotate(P3(M_PI / 2, 0, 0));
    model.SetName(path);
    return model;
}
