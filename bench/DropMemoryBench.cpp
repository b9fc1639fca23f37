// The heap the drop road holds against the size of the dropped file, for a
// binary STL (every facet's normal up, or each its own: "stln", or each its
// own and a colour attribute that changes at every facet: "stlattr"), a text OBJ
// and an ASCII PLY sheet made here in a private temporary folder, and a file
// of random bytes named .stl (as large as the binary STL). Peak heap (all allocations of the process counted) and
// the heap held after each stage, as a ratio to the file's size:
//   - the reader alone (GonsA_FromFile), its model then dropped;
//   - the stages of the drop one by one as Convert3D::Read and
//     CQueltDlg::OpenFile run them: the reader, the normals, the polygon
//     sets, the parts, the parts' clean-up and cache, the polygon sets let
//     go, the outlines and the model rebuilt from them;
//   - the whole drop through the dialog (OnDropFiles and the painted view),
//     what each of its forms holds after it, and the process's resident
//     memory after a small model replaces the large one;
//   - "&TVK に" of the dropped model (ScaledPattern and the export into a
//     TVK file): peak heap and time.
// Goals: the drop at most 8x the file, the export at most 16x.
// Convert3D::Read's stages (the reader to the parts cache) are timed too,
// against the reader alone: goal at most 2x.
//   bench_DropMemoryBench [triangles, default 1000000] [stl|stln|stlattr|obj|ply|random ...] [--stages|--no-export]
// (--stages: the stages alone, without the dialog and the export;
// --no-export: the dialog without the export)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "app/Convert3D.h"
#include "app/QueltDlg.h"
#include "bench/BigFiles.h"
#include "bench/HeapCounter.h"
#include "bench/PrivateFolders.h"
#include "bench/ProgramThreadWait.h"
#include "bench/SheetFiles.h"
#include "bench/Stopwatch.h"
#include "conversion/PartsA_C3D.h"
#include "conversion/PatternExport.h"
#include "geometry/PgonsFromMesh.h"
#include "import/MeshImport.h"
#include "meshio/CalcNormal.h"
#include "outline/OutlineSets.h"
#include "outline/PLFParts.h"
#include "parts/PgonsParts.h"
#include "platform/DragDrop.h"
#include "platform/GuiApp.h"
#include "platform/QtWnd.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"
#include "system/Files.h"

namespace {

double Mb(size_t bytes) { return double(bytes) / (1024.0 * 1024.0); }
size_t InUse() { return heap_counter::g_inUse.load(); }

// The process's page faults so far (first touches of fresh memory).
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The process's resident memory, from /proc/self/statm.
size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

// Heap figures of the stages of one road, above what was in use before it.
class StageTable {
public:
    StageTable(const char* road, double fileBytes) : m_base(InUse()), m_file(fileBytes)
    {
        std::printf("  %s (MB, and x the file):\n", road);
    }

