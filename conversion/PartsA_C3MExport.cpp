// The converter's export by extension and the pattern export road.
#include <utility>

#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "conversion/MaPatMerge.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/PartsA_CTVK.h"
#include "conversion/PatternExport.h"
#include "geometry/LenUnit.h"
#include "import/ProductExchange.h"
#include "pattern/PatFile.h"
#include "system/EnvKAVO.h"
#include "system/Paths.h"
#include "system/SettingsLocations.h"

namespace {

const wchar_t* const kConvertSection = L"PartsCnvTV\\2010_10_30";

// The road's settings (the product profile, made once per process).
int ConvertSetting(const wchar_t* key, int def)
{
    static EnvKAVO env(KAVO_ProfileName());
    return env.GetInt(kConvertSection, key, def);
}

// The factor that turns 1.0 in the unit into millimetres; 1 for none.
double MillimetreFactor(WORD unit)
{
    if (unit == PartsA_C3M::kNoUnit)
        return 1.0;
    return LenUnit::LenUnit_Flag(unit, 2, 0).Convert(1.0);
}

} // namespace

bool PartsA_C3M::Export(const wchar_t* path) { return Export(path, nullptr); }

bool PartsA_C3M::Export(const wchar_t* path, std::wstring* failure)
{
    const CString ext = GetExtLowerCS(path);
    if (ext == L"tvr")
        return ExportTVR(path);
    // The exchange file scales for its unit item itself.
    if (ext == L"t8q")
        return WriteT8Q(path);
    if (ext == L"upt")
        return WriteUPT(path);
    if (ext == L"tvk")
        return ExportTVK(path, failure);
    PartsA_C3D copy;
    copy = *this;
    const double factor = MillimetreFactor(GetUnit());
    if (factor != 1.0)
        copy.Scale(factor);
    if (ext == L"tqz")
        return copy.WriteDQV(path);
    if (ext == L"tjr" || ext == L"ey7")
        return copy.WriteEw7(path);
    if (ext == L"tej")
        return copy.WriteOBJ(path);
    return copy.PartsA_C3D::Export(path);
}

bool PartsA_C3M::WriteT8Q(const wchar_t* path)
{
    const WORD unit = GetUnit() == kNoUnit ? WORD(2) : GetUnit();
    return GonsA_SaveProductExchange(GonsA::GonsA_Pgons(d3D_PgonsA::d3D_PgonsA_Parts(*this)), path ? path : L"",
                                     unit);
}

namespace {

// ExportTVK of the model; with release, the model's parts are let go as
// soon as the converter holds what it reads of them.
bool ExportTvkOf(PartsA_C3M& model, const wchar_t* path, std::wstring* failure, bool release)
{
    if (GetExtLowerCS(path) != L"tvk")
        return false;
    const CString comment = MakeTvkComment(path, model);
    const WORD unit = model.GetUnit();
    const bool merge = ConvertSetting(L"Rsrvd_IsCompo1_TVK", 1) != 0;
    PartsA_CTVK converter;
    // The merge reads the model itself unless the copy is dumped.
    if (!merge || StageDumpsOn())
        converter = model;
    PartsA_DebugDump(converter, L"ExTVK");
    if (merge) {
        const bool keepOthers = ConvertSetting(L"Debug_KeepALineTVK", 0) != 0;
        // A model let go afterwards gives its first solid part up whole.
        if (release)
            MergeSolidPartsInto(std::move(model), keepOthers, converter);
        else
            MergeSolidPartsInto(model, keepOthers, converter);
        PartsA_DebugDump(converter, L"Cmp1");
    }
    if (release)
        model.RemoveAll();
    if (converter.GetEdgeCount() == 0 && converter.GetFaceCount() > 0) {
        PartsA_JoinFaces(converter);
        PartsA_MakeEdges(converter, 'w');
    }
    // Only the last dump reads the converted parts again: without it they go
    // as soon as the converter has read them, and the pattern's tables, the
    // merge and the save reuse their room.
    ConvertOptions options;
    options.releaseParts = !StageDumpsOn();
    MaPatE pattern = converter.Convert(options);
    pattern.SetUnit(unit);
    if (ConvertSetting(L"Debug_OnceMergeTVK", 0) || !IsUserPatName(path))
        pattern = MaPat_MergePrevious(std::move(pattern), TvkMergeCandidate(path));
    const bool saved = SaveTvkWithComment(pattern, path, comment, failure);
    PartsA_DebugDump(converter, L"MaPat");
    return saved;
}

} // namespace

bool PartsA_C3M::ExportTVK(const wchar_t* path, std::wstring* failure)
{
    return ExportTvkOf(*this, path, failure, false);
}

bool ExportLettingPartsGo(PartsA_C3M& model, const wchar_t* path, std::wstring* failure)
{
    if (GetExtLowerCS(path) == L"tvk")
        return ExportTvkOf(model, path, failure, true);
    return model.Export(path, failure);
}
