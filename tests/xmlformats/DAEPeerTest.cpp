// assimp's COLLADA importer as the peer of the placement: each fixture
// without a node cycle (assimp follows instance_node without a cycle check)
// gives the same placed corners, once assimp's Y-up metres are turned and
// scaled to Z-up millimetres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <assimp/cimport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "platform/SysPath.h"
#include "system/TextFiles.h"
#include "tests/common/Scratch.h"
#include "tests/xmlformats/DAEFixtures.h"
#include "xmlformats/DAEToGons.h"

using namespace daefix;

namespace {

using Corner = std::array<double, 3>;

// Writes out one position per face corner, so a point shared by two faces appears twice, as it
// does on the peer's side. Sorting by x, then y, then z makes the result independent of the order
// in which either importer stores its faces.
std::vector<Corner> OurCorners(const GonsA& model)
{
    std::vector<Corner> corners;
    for (const Gons1& set : model)
        for (const GonsFaceCRef face : set.Faces())
            for (const GonsCorner& c : face) {
                const Vector3<double>& p = set.Points()[size_t(c.x)];
                corners.push_back({p.x, p.y, p.z});
            }
    std::sort(corners.begin(), corners.end());
    return corners;
}

// assimp's corners after its pre-transform step, from its Y up in metres
// to Z up in millimetres: (x, y, z) -> (x, -z, y) x 1000.
std::vector<Corner> PeerCorners(const std::string& path)
{
    std::vector<Corner> corners;
    // The pre-transform step applies the node transforms to the vertices, so the meshes can be
    // read without walking the node tree. A failed import gives an empty list, which the size
    // comparison in the test then reports.
    const aiScene* scene = aiImportFile(path.c_str(), aiProcess_PreTransformVertices);
    if (!scene)
        return corners;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            for (unsigned k = 0; k < mesh->mFaces[f].mNumIndices; ++k) {
                const aiVector3D& v = mesh->mVertices[mesh->mFaces[f].mIndices[k]];
                // The values are widened to double before scaling. For example (1, 2, 3) becomes
                // (1000, -3000, 2000).
                corners.push_back({double(v.x) * 1000, -double(v.z) * 1000, double(v.y) * 1000});
            }
    }
    // The scene and its meshes are freed here, so the corners had to be copied out first.
    aiReleaseImport(scene);
    std::sort(corners.begin(), corners.end());
    return corners;
}

bool Near(double a, double b)
{
    // The tolerance is relative but has a floor: 0.001 at a coordinate of 1000, and 1e-6 for
    // values within 1 of zero, where a purely relative one would shrink to nothing.
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

} // namespace

TEST(DAEPeerTest, PlacedCornersAgreeWithAssimp)
{
    const std::string node = R"(<node id="n">)" + Instance("g") + "</node>";
    // The cases vary axis, unit and node transforms. In "an instance_node" both translations add
    // up: the point (1, 0, 0) moves by (1, 0, 0) in the library node and by (0, 0, 7) in the
    // scene, ending at (2, 0, 7).
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"Y up without a unit", Document(Asset("", ""), node)},
        {"Z up in millimetres", Document(Asset("Z_UP", "0.001"), node)},
        {"X up", Document(Asset("X_UP", "0.01"), node)},
        {"a translation", Plain(R"(<node id="n"><matrix>1 0 0 10 0 1 0 0 0 0 1 0 0 0 0 1</matrix>)" + Instance("g") +
                                "</node>")},
        {"a rotated and scaled parent",
         Document(Asset("Y_UP", "2"), R"(<node id="p"><rotate>0 0.6 0.8 30</rotate><scale>3 1 2</scale><node id="c">)" +
                                          Instance("g") + "</node></node>")},
        {"an instance_node",
         Plain(R"(<node id="n"><translate>0 0 7</translate><instance_node url="#lib"/></node>)",
               R"(<node id="lib"><translate>1 0 0</translate>)" + Instance("g") + "</node>")},
        {"two records", Plain(R"(<node id="a"><translate>5 0 0</translate>)" + Instance("g") +
                              R"(</node><node id="b">)" + Instance("g") + "</node>")},
    };
    const ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, and both importers read it before the next one is
        // written.
        const std::string path = dir.Path() + "/peer.dae";
        WriteSysFile(path, c.document);
        const std::vector<Corner> ours = OurCorners(GonsA_FromDAE(FromSysPath(path).c_str()));
        const std::vector<Corner> peer = PeerCorners(path);
        // Two empty lists would agree with each other, so a document that neither importer could
        // read must fail here.
        ASSERT_FALSE(ours.empty());
        // The loop below indexes both lists by the size of ours, so the test has to stop when they
        // differ.
        ASSERT_EQ(ours.size(), peer.size());
        for (size_t i = 0; i < ours.size(); ++i)
            for (size_t k = 0; k < 3; ++k)
                EXPECT_TRUE(Near(ours[i][k], peer[i][k])) << i << " " << k << ": " << ours[i][k] << " vs " << peer[i][k];
    }
}
