// The block-layout road of the converter: patterns beside the layout file
// and one placed part per usable part; and back, a layout file read as its
// export parts.
#include <algorithm>
#include <atomic>
#include <vector>

#include "conversion/FacePipeline.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/TvrExport.h"
#include "draw2d/Color16.h"
#include "geometry/LenUnit.h"
#include "pattern/DaverErf.h"
#include "pattern/PatFile.h"
#include "platform/FileApi.h"
#include "system/Files.h"
#include "system/Message.h"
#include "system/MissingService.h"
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

// The pattern file of one part (TvrPartPattern); when it could not be
// written, *saved is false and the result is what the failed save left
// there, or empty.
CString PartPattern(const Parts& part, const CString& boxFile, int& code, const CString& folder,
                    const TvrPatternSaver& save, bool* saved)
{
    const int last = code;
    const CString file = TvrPartPattern(part, boxFile, code, folder, kTvrPatternPrefix, save);
    *saved = !file.IsEmpty();
    if (*saved || code == last)
        return file;
    // The code was free before the save: a file there now is the save's remnant.
    const CString remnant = TvrPatternPath(folder, kTvrPatternPrefix, code);
    return FileExists(remnant.GetString()) ? remnant : CString();
}

// The pattern files this installation's export wrote for the layout at
// path: the shapes of its placed parts that are of the export's own form
// and lie beside it. None when there is no layout there or it cannot be read.
std::vector<CString> OwnPatternsOf(const wchar_t* path, const CString& folder, TvrLayoutMaker maker)
{
    std::vector<CString> files;
    if (!FileExists(path))
        return files;
    const std::unique_ptr<TvrLayoutBuilder> old = maker();
    if (!old->Open(path))
        return files;
    for (const CString& shape : old->PatternNames()) {
        const int at = shape.Find(L'@');
        const CString file = TvrPatternPath(folder, kTvrPatternPrefix, ParseTvrCode(shape.Mid(at + 1)));
        // Only a name the export itself makes: a code's round trip gives it back.
        if (at >= 0 && GetBaseNameCS(file) == shape && FileExists(file.GetString()))
            files.push_back(file);
    }
    return files;
}

// Deletes each file of files that is not one of kept.
void DeleteAllBut(const std::vector<CString>& files, const std::vector<CString>& kept)
{
    for (const CString& file : files) {
        const bool keep =
            std::any_of(kept.begin(), kept.end(), [&file](const CString& k) { return k.CompareNoCase(file) == 0; });
        if (!keep)
            DeleteFileW(file.GetString());
    }
}

} // namespace

void SetTvrLayoutMaker(TvrLayoutMaker maker) { g_layoutMaker.store(maker); }

TvrLayoutMaker GetTvrLayoutMaker() { return g_layoutMaker.load(); }

bool PartsA_C3M::ExportTVR(const wchar_t* path)
{
    const TvrLayoutMaker maker = GetTvrLayoutMaker();
    if (GetExtLowerCS(path) != L"tvr")
        return false;
    if (!maker)
        return ReportMissingService(L"TVR layout maker", path);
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
    // The layout and its patterns are written whole or not at all.
    std::vector<CString> written;
    bool patternsSaved = true;
    for (int i = 0; i < packed.GetCount(); ++i) {
        progress.Step();
        const Parts1 part = packed.GetAt(i);
        if (!IsUsableTvrPart(part, flat))
            continue;
        bool saved = false;
        const CString file = PartPattern(part, boxFile, code, folder, save, &saved);
        if (!file.IsEmpty() && file != boxFile)
            written.push_back(file);
        patternsSaved = patternsSaved && saved;
        if (saved)
            layout->AddPart(PlacedPart(part, i + 1, file, unit, whole, vars));
    }
    // The codes stay used even when nothing is kept: none is handed out twice.
    WriteTvrCounter(code);
    const std::vector<CString> before = OwnPatternsOf(path, folder, maker);
    if (!patternsSaved || !layout->Save(path)) {
        DeleteAllBut(written, before);
        return false;
    }
    DeleteAllBut(before, written);
    return true;
}

bool PartsA_C3M::ReadTVR(const wchar_t* path)
{
    const TvrLayoutMaker maker = GetTvrLayoutMaker();
    if (GetExtLowerCS(path) != L"tvr")
        return false;
    if (!maker)
        return ReportMissingService(L"TVR layout maker", path);
    std::unique_ptr<TvrLayoutBuilder> layout = maker();
    if (!layout->Open(path))
        return false;
    const PartsA parts = layout->ExportParts();
    RemoveAll();
    Append(parts);
    SetUnit(layout->PartUnit());
    return true;
}
