// Every file the two write roads make, read back by programs of other makers
// (assimp with its validation, lib3mf in strict mode, xmllint against the
// format's schema, tovrmlx3d) and by the program's own readers: each reader
// takes the file without a word, and the triangles and box it finds are the
// model's. The table names the formats no peer here reads, and the writes
// the program refuses by design.
#include <gtest/gtest.h>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>

#include "app/Convert3D.h"
#include "geometry/Gons.h"
#include "import/MeshExport.h"
#include "import/MeshImport.h"
#include "meshio/Triangulate.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/Files.h"
#include "system/TextFiles.h"
#include "tests/blocklayout/TvrRoadFixture.h"
#include "tests/meshio/PgonsSetFixture.h"
#include "tests/xmlformats/Lib3mfPeer.h"

namespace {

// ---- the models ----

using pgonstest::Set;

// A box of two triangles a side.
d3D_Pgons1 Box(const std::wstring& name, int color, const P3& at, const P3& size)
{
    std::vector<P3> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(P3(at.x + (i & 1) * size.x, at.y + (i >> 1 & 1) * size.y, at.z + (i >> 2 & 1) * size.z));
    return Set(name, color, L"", points, {},
               {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}});
}

d3D_PgonsA Named(const wchar_t* name, std::vector<d3D_Pgons1> sets)
{
    d3D_PgonsA model;
    model.SetName(name);
    for (const d3D_Pgons1& set : sets)
        model.Add(set);
    return model;
}

d3D_PgonsA UnitCube(const std::wstring&) { return Named(L"cube.obj", {Box(L"cube", 0x808080, {0, 0, 0}, {1, 1, 1})}); }

// A 10 x 20 x 30 box, a set and a colour a side; two sides wear a texture
// each, a PNG and a JPEG whose names hold blanks and Japanese.
d3D_PgonsA FacesCube(const std::wstring& folder)
{
    const std::wstring png = folder + L"\\tex ture \u7dd1.png", jpg = folder + L"\\\u5199 \u771f.jpg";
    EXPECT_TRUE(CopyFileW(FromSysPath(std::string(QUELT_TEST_DATA) + "/image/codecs/alpha.png").c_str(), png.c_str(),
                          FALSE));
    EXPECT_TRUE(CopyFileW(FromSysPath(std::string(QUELT_TEST_DATA) + "/image/rgb420_17x9.jpg").c_str(), jpg.c_str(),
                          FALSE));
    const std::vector<P2> uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const auto side = [&](const wchar_t* name, int color, const std::wstring& texture, std::vector<P3> corners) {
        return Set(name, color, texture, corners, texture.empty() ? std::vector<P2>() : uvs, {{0, 1, 2}, {0, 2, 3}});
    };
    return Named(L"faces.3ds", {side(L"bottom", 0x0000FF, png, {{0, 0, 0}, {0, 20, 0}, {10, 20, 0}, {10, 0, 0}}),
                                side(L"top", 0x00FF00, jpg, {{0, 0, 30}, {10, 0, 30}, {10, 20, 30}, {0, 20, 30}}),
                                side(L"front", 0xFF0000, L"", {{0, 0, 0}, {10, 0, 0}, {10, 0, 30}, {0, 0, 30}}),
                                side(L"back", 0x00FFFF, L"", {{0, 20, 0}, {0, 20, 30}, {10, 20, 30}, {10, 20, 0}}),
                                side(L"left", 0xFF00FF, L"", {{0, 0, 0}, {0, 0, 30}, {0, 20, 30}, {0, 20, 0}}),
                                side(L"right", 0xFFFF00, L"", {{10, 0, 0}, {10, 20, 0}, {10, 20, 30}, {10, 0, 30}})});
}

