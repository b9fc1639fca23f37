// From a dropped model file to the painted view, for a 200k-triangle OBJ
// and a 1M-facet binary STL made here in a private temporary folder.
// Stage by stage: the mesh read, the normals and polygon sets, the title
// image, the face pipeline (parts, joined faces, edges, cleared attributes,
// each timed) and the first paint of the view at 1280 x 800; then the whole
// Convert3D::Read in the same run, and the share of the 10 s budget at 1M
// facets. Then the road the main dialog takes (offscreen): OnDropFiles (the
// read, the outlines, RefreshModel), and the view painted (grabbed); and
// the refresh both ways in the same dialog, taking the parts read (now) or
// cleaning the faces again (the parts read unmarked, as the road did
// before), from which the drop of before is composed: the drop of now, less
// its refresh, plus the refresh that cleans. Timed alone besides: the
// refresh's rebuild from the outlines and its taking of the parts read, and
// OpenFile's other steps (the preview, Convert3D::ToPartsA, the outlines of
// the parts). Left out: the toolkit's drop
// event that hands the names to OnDropFiles, and the paint of the dialog
// around the view (the view alone is grabbed).
//   bench_DropToPaintBench [scale in percent of the two sizes]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QTimer>
#include <QWidget>

#include "app/Convert3D.h"
#include "app/QueltDlg.h"
#include "bench/PrivateFolders.h"
#include "bench/SheetFiles.h"
#include "bench/Stopwatch.h"
#include "conversion/EdgeModes.h"
#include "conversion/FacePipeline.h"
#include "draw2d/MemoryDC.h"
#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "image/FilePreview.h"
#include "import/MeshImport.h"
#include "meshio/CalcNormal.h"
#include "outline/OutlineSets.h"
#include "outline/PLFParts.h"
#include "parts/PgonsParts.h"
#include "platform/DragDrop.h"
#include "platform/File.h"
#include "platform/GuiApp.h"
#include "platform/QtWnd.h"
#include "platform/SysPath.h"
#include "system/AppContext.h"

