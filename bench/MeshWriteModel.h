// The model the mesh writer benchmarks write, and the same model as an
// assimp scene for assimp's exporters.
#pragma once

#include <assimp/cexport.h>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <benchmark/benchmark.h>

#include <string>

#include "bench/HeapCounter.h"
#include "geometry/Gons.h"

// One wavy grid of side x side points per set, each point with a normal
// and a texture coordinate, two triangles per quad (2 (side - 1)^2 a set),
// every corner with all three indices; set s named "mat" s.
inline GonsA MeshWriteModel(int sets, int side)
{
    GonsA model;
    model.SetName(L"bench.3ds");
    for (int s = 0; s < sets; ++s) {
        Vector3List points, normals;
        Vector2List uvs;
        GonsFaceList faces;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                points.push_back({i * 1.25 + s * 300.0, j * 0.75, 0.001 * ((i * 37 + j * 11) % 101)});
                normals.push_back({0.01 * (i % 7), 0.02 * (j % 5), 0.99});
                uvs.push_back({i / double(side - 1), j / double(side - 1)});
            }
        faces.reserve(size_t(2 * (side - 1) * (side - 1)), size_t(6 * (side - 1) * (side - 1)));
        for (int j = 0; j + 1 < side; ++j)
            for (int i = 0; i + 1 < side; ++i) {
                const int a = j * side + i, b = a + 1, c = a + side, d = c + 1;
                faces.push_back({{a, a, a}, {b, b, b}, {d, d, d}});
                faces.push_back({{a, a, a}, {d, d, d}, {c, c, c}});
            }
        Gons1 set;
        set.SetPoints(std::move(points));
        set.SetNormals(std::move(normals));
        set.SetTexCoords(std::move(uvs));
        set.SetFaces(std::move(faces));
        set.SetName(L"mat" + std::to_wstring(s));
        set.SetColor(0x102030 * s);
        model.push_back(std::move(set));
    }
    return model;
}

// The model as an assimp scene: one mesh and one material per set.
inline aiScene* MeshWriteScene(const GonsA& model)
{
    auto* scene = new aiScene();
    scene->mRootNode = new aiNode();
    scene->mNumMeshes = scene->mNumMaterials = unsigned(model.size());
    scene->mMeshes = new aiMesh*[model.size()];
    scene->mMaterials = new aiMaterial*[model.size()];
    scene->mRootNode->mNumMeshes = unsigned(model.size());
    scene->mRootNode->mMeshes = new unsigned[model.size()];
    for (size_t s = 0; s < model.size(); ++s) {
        const Gons1& set = model[s];
        auto* mesh = new aiMesh();
        mesh->mMaterialIndex = unsigned(s);
        mesh->mNumVertices = unsigned(set.Points().size());
        mesh->mVertices = new aiVector3D[mesh->mNumVertices];
        mesh->mNormals = new aiVector3D[mesh->mNumVertices];
        mesh->mTextureCoords[0] = new aiVector3D[mesh->mNumVertices];
        mesh->mNumUVComponents[0] = 2;
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            const auto& p = set.Points()[i];
            const auto& n = set.NormalList()[i];
            const auto& t = set.TexCoordList()[i];
            mesh->mVertices[i] = aiVector3D(float(p.x), float(p.y), float(p.z));
            mesh->mNormals[i] = aiVector3D(float(n.x), float(n.y), float(n.z));
            mesh->mTextureCoords[0][i] = aiVector3D(float(t.x), float(t.y), 0);
        }
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumFaces = unsigned(set.Faces().size());
        mesh->mFaces = new aiFace[mesh->mNumFaces];
        unsigned f = 0;
        for (const GonsFaceCRef face : set.Faces()) {
            aiFace& out = mesh->mFaces[f++];
            out.mNumIndices = unsigned(face.size());
            out.mIndices = new unsigned[face.size()];
            for (size_t c = 0; c < face.size(); ++c)
                out.mIndices[c] = unsigned(face[c].x);
        }
        scene->mMeshes[s] = mesh;
        scene->mRootNode->mMeshes[s] = unsigned(s);
        auto* material = new aiMaterial();
        const aiString name(std::string("mat") + std::to_string(s));
        material->AddProperty(&name, AI_MATKEY_NAME);
        const int c = set.GetColor();
        const aiColor3D kd((c & 0xFF) / 255.f, (c >> 8 & 0xFF) / 255.f, (c >> 16 & 0xFF) / 255.f);
        material->AddProperty(&kd, 1, AI_MATKEY_COLOR_DIFFUSE);
        scene->mMaterials[s] = material;
    }
    return scene;
}

// One timed iteration of assimp's exporter of the format on the model's
// scene (made and freed outside the timing): its peak heap in MB.
inline double AssimpExportIteration(benchmark::State& state, const GonsA& model, const char* format,
                                    const std::string& path)
{
    state.PauseTiming();
    aiScene* scene = MeshWriteScene(model);
    state.ResumeTiming();
    PeakScope peak;
    if (aiExportScene(scene, format, path.c_str(), 0) != AI_SUCCESS)
        state.SkipWithError("not exported");
    const double mb = peak.Mb();
    state.PauseTiming();
    delete scene;
    state.ResumeTiming();
    return mb;
}
