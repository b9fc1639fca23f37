/*
 * Hands meshes to lib3mf through its C interface: Lib3mfBuild makes a model and passes it out as a
 * void pointer, Lib3mfWrite saves that model to a path, and Lib3mfFree gives it back to the
 * library.
 */
#include "bench/lib3mf/Lib3mfWrite.h"

#include <Model/COM/NMR_DLLInterfaces.h>

using namespace NMR;

void* Lib3mfBuild(const std::vector<Lib3mfMesh>& meshes)
{
    PLib3MFModel* model = nullptr;
    if (lib3mf_createmodel(&model) != LIB3MF_OK)
        return nullptr;
    for (const Lib3mfMesh& m : meshes) {
        // Flat arrays become structs: vertex 2 takes floats 6, 7 and 8. The division rounds down,
        // so 7 floats give 2 vertices and the last float is ignored.
        std::vector<MODELMESHVERTEX> vertices(m.points.size() / 3);
        for (size_t i = 0; i < vertices.size(); ++i)
            for (int a = 0; a < 3; ++a)
                vertices[i].m_fPosition[a] = m.points[3 * i + size_t(a)];
        std::vector<MODELMESHTRIANGLE> triangles(m.triangles.size() / 3);
        for (size_t i = 0; i < triangles.size(); ++i)
            for (int a = 0; a < 3; ++a)
                triangles[i].m_nIndices[a] = m.triangles[3 * i + size_t(a)];
        PLib3MFModelMeshObject* mesh = nullptr;
        PLib3MFModelBuildItem* item = nullptr;
        // The chain stops at the first refusal, so no later call receives a mesh that was not
        // created.
        if (lib3mf_model_addmeshobject(model, &mesh) != LIB3MF_OK ||
            lib3mf_meshobject_setgeometry(mesh, vertices.data(), DWORD(vertices.size()), triangles.data(),
                                          DWORD(triangles.size())) != LIB3MF_OK ||
            lib3mf_model_addbuilditem(model, mesh, nullptr, &item) != LIB3MF_OK) {
            lib3mf_release(model);
            return nullptr;
        }
        // Only the local handles end here; the model keeps the mesh and its build item.
        lib3mf_release(item);
        lib3mf_release(mesh);
    }
    return model;
}

bool Lib3mfWrite(void* model, const std::string& path)
{
    PLib3MFModelWriter* writer = nullptr;
    if (lib3mf_model_querywriter(static_cast<PLib3MFModel*>(model), "3mf", &writer) != LIB3MF_OK)
        return false;
    const bool ok = lib3mf_writer_writetofileutf8(writer, path.c_str()) == LIB3MF_OK;
    lib3mf_release(writer);
    return ok;
}

void Lib3mfFree(void* model)
{
    if (model)
        lib3mf_release(static_cast<PLib3MFModel*>(model));
}
