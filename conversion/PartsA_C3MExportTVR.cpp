// The block-layout road of the converter: patterns beside the layout file
// and one placed part per usable part; and back, a layout file read as its
// export parts.
#include <atomic>

#include "conversion/FacePipeline.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/TvrExport.h"
#include "draw2d/Color16.h"
#include "geometry/LenUnit.h"
#include "pattern/DaverErf.h"
#include "pattern/PatFile.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/Paths.h"

namespace {

std::atomic<TvrLayoutMaker> g_layoutMaker{nullptr};

// The prefix of the pattern file names of this installation.
constexpr int kTvrPatternPrefix = 0;

// The factor that turns 1.0 in the model's unit into the layout's.
double UnitFactor(WORD from, WORD to)
{
    if (from == PartsA_C3M::kNoUnit)
        return 1.0;
    return LenUnit::LenUnit_Flag(from, to, 0).Convert(1.0);
}

P3 Extent(const Box3& box) { return box.max - box.min; }

// The copy moved to the origin and scaled into the unit.
PartsA PreparedModel(const PartsA& model, double factor)
{
    PartsA copy = model;
    const Box3 box = copy.GetExtent();
    if (!box.min.IsNear(P3(), 1e-7))
        copy.Move(P3() - box.min);
    if (factor != 1.0)
        copy.Scale(factor);
    return copy;
}

// The placed part of one pattern file at the part's place, its sizes
// formulas over the model's sizes.
std::unique_ptr<DaverErf> PlacedPart(const Parts1& part, int number, const CString& file, WORD unit,
                                     const P3& whole, const VarCnv& vars)
{
    auto placed = std::make_unique<DaverErf>();
    placed->LoadShape(file, unit);
    placed->SetShape(GetBaseNameCS(file));
    placed->SetName(part.GetName());
    placed->SetPartNumber(number);
    placed->SetColor(SHORT(RGBToColor16(part.GetPenColor())));
    const Box3 box = part.GetExtent();
    placed->SetPlacePoint1(box.min);
    placed->SetPlacePoint2(box.min);
    const P3 size = Extent(box);
    if (whole.x > 0)
        placed->SetSizeFormulaByName(L"A", TvrSizeFormula(SizeVarLW(), size.x, whole.x), &vars, unit);
    if (whole.y > 0)
        placed->SetSizeFormulaByName(L"B", TvrSizeFormula(SizeVarLD(), size.y, whole.y), &vars, unit);
    if (whole.z > 0)
        placed->SetSizeFormulaByName(L"H", TvrSizeFormula(SizeVarLH(), size.z, whole.z), &vars, unit);
    return placed;
}

} // namespace

void SetTvrLayoutMaker(TvrLayoutMaker maker) { g_layoutMaker.store(maker); }

TvrLayoutMaker GetTvrLayoutMaker() { return g_layoutMaker.load(); }

bool PartsA_C3M::ExportTVR(const wchar_t* path)
{
    const TvrLayoutMaker maker = GetTvrLayoutMaker();
    if (GetExtLowerCS(path) != L"tvr" || !maker)
        return false;
    std::unique_ptr<TvrLayoutBuilder> layout = maker();
    const WORD unit = layout->PartUnit();
    const PartsA model = PreparedModel(*this, UnitFactor(GetUnit(), unit));
    int code = ReadTvrCounter();
    const Box3 box = model.GetExtent();
    const P3 whole = Extent(box);
    layout->SetModelSize(whole.x, whole.y, whole.z);
    const VarCnv vars = layout->CommonDims(box, whole.x, whole.y, whole.z);

    CString boxFile = FindPatFile(L"0101");
    if (!FileExists(boxFile.GetString()))
        boxFile.Empty();
    const PartsA packed = PartsA_Pack(model);
    Message progress(L"");
    if (packed.GetCount() > 50)
        progress.SetTextRange(L"データ変換中 ...", packed.GetCount(), 0x0080C0);
    const bool flat = whole.z == 0.0;
    const CString folder = TvrPatternFolder(path);
    const WORD modelUnit = GetUnit();
    const TvrPatternSaver save = [modelUnit](const Parts& part, const CString& file) {
        return SaveTvrPattern(part, modelUnit, file);
    };
    bool patternsSaved = true;
    for (int i = 0; i < packed.GetCount(); ++i) {
        progress.Step();
        const Parts1 part = packed.GetAt(i);
        if (!IsUsableTvrPart(part, flat))
            continue;
        const CString file = TvrPartPattern(part, boxFile, code, folder, kTvrPatternPrefix, save);
        // A pattern that could not be written places nothing; its code stays
        // used.
        if (file.IsEmpty()) {
            patternsSaved = false;
            continue;
        }
        layout->AddPart(PlacedPart(part, i + 1, file, unit, whole, vars));
    }
    WriteTvrCounter(code);
    const bool layoutSaved = layout->Save(path);
    return patternsSaved && layoutSaved;
}

bool PartsA_C3M::ReadTVR(const wchar_t* path)
{
    const TvrLayoutMaker maker = GetTvrLayoutMaker();
    if (GetExtLowerCS(path) != L"tvr" || !maker)
        return false;
    std::unique_ptr<TvrLayoutBuilder> layout = maker();
    if (!layout->Open(path))
        return false;
    const PartsA parts = layout->ExportParts();
    RemoveAll();
    Append(parts);
    SetUnit(layout->PartUnit());
    return true;
}
