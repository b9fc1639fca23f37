// The moving form of the mesh-to-sets conversion gives the copying form's
// sets bit for bit and leaves the mesh empty.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "geometry/Gons.h"
#include "geometry/PgonsFromMesh.h"

namespace {

// Every item of two arrays, bit for bit.
template <typename A> bool SameBits(const A& a, const A& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        const auto x = a.GetAt(i), y = b.GetAt(i);
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return false;
    }
    return true;
}

// The two forms' sets, every list bit for bit and the material.
void ExpectSameSets(const d3D_PgonsA& taken, const d3D_PgonsA& copied)
{
    EXPECT_EQ(taken.GetName(), copied.GetName());
    ASSERT_EQ(taken.GetCount(), copied.GetCount());
    for (int i = 0; i < taken.GetCount(); ++i) {
        const d3D_Pgons1 &a = taken.ElementAt(i), &b = copied.ElementAt(i);
        EXPECT_EQ(a.KeyText(), b.KeyText()) << i;
        EXPECT_EQ(a.GetName(), b.GetName()) << i;
        EXPECT_EQ(a.GetTexture(), b.GetTexture()) << i;
        EXPECT_EQ(a.GetColor(), b.GetColor()) << i;
        EXPECT_TRUE(SameBits(a.Vertices(), b.Vertices())) << i;
        EXPECT_TRUE(SameBits(a.Normals(), b.Normals())) << i;
        EXPECT_TRUE(SameBits(a.TexCoords(), b.TexCoords())) << i;
        EXPECT_TRUE(SameBits(a.Edges(), b.Edges())) << i;
        ASSERT_EQ(a.Faces().GetSize(), b.Faces().GetSize()) << i;
        for (int f = 0; f < a.Faces().GetSize(); ++f)
            EXPECT_TRUE(SameBits(a.Faces().GetAt(f), b.Faces().GetAt(f))) << i << " face " << f;
    }
}

// The mesh handed over becomes the sets the copying conversion makes, every
// list and the material of each set, and is left empty.
TEST(PgonsFromMesh, MeshHandedOverGivesTheSetsOfTheCopyingConversion)
{
    Gons shaded;
    shaded.SetPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, -0.0}, {0, 1, 2}});
    shaded.SetNormals({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}});
    shaded.SetTexCoords({{0, 0}, {0.5, 1}});
    shaded.SetFaces({{{0, 0, 0}, {1, 1, 1}, {2, 2, -1}, {3, 0, 0}}, {{0, 2, 1}, {2, -1, -1}, {7, 5, 9}}, {}});
    shaded.SetLines({{0, 1, 2}, {3}});
    GonsA mesh;
    mesh.SetName(L"model");
    mesh.push_back(Gons1::Gons1_Set(shaded, 0x123456, L"wood.png", L"first"));
    mesh.push_back(Gons1::Gons1_Set(Gons(), 0x654321, L"", L"empty"));
    const d3D_PgonsA copied = d3D_PgonsA::d3D_PgonsA_Gons(mesh);
    const d3D_PgonsA taken = PgonsA_FromMesh(std::move(mesh));
    EXPECT_TRUE(mesh.empty());
    ExpectSameSets(taken, copied);
    EXPECT_EQ(taken.ElementAt(0).Faces().GetSize(), 3);
}

// A mesh large enough for every list to outgrow its first room: 3,000
// points, normals and texture coordinates, 2,000 faces of 1 to 6 corners,
// 500 lines; with the signed zero and a NaN among the values.
TEST(PgonsFromMesh, LargeMeshGivesTheSetsOfTheCopyingConversion)
{
    std::mt19937 rng(62);
    std::uniform_real_distribution<double> any(-10, 10);
    Vector3List points, normals;
    Vector2List texCoords;
    for (int i = 0; i < 3000; ++i) {
        points.push_back({any(rng), i == 7 ? -0.0 : any(rng), any(rng)});
        normals.push_back({any(rng), any(rng), i == 9 ? std::nan("") : any(rng)});
        texCoords.push_back({any(rng), any(rng)});
    }
    GonsFaceList faces;
    for (int f = 0; f < 2000; ++f) {
        GonsFace corners;
        for (int c = 0; c < 1 + f % 6; ++c)
            corners.push_back({int(rng() % 3000), int(rng() % 3000), int(rng() % 3000)});
        faces.push_back(corners);
    }
    GonsLineList lines;
    for (int l = 0; l < 500; ++l)
        lines.push_back({int(rng() % 3000), int(rng() % 3000), int(rng() % 3000)});
    Gons big;
    big.SetPoints(points);
    big.SetNormals(normals);
    big.SetTexCoords(texCoords);
    big.SetFaces(faces);
    big.SetLines(lines);
    GonsA mesh;
    mesh.push_back(Gons1::Gons1_Set(big, 0x102030, L"", L"big"));
    ExpectSameSets(PgonsA_FromMesh(GonsA(mesh)), d3D_PgonsA::d3D_PgonsA_Gons(mesh));
}

} // namespace