// Four boxes whose names XML, quoting and identifiers must all survive.
d3D_PgonsA NamedBoxes(const std::wstring&)
{
    return Named(L"\u90e8\u54c1 & <boxes>.dxf", {Box(L"\u7dd1\u306e\u90e8\u54c1", 0x00FF00, {0, 0, 0}, {5, 5, 5}),
                                                 Box(L"blue&<part>\"q", 0xFF0000, {10, 0, 0}, {5, 5, 5}),
                                                 Box(L"2 words", 0x0000FF, {0, 10, 0}, {5, 5, 5}),
                                                 Box(L"-dash.dot", 0x404040, {10, 10, 7}, {5, 5, 5})});
}

// A sphere of 100 mm radius in 24 slices and 12 stacks (few triangles:
// the drawing road makes parts of it for every format).
d3D_PgonsA Sphere(const std::wstring&)
{
    constexpr int kSlices = 24, kStacks = 12;
    std::vector<P3> points = {{0, 0, 100}};
    for (int j = 1; j < kStacks; ++j)
        for (int i = 0; i < kSlices; ++i) {
            const double a = 2 * std::numbers::pi * i / kSlices, b = std::numbers::pi * j / kStacks;
            points.push_back(P3(100 * std::sin(b) * std::cos(a), 100 * std::sin(b) * std::sin(a), 100 * std::cos(b)));
        }
    points.push_back(P3(0, 0, -100));
    const int south = int(points.size()) - 1;
    const auto at = [](int j, int i) { return 1 + (j - 1) * kSlices + (i % kSlices); };
    std::vector<std::vector<int>> faces;
    for (int i = 0; i < kSlices; ++i) {
        faces.push_back({0, at(1, i), at(1, i + 1)});
        faces.push_back({south, at(kStacks - 1, i + 1), at(kStacks - 1, i)});
        for (int j = 1; j + 1 < kStacks; ++j) {
            faces.push_back({at(j, i), at(j + 1, i), at(j + 1, i + 1)});
            faces.push_back({at(j, i), at(j + 1, i + 1), at(j, i + 1)});
        }
    }
    return Named(L"sphere.stl", {Set(L"sphere", 0xC0C0C0, L"", points, {}, faces)});
}

// Three triangles on one edge, a triangle of collinear corners, one with a
// corner twice and a face of two corners, all inside the box of the first.
d3D_PgonsA Degenerate(const std::wstring&)
{
    return Named(L"odd.obj", {Set(L"odd", 0x2080C0, L"",
                                  {{0, 0, 0}, {0, 0, 10}, {10, 0, 5}, {-10, 0, 5}, {0, 10, 5}, {0, 0, 5}, {5, 0, 5}},
                                  {}, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {0, 5, 1}, {0, 6, 6}, {2, 3}})});
}

d3D_PgonsA Empty(const std::wstring&) { return Named(L"empty.obj", {}); }

struct ModelCase {
    const char* name;
    d3D_PgonsA (*make)(const std::wstring& folder);
    // The triangles a reader finds are compared (readers may keep or drop
    // degenerate ones); an empty model is judged by the schemas alone.
    bool counted;
    bool empty;
};
const ModelCase kModels[] = {
    {"unit cube", UnitCube, true, false},       {"faces cube", FacesCube, true, false},
    {"named boxes", NamedBoxes, true, false},   {"sphere", Sphere, true, false},
    {"degenerate", Degenerate, false, false},   {"empty", Empty, false, true},
};

// ---- what a reader finds ----