namespace {

// The first paint of the view: the model from preset 'R', fitted.
void Paint(PartsA& model)
{
    EyeM eye = EyeM::EyeM_Copy(EyeV::EyeV_Preset('R'));
    eye.BuildMatrix();
    const Box3 box = model.GetExtent();
    Box2 extent;
    eye.ProjectBox(box.min, box.max, extent);
    Map2D map;
    map.SetRects(0, 800, 1280, 0, extent.minX, extent.minY, extent.maxX, extent.maxY);
    MemoryDC picture;
    picture.Create(1280, 800, 32);
    model.MakeDisplayData(picture.GetCDC(), eye, map);
}

void Run(const char* what, const std::wstring& path, int n)
{
    double read = 0, normals = 0, title = 0, paint = 0;
    double toParts = 0, join = 0, edges = 0, clear = 0;
    GonsA mesh;
    read = Seconds([&] { mesh = GonsA_FromFile(path.c_str()); });
    d3D_PgonsA sets;
    normals = Seconds([&] { sets = d3D_PgonsA::d3D_PgonsA_Gons(GonsA_CalcNormal(std::move(mesh), false)); });
    title = Seconds([&] { MakePgonsTitleImage(sets, path, 1); });
    PartsA_C3M model;
    toParts = Seconds([&] { static_cast<PartsA_C3D&>(model) = PgonsA_ToPartsA(sets); });
    join = Seconds([&] { PartsA_JoinFaces(model); });
    edges = Seconds([&] { PartsA_MakeEdges(model, 'w'); });
    clear = Seconds([&] { PartsA_ClearFaceAttr(model); });
    const double faces = toParts + join + edges + clear;
    paint = Seconds([&] { Paint(model); });
    const double stages = read + normals + title + faces + paint;
    Convert3D convert;
    bool ok = false;
    const double whole = Seconds([&] { ok = convert.Read(path, false); });
    std::printf("%-28s %8d triangles  read %6.2f s  normals %6.2f s  title image %6.2f s  face pipeline %6.2f s  "
                "first paint %6.2f s  = %6.2f s;  Convert3D::Read %6.2f s%s\n",
                what, n, read, normals, title, faces, paint, stages, whole, ok ? "" : " (read failed)");
    std::printf("  face pipeline: PgonsA_ToPartsA %.2f s, PartsA_JoinFaces %.2f s, PartsA_MakeEdges 'w' %.2f s, "
                "PartsA_ClearFaceAttr %.3f s\n",
                toParts, join, edges, clear);
    if (n >= 1000000)
        std::printf("  drop to painted at %d facets: %.0f%% of the 10 s budget\n", n, 100 * (whole + paint) / 10);
}

// The dialog's road from the drop to the painted view, and its refresh
// taking the parts read or cleaning the faces again.
void RunDialog(const char* what, const std::wstring& path, int n)
{
    CQueltDlg dialog;
    double drop = 0, paint = 0, refreshTaking = 0, refreshCleaning = 0, rebuild = 0, take = 0;
    double preview = 0, copy = 0, outlines = 0;
    bool same = false;
    QTimer::singleShot(0, [&] {
        QWidget* view = WidgetFromHandle(dialog.m_view.GetSafeHwnd());
        drop = Seconds([&] { dialog.OnDropFiles(MakeDropList({path})); });
        paint = Seconds([&] { view->grab(); });
        // The drop lets the parts read go once its model took them: read again
        // for each refresh that takes them.
        dialog.m_convert.ReadToParts(path);
        refreshTaking = Seconds([&] { dialog.RefreshModel(); });
        PartsA_C3M rebuilt;
        rebuild = Seconds([&] { static_cast<PartsA_C3D&>(rebuilt) = OutlineSetsToPartsA(dialog.m_plf); });
        dialog.m_convert.ReadToParts(path);
        take = Seconds([&] { PartsA_CleanSolidLike(rebuilt, dialog.m_convert.m_parts); });
        const std::wstring taken = dialog.m_model.ToText();
        // A write access to the parts read drops their mark.
        dialog.m_convert.m_parts.At(0);
        refreshCleaning = Seconds([&] { dialog.RefreshModel(); });
        same = dialog.m_model.ToText() == taken;
        // OpenFile's other steps besides the read and the refresh.
        preview = Seconds([&] { DrawFilePreview(&dialog.m_view, path.c_str()); });
        PartsA_C3M model;
        copy = Seconds([&] { model = dialog.m_convert.ToPartsA(); });
        outlines = Seconds([&] { JoinChainsOfSets(PartsAToOutlineSets(model)); });
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    const double now = drop + paint, before = now - refreshTaking + refreshCleaning;
    std::printf("%-28s %8d triangles  dialog: OnDropFiles %6.2f s + painted %6.2f s = %6.2f s (before: %6.2f s, "
                "%.2fx)\n",
                what, n, drop, paint, now, before, now > 0 ? before / now : 0);
    std::printf("  RefreshModel taking the parts read %.2f s (the taking itself %.2f s), cleaning the faces again "
                "%.2f s; both rebuild the parts from the outlines (%.2f s); models %s\n",
                refreshTaking, take, refreshCleaning, rebuild, same ? "the same" : "DIFFER");
    std::printf("  OpenFile besides the read and the refresh: preview %.2f s, Convert3D::ToPartsA %.2f s, "
                "outlines of the parts %.2f s\n",
                preview, copy, outlines);
}

} // namespace

int main(int argc, char** argv)
{
    const double scale = argc > 1 ? std::atof(argv[1]) / 100 : 1.0;
    const std::string root = UsePrivateFolders();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    GuiApplication app(qtArgc, argv, L"Quelt");
    SetAppContext(QueltAppContext());
    const int objTriangles = int(200000 * scale), stlFacets = int(1000000 * scale);
    const std::wstring obj = FromSysPath(root + "/sheet.obj"), stl = FromSysPath(root + "/sheet.stl");
    sheet_files::WriteObj(obj, objTriangles);
    sheet_files::WriteStl(stl, stlFacets);
    Run("OBJ (text)", obj, objTriangles);
    Run("STL (binary)", stl, stlFacets);
    RunDialog("OBJ (text)", obj, objTriangles);
    RunDialog("STL (binary)", stl, stlFacets);
    RemovePrivateFolders(root);
    return 0;
}
