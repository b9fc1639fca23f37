/*
 * Writes a model by the extension of its path, handing each product extension to the writer of the
 * format behind it. The saver that takes a unit goes through the same choice, but first settles
 * whether a t8q model stays in its unit or is scaled. Scaling comes before the write, recording
 * the unit after it, so a failed write records nothing.
 */
#include "import/ProductExchange.h"

#include "cad/EW7Write.h"
#include "geometry/LenUnit.h"
#include "import/MeshExport.h"
#include "meshio/DQVWrite.h"
#include "meshio/GonsOps.h"
#include "meshio/OBJWrite.h"
#include "meshio/TextWrite.h"
#include "productdata/DocI.h"
#include "system/Files.h"
#include "system/Paths.h"

bool GonsA_SaveExchangeType(GonsA model, const std::wstring& outputPath, const ExportStamps& stamps)
{
    if (model.empty())
        return false;
    if (IsGonsAExportType(outputPath))
        return GonsA_Save(std::move(model), outputPath, nullptr, stamps);
    const std::wstring ext = GetExtLower(outputPath);
    if (ext == L"t8q")
        return GonsA_ToWRL(std::move(model), outputPath, stamps);
    if (ext == L"tqz")
        return GonsA_ToDQV(model, outputPath, stamps);
    if (ext == L"tjr")
        return GonsA_ToEW7(std::move(model), outputPath, stamps);
    if (ext == L"tej")
        return GonsA_ToOBJ(std::move(model), outputPath, stamps);
    return false;
}

bool GonsA_SaveProductExchange(GonsA model, const std::wstring& outputPath, uint16_t unit,
                               const ExportStamps& stamps)
{
    const bool t8q = GetExtLower(outputPath) == L"t8q";
    // The item file's presence decides the unit of the geometry, before anything is written.
    const bool recorded = t8q && FileExistsW(ChangeExt(outputPath, L"tpg"));
    if (t8q && !recorded) {
        // The factor is the number of millimetres in one unit: for code 3 (cm) it is 10, and a
        // coordinate of 2.5 becomes 25.
        const double f = LenUnit::LenUnit_Flag(unit, 2, 0).Convert(1.0);
        model = GonsA_Scale(std::move(model), {f, f, f});
    }
    if (!GonsA_SaveExchangeType(std::move(model), outputPath, stamps))
        return false;
    if (recorded)
        WriteUnitItem(outputPath.c_str(), unit);
    return true;
}