struct Figures {
    size_t triangles = 0;
    std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    void Add(double x, double y, double z)
    {
        const double p[] = {x, y, z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    // The box's sizes, smallest first: the same whatever axis turn a format makes.
    std::array<double, 3> Sizes() const
    {
        std::array<double, 3> s{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
        std::sort(s.begin(), s.end());
        return s;
    }
};

// The triangles of the faces of three corners or more (a face of n corners
// gives n - 2) and the box of their corners; of the first set that has such
// a face alone when firstSet.
Figures ModelFigures(const d3D_PgonsA& model, bool firstSet = false)
{
    Figures f;
    for (int s = 0; s < model.GetCount() && !(firstSet && f.triangles); ++s) {
        const d3D_Pgons1& set = model.ElementAt(s);
        for (const Pi3A& face : set.Faces()) {
            if (face.GetSize() < 3)
                continue;
            f.triangles += size_t(face.GetSize() - 2);
            for (const Pi3& c : face) {
                const P3 p = set.Vertices().GetAt(c.v);
                f.Add(p.x, p.y, p.z);
            }
        }
    }
    return f;
}

Figures OwnReaderFigures(const GonsA& model)
{
    Figures f;
    for (const Gons1& set : model)
        for (const GonsFaceCRef face : set.Faces()) {
            if (face.size() < 3)
                continue;
            f.triangles += face.size() - 2;
            for (const GonsCorner& c : face) {
                const Vector3<double>& p = set.Points()[size_t(c.x)];
                f.Add(p.x, p.y, p.z);
            }
        }
    return f;
}

// "" when the figures agree: the triangles when counted, and the box's sizes
// in model units or in metres.
std::string Compare(const Figures& expected, const Figures& found, bool counted)
{
    std::string text;
    if (counted && expected.triangles != found.triangles)
        text += " triangles " + std::to_string(found.triangles) + " for " + std::to_string(expected.triangles);
    const auto e = expected.Sizes(), g = found.Sizes();
    bool same = false;
    for (double scale : {1.0, 0.001}) {
        bool all = true;
        for (int a = 0; a < 3; ++a)
            all = all && std::abs(g[a] - e[a] * scale) <= 1e-4 * (1 + e[2] * scale);
        same = same || all;
    }
    if (!same)
        text += " box " + std::to_string(g[0]) + " x " + std::to_string(g[1]) + " x " + std::to_string(g[2]) +
                " for " + std::to_string(e[0]) + " x " + std::to_string(e[1]) + " x " + std::to_string(e[2]);
    return text;
}

// ---- the peers ----

enum Peer : unsigned {
    NoPeer = 0,          // no other maker's program here reads the format
    Assimp = 1,          // assimp, validating what it builds
    AssimpAsObj = 2,     // assimp reading the file as OBJ text
    X3dSchema = 4,       // xmllint against the X3D 3.3 schema
    ColladaSchema = 8,   // xmllint against the COLLADA 1.4.1 schema
    Lib3mfStrict = 16,   // lib3mf, every warning an error
    Vrml = 32,           // tovrmlx3d, no warning
    WellFormed = 64,     // xmllint, no schema
    Own = 128,           // the program's own mesh import
    // assimp reading an AMF: its importer takes the first <volume> of a
    // <mesh> alone (several volumes of one object are valid AMF, and the
    // writers put a set a volume), so it is judged on the first set.
    AssimpFirstVolume = 256,
};

enum PeerRoad : unsigned { MeshRoad = 1, DrawingRoad = 2 };

// A write the program refuses by design; the table expects the refusal.
enum Refusal {
    Writes,
    EmptyModel,    // a model without a point (the efk header holds their box)
    OnDrawingRoad, // the parts writers have no STL writer
};

struct PeerFormat {
    const wchar_t* ext;
    unsigned roads;
    unsigned peers;
    Refusal refuses = Writes;
};
// No other maker's program here reads mqo, dqv, ew7, efk, tvk, tvr or efw:
// the program's own readers alone judge the first four, and only that the
// last three are written.
const PeerFormat kPeerFormats[] = {
    {L"obj", MeshRoad | DrawingRoad, Assimp | Own},
    {L"eqa", MeshRoad | DrawingRoad, AssimpAsObj | Own},
    {L"ply", MeshRoad | DrawingRoad, Assimp | Own},
    {L"ac", MeshRoad | DrawingRoad, Assimp | Own},
    {L"3ds", MeshRoad | DrawingRoad, Assimp | Own},
    {L"stl", MeshRoad | DrawingRoad, Assimp | Own, OnDrawingRoad},
    {L"amf", MeshRoad | DrawingRoad, AssimpFirstVolume | Own},
    {L"3mf", MeshRoad | DrawingRoad, Lib3mfStrict | Assimp | Own},
    {L"x3d", MeshRoad | DrawingRoad, X3dSchema | Assimp | Own},
    {L"dae", MeshRoad | DrawingRoad, ColladaSchema | Assimp | Own},
    {L"zae", MeshRoad, Assimp | Own},
    {L"wrl", MeshRoad | DrawingRoad, Vrml | Own},
    {L"x3dv", MeshRoad | DrawingRoad, Vrml | Own},
    {L"ey7", MeshRoad, Vrml | Own},
    {L"svg", DrawingRoad, WellFormed},
    {L"mqo", MeshRoad | DrawingRoad, NoPeer | Own},
    {L"dqv", MeshRoad | DrawingRoad, NoPeer | Own},
    {L"ew7", MeshRoad | DrawingRoad, NoPeer | Own},
    {L"efk", MeshRoad, NoPeer | Own, EmptyModel},
    {L"tvk", DrawingRoad, NoPeer},
    {L"tvr", DrawingRoad, NoPeer},
    {L"efw", DrawingRoad, NoPeer},
};

std::string Schema(const char* rel) { return std::string(QUELT_TEST_DATA) + "/schemas/" + rel; }

// What xmllint says of the files that do not validate, each named (nothing
// when all do); without a schema, whether they are well-formed. One run
// reads the schema once for all files. The schemas' imports come from the
// catalog beside them, never from the network.
std::string XmlLint(const std::vector<std::string>& files, const std::string& schema)
{
    std::vector<std::string> args = {Schema("catalog.xml"), schema};
    args.insert(args.end(), files.begin(), files.end());
    // The last argument, RunShOutput's output file, is left out of the list.
    return RunShOutput("c=\"$0\"; s=\"$1\"; shift; k=$#; "
                       "for f do k=$((k - 1)); [ \"$k\" -gt 0 ] && set -- \"$@\" \"$f\"; shift; done; "
                       "out=$(XML_CATALOG_FILES=\"$c\" xmllint --nonet --noout ${s:+--schema \"$s\"} \"$@\" 2>&1) || "
                       "printf '%s\\n' \"$out\" | grep -v ' validates$' | head -c 3000",
                       args);
}

// The schema (empty: none) each xmllint peer of the format judges by.
std::vector<std::string> XmlSchemas(const PeerFormat& format)
{
    std::vector<std::string> schemas;
    if (format.peers & X3dSchema)
        schemas.push_back(Schema("x3d/x3d-3.3.xsd"));
    if (format.peers & ColladaSchema)
        schemas.push_back(Schema("collada/collada_schema_1_4_1.xsd"));
    if (format.peers & WellFormed)
        schemas.push_back("");
    return schemas;
}

// tovrmlx3d's words on the file (read under a VRML 2 name when its
// extension is another); nothing when it reads the file without a warning.
std::string Tovrmlx3d(const std::string& file)
{
    return RunShOutput("f=\"$0\"; case \"$f\" in *.wrl|*.x3dv) ;; *) cp \"$f\" \"$f.wrl\" && f=\"$f.wrl\";; esac; "
                       "tovrmlx3d \"$f\" 2>&1 >/dev/null | head -c 1500",
                       {file});
}

std::string AssimpRead(const std::string& file, bool asObj, const Figures& expected, bool counted)
{
    const unsigned flags = aiProcess_ValidateDataStructure | aiProcess_Triangulate | aiProcess_PreTransformVertices;
    std::string bytes;
    if (asObj)
        bytes = ReadSysFile(file);
    const aiScene* scene = asObj ? aiImportFileFromMemory(bytes.data(), unsigned(bytes.size()), flags, "obj")
                                 : aiImportFile(file.c_str(), flags);
    if (!scene)
        return std::string(" refused: ") + aiGetErrorString();
    Figures found;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            if (mesh->mFaces[f].mNumIndices != 3)
                continue;
            ++found.triangles;
            for (unsigned k = 0; k < 3; ++k) {
                const aiVector3D& v = mesh->mVertices[mesh->mFaces[f].mIndices[k]];
                found.Add(v.x, v.y, v.z);
            }
        }
    }
    aiReleaseImport(scene);
    return Compare(expected, found, counted);
}

// Every failure of the peers of the format on the file, one a line
// (xmllint's apart: see XmlLint).
std::string Judge(const std::wstring& path, const PeerFormat& format, const ModelCase& model, const d3D_PgonsA& written)
{
    const Figures expected = ModelFigures(written);
    const std::string file = ToSysPath(path);
    std::string failures;
    const auto add = [&](const char* peer, const std::string& said) {
        if (!said.empty())
            failures += std::string(peer) + ":" + (said[0] == ' ' ? "" : " ") + said + "\n";
    };
    const bool meshes = !model.empty;
    if (format.peers & (Assimp | AssimpAsObj) && meshes)
        add("assimp", AssimpRead(file, format.peers & AssimpAsObj, expected, model.counted));
    if (format.peers & AssimpFirstVolume && meshes)
        add("assimp", AssimpRead(file, false, ModelFigures(written, true), model.counted));
    if (format.peers & Vrml)
        add("tovrmlx3d", Tovrmlx3d(file));
    if (format.peers & Lib3mfStrict) {
        const Lib3mfStrictRead read = Lib3mfReadStrict(file);
        add("lib3mf", read.read ? read.warnings : " refused\n" + read.warnings);
        if (read.read && model.counted && read.triangles != expected.triangles)
            add("lib3mf", " triangles " + std::to_string(read.triangles));
    }
    if (format.peers & Own && meshes)
        add("own reader", Compare(expected, OwnReaderFigures(GonsA_FromFile(path.c_str())), model.counted));
    return failures;
}

// The program's start-up hooks (the TVR layout builder) in a private store.
class WritePeersTest : public TvrRoadFixture {
protected:
    // Writes every model through the road in each format of the road and
    // has the format's peers read the file; xmllint reads the files of each
    // schema at the end.
    void WriteAndJudge(PeerRoad road)
    {
        std::map<std::string, std::vector<std::string>> bySchema;
        for (const ModelCase& m : kModels) {
            SCOPED_TRACE(m.name);
            const std::wstring folder = m_env.Wide("/" + std::to_string(&m - kModels));
            ASSERT_TRUE(CreateFolders(folder));
            const d3D_PgonsA model = m.make(folder);
            for (const PeerFormat& format : kPeerFormats) {
                if (!(format.roads & road))
                    continue;
                SCOPED_TRACE(WideToUtf8(format.ext));
                const std::wstring path = folder + L"\\out" + (road == MeshRoad ? L"A." : L"B.") + format.ext;
                if ((m.empty && format.refuses == EmptyModel) ||
                    (road == DrawingRoad && format.refuses == OnDrawingRoad)) {
                    EXPECT_FALSE(Write(road, model, path));
                    continue;
                }
                ASSERT_TRUE(Write(road, model, path));
                const std::string failures = Judge(path, format, m, model);
                EXPECT_EQ("", failures);
                for (const std::string& schema : XmlSchemas(format))
                    bySchema[schema].push_back(ToSysPath(path));
            }
        }
        for (const auto& [schema, files] : bySchema)
            EXPECT_EQ("", XmlLint(files, schema)) << "xmllint " << schema;
    }

    static bool Write(PeerRoad road, const d3D_PgonsA& model, const std::wstring& path)
    {
        if (road == MeshRoad)
            return GonsA_Save(To_Triangulate(GonsA::GonsA_Pgons(model)), path);
        Convert3D convert;
        convert.m_pgons = model;
        convert.Parts();
        return convert.Write(path, false);
    }
};

TEST_F(WritePeersTest, MeshRoadFilesReadByPeers) { WriteAndJudge(MeshRoad); }

TEST_F(WritePeersTest, DrawingRoadFilesReadByPeers) { WriteAndJudge(DrawingRoad); }

} // namespace
