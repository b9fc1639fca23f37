#include "meshio/UniqueNames.h"

#include "meshio/GonsOps.h"

std::vector<std::wstring> GonsA_UniqueNames(const GonsA& model)
{
    // The naming reads the materials alone: sets without lists name alike.
    GonsA materials;
    materials.reserve(model.size());
    for (const Gons1& set : model) {
        Gons1 bare;
        static_cast<Material&>(bare) = set;
        materials.push_back(std::move(bare));
    }
    std::vector<std::wstring> names;
    names.reserve(model.size());
    for (const Gons1& set : GonsA_UniqueName(std::move(materials)))
        names.push_back(set.GetName());
    return names;
}

d3D_PgonsA PgonsA_Materials(const d3D_PgonsA& model)
{
    d3D_PgonsA materials;
    for (int i = 0; i < model.GetCount(); ++i) {
        const d3D_Pgons1& set = model.ElementAt(i);
        materials.Add(d3D_Pgons1::d3D_Pgons1_Set({}, set.GetColor(), set.GetTexture(), set.GetName()));
    }
    return materials;
}

std::vector<std::wstring> PgonsA_Names(const d3D_PgonsA& materials)
{
    std::vector<std::wstring> names;
    names.reserve(size_t(materials.GetCount()));
    for (int i = 0; i < materials.GetCount(); ++i)
        names.push_back(materials.ElementAt(i).GetName());
    return names;
}

std::vector<std::wstring> PgonsA_UniqueNames(const d3D_PgonsA& model)
{
    d3D_PgonsA materials = PgonsA_Materials(model);
    materials.MakeMaterialNamesUnique();
    return PgonsA_Names(materials);
}