    // Runs the stage and prints its peak, what is held after it, its time
    // and its page faults (thousands).
    void Stage(const char* name, const std::function<void()>& body)
    {
        heap_counter::g_peak.store(InUse());
        const long faults = MinorFaults();
        const double t = ::Seconds(body);
        const double kFaults = double(MinorFaults() - faults) / 1000;
        const size_t peak = heap_counter::g_peak.load() - m_base, held = InUse() - m_base;
        m_top = std::max(m_top, peak);
        m_seconds += t;
        std::printf("    %-40s peak %8.1f (%5.2fx)  held after %8.1f (%5.2fx)  %7.2f s  %6.1fk faults\n", name,
                    Mb(peak), double(peak) / m_file, Mb(held), double(held) / m_file, t, kFaults);
        std::fflush(stdout);
    }
    size_t Top() const { return m_top; }
    // The time of the stages run so far.
    double Seconds() const { return m_seconds; }

private:
    size_t m_base;
    double m_file;
    size_t m_top = 0;
    double m_seconds = 0;
};

// The heap a copy of the form takes: what the form holds.
template <typename Form> size_t HeldBy(const Form& form)
{
    const size_t before = InUse();
    const Form copy = form;
    return InUse() - before;
}

// The reader alone, then the stages of Convert3D::Read (mesh road) and of
// OpenFile after it, in their order, each form kept as they keep it.
size_t RunStages(const std::wstring& path, double fileBytes)
{
    size_t reader = 0;
    double readerSeconds = 0;
    {
        StageTable alone("reader alone", fileBytes);
        alone.Stage("GonsA_FromFile", [&] { const GonsA model = GonsA_FromFile(path.c_str()); });
        reader = alone.Top();
        readerSeconds = alone.Seconds();
    }
    StageTable t("the drop's stages", fileBytes);
    GonsA mesh;
    d3D_PgonsA sets;
    PartsA_C3M parts, model;
    PackedOutlines outlines;
    t.Stage("reader (GonsA_FromFile)", [&] { mesh = GonsA_FromFile(path.c_str()); });
    t.Stage("normals (GonsA_CalcNormal)", [&] { mesh = GonsA_CalcNormal(std::move(mesh), false); });
    t.Stage("polygon sets, mesh let go (PgonsA_FromMesh)", [&] { sets = PgonsA_FromMesh(std::move(mesh)); });
    t.Stage("title image", [&] { MakePgonsTitleImage(sets, path, 1); });
    t.Stage("parts, normals and sets let go (PgonsA_ToPartsA)", [&] {
        PgonsA_LetNormalsGo(sets);
        static_cast<PartsA_C3D&>(parts) = PgonsA_ToPartsA(std::move(sets));
    });
    t.Stage("clean-up (PartsA_CleanSolid)", [&] { PartsA_CleanSolid(parts); });
    t.Stage("parts cache (CleanFaces, StoreEfwCache)", [&] {
        parts.CleanFaces(false);
        parts.StoreEfwCache(path.c_str());
    });
    const double readSeconds = t.Seconds();
    t.Stage("outlines packed (PackedOutlinesOfParts)", [&] { outlines = PackedOutlinesOfParts(parts); });
    t.Stage("model rebuilt (OutlineSetsToCleanedParts)", [&] {
        OutlineSetsToCleanedParts(model, outlines, std::move(parts));
    });
    t.Stage("parts read released", [&] { parts.RemoveAll(); });
    std::printf("    held at the end: polygon sets %.1f MB, parts %.1f MB, model %.1f MB, outlines %.1f MB\n",
                Mb(HeldBy(sets)), Mb(HeldBy(parts)), Mb(HeldBy(model)), Mb(HeldBy(outlines)));
    std::printf("    peak of the stages %.1f MB = %.2fx the file (goal 8x); the reader alone %.1f MB = %.2fx\n",
                Mb(t.Top()), double(t.Top()) / fileBytes, Mb(reader), double(reader) / fileBytes);
    std::printf("    Convert3D::Read's stages %.2f s = %.2fx the reader alone (%.2f s, goal 2x)\n", readSeconds,
                readerSeconds > 0 ? readSeconds / readerSeconds : 0, readerSeconds);
    return t.Top();
}

// The drop through the dialog, the forms it keeps, a small model dropped
// after it, and "&TVK に" of the large one.
void RunDialog(const std::wstring& path, const std::wstring& small, const std::wstring& tvk, double fileBytes,
               bool exporting)
{
    CQueltDlg dialog;
    QTimer::singleShot(0, [&] {
        QWidget* view = WidgetFromHandle(dialog.m_view.GetSafeHwnd());
        // The stages run before left freed memory with the process.
        malloc_trim(0);
        const size_t residentBefore = ResidentBytes();
        {
            StageTable t("the dialog", fileBytes);
            t.Stage("OnDropFiles and the painted view", [&] {
                dialog.OnDropFiles(MakeDropList({path}));
                view->grab();
            });
            std::printf("    held by the dialog: polygon sets %.1f MB, parts %.1f MB, model %.1f MB, outlines %.1f MB\n",
                        Mb(HeldBy(dialog.m_convert.m_pgons)), Mb(HeldBy(dialog.m_convert.m_parts)),
                        Mb(HeldBy(dialog.m_model)), Mb(HeldBy(dialog.m_plf)));
            // A failed drop leaves nothing to export (the program's button
            // refuses then).
            if (exporting && dialog.m_model.GetCount() > 0) {
                t.Stage("\"&TVK に\": ScaledPattern and Export", [&] {
                    // As CQueltDlg::OnToTVK exports.
                    PartsA_C3M pattern = ScaledPattern(dialog.m_model);
                    std::wstring failure;
                    if (!ExportLettingPartsGo(pattern, tvk.c_str(), &failure))
                        std::printf("    export failed\n");
                });
                std::printf("    the export's peak %.2fx the file (goal 16x)\n", double(t.Top()) / fileBytes);
            }
        }
        const size_t residentLarge = ResidentBytes(), heapLarge = InUse();
        dialog.OnDropFiles(MakeDropList({small}));
        view->grab();
        const size_t residentSmall = ResidentBytes(), heapSmall = InUse();
        malloc_trim(0);
        const size_t residentTrimmed = ResidentBytes();
        std::printf("  resident memory: before the drop %.1f MB, with the large model %.1f MB (heap %.1f MB), after a "
                    "small model replaced it %.1f MB (heap %.1f MB), after a trim in the benchmark %.1f MB\n",
                    Mb(residentBefore), Mb(residentLarge), Mb(heapLarge), Mb(residentSmall), Mb(heapSmall),
                    Mb(residentTrimmed));
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
}

} // namespace

int main(int argc, char** argv)
{
    const int triangles = argc > 1 ? std::atoi(argv[1]) : 1000000;
    std::vector<std::string> kinds;
    bool stagesOnly = false, exporting = true;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--stages")
            stagesOnly = true;
        else if (std::string(argv[i]) == "--no-export")
            exporting = false;
        else
            kinds.push_back(argv[i]);
    }
    if (kinds.empty())
        kinds = {"stl", "obj", "ply"};
    const std::string root = UsePrivateFolders();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    GuiApplication app(qtArgc, argv, L"Quelt");
    SetAppContext(QueltAppContext());
    const std::wstring small = FromSysPath(root + "/small.stl");
    sheet_files::WriteStl(small, 200);
    for (const std::string& kind : kinds) {
        const bool stl = kind == "random" || kind == "stln" || kind == "stlattr";
        const std::wstring path = FromSysPath(root + "/sheet." + (stl ? "stl" : kind));
        if (kind == "stl")
            sheet_files::WriteStl(path, triangles);
        else if (kind == "stln")
            sheet_files::WriteStl(path, triangles, true);
        else if (kind == "stlattr")
            sheet_files::WriteStl(path, triangles, true, true);
        else if (kind == "obj")
            sheet_files::WriteObj(path, triangles);
        else if (kind == "ply")
            sheet_files::WritePly(path, triangles);
        else if (kind == "random")
            MakeBigFile(path, 84 + 50 * size_t(triangles), false, 7);
        else
            continue;
        const double bytes = double(F_Stat(path).GetSize());
        std::printf("%s, %d triangles, file %.1f MB\n", kind.c_str(), triangles, Mb(size_t(bytes)));
        RunStages(path, bytes);
        // A file of its own: an export over an earlier one would merge with it.
        if (!stagesOnly)
            RunDialog(path, small, FromSysPath(root + "/export-" + kind + ".tvk"), bytes, exporting);
    }
    RemovePrivateFolders(root);
    return 0;
}
