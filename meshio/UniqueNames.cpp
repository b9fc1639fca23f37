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
