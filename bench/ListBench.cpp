// Lists on small data: a ruled table of 10k rows x 8 columns drawn into a
// memory DC and recorded into an EMF; 10k rows filled into the offscreen
// report view with its updates switched off during the fill and item by
// item; a definition file of 10k lines read and parsed, against reading
// and splitting it alone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <string>

#include "bench/RatioReporter.h"
#include "draw2d/List.h"
#include "draw2d/MemoryDC.h"
#include "platform/CDC.h"
#include "platform/Controls.h"
#include "platform/GuiApp.h"
#include "platform/MetaFileDC.h"
#include "platform/SpecialFolders.h"
#include "system/TextArchive.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 8;

void FillList(List& list)
{
    // The flag lasts for the whole process, so BenchTable is defined by the first caller only and
    // is not defined again after the shared definitions have been emptied. BM_ParseDefinition
    // empties them and is registered behind the benchmarks that fill a list.
    static bool defined = false;
    if (!defined) {
        CStringArray captions;
        CArray<int> widths, right;
        for (int c = 0; c < kColumns; ++c) {
            captions.Add(CString(L"Col") + CString(std::to_wstring(c).c_str()));
            widths.Add(8);
            // Alternates the flag: 0 for even columns, 1 for odd ones.
            right.Add(c % 2);
        }
        DefineTableList(L"BenchTable", captions, widths, right);
        defined = true;
    }
    list.Select(L"BenchTable");
    list.SetHeight(kRows);
    list.SetRect(CRect(0, 0, 1000, 1000));
    list.SetCharSize(6, 12);
    // Items go in row by row, so the order of the loops decides which cell a text lands in. Each
    // text is its own serial number: row 2, column 3 holds 19, and the last cell holds 79999.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            list.AddItem(CString(std::to_wstring(r * kColumns + c).c_str()));
}

void BM_DrawTableMemoryDC(benchmark::State& state)
{
    List list;
    FillList(list);
    // The DC and its bitmap are made anew in each iteration, so their creation is part of the
    // measured time.
    for (auto _ : state) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, 1000, 1000);
        dc.SelectObject(&bitmap);
        list.DrawTable(&dc, 0);
    }
}

void BM_DrawTableEmf(benchmark::State& state)
{
    List list;
    FillList(list);
    for (auto _ : state) {
        CMetaFileDC meta;
        meta.CreateEnhanced(nullptr, nullptr, nullptr, nullptr);
        list.DrawTable(&meta, 0);
        // CloseEnhanced ends the recording and hands over the metafile, which has to be deleted
        // here or every iteration would leave one behind.
        DeleteEnhMetaFile(meta.CloseEnhanced());
    }
}

// The view as the dialog holds it: shown, in a window.
struct ViewWindow {
    // The view is a child of the dialog. Declared in this order, the view is destroyed first,
    // while its parent still exists.
    CWnd dialog;
    CListCtrl view;
    ViewWindow()
    {
        dialog.Create(L"bench", CRect(0, 0, 600, 400));
        view.Create(0, CRect(0, 0, 600, 400), &dialog, 2201);
        dialog.ShowWindow(SW_SHOW);
    }
};

void BM_FillListViewUpdatesOff(benchmark::State& state)
{
    List list;
    FillList(list);
    ViewWindow w;
    for (auto _ : state) {
        list.FillListViewItems(&w.view);
        // Handles the pending layout and paint events within the timing, once for the whole fill;
        // without it that work would be missing from the comparison with the item by item fill.
        GuiApplication::ProcessEvents();
    }
}

// The straightforward fill: the view lays out and repaints after each item.
void BM_FillListViewItemByItem(benchmark::State& state)
{
    List list;
    FillList(list);
    ViewWindow w;
    for (auto _ : state) {
        w.view.DeleteAllItems();
        // Removes the first column until none is left, so each iteration starts with an empty view
        // and the columns do not pile up.
        while (w.view.DeleteColumn(0)) {
        }
        for (int c = 0; c < kColumns; ++c)
            w.view.InsertColumn(c, L"c", LVCFMT_LEFT, 60);
        for (int r = 0; r < list.Rows().GetSize(); ++r) {
            const LStrAry& row = list.Rows()[r];
            w.view.InsertItem(r, row[0]);
            for (int c = 0; c < row.GetSize(); ++c)
                w.view.SetItemText(r, c, row[c]);
            // Runs once per row, 10,000 times per iteration, so the view's pending work is done
            // before the next row arrives.
            GuiApplication::ProcessEvents();
        }
    }
}

std::wstring DefinitionFile()
{
    static std::wstring path;
    // An empty path means the file has not been written yet; later calls reuse the same file, so
    // both definition benchmarks read identical text.
    if (path.empty()) {
        CString text;
        // A definition takes 11 lines, one heading and ten columns. 10000 / 11 rounds down to 909
        // definitions, which makes 9,999 lines.
        for (int d = 0; d < kRows / 11; ++d) {
            text += CString(L"Bench") + CString(std::to_wstring(d).c_str()) + L":0:0:10:0:1:80:1:1:40:0:bench list:\r\n";
            for (int c = 0; c < 10; ++c)
                text += CString(L"1:") + CString(std::to_wstring(c * 8).c_str()) + L":0:-6:1:6:15:0:Caption\r\n";
        }
        path = GetTempPathW() + L"quelt-bench-list.def";
        SaveTextFileCS(path.c_str(), text, false);
    }
    return path;
}

void BM_ParseDefinition(benchmark::State& state)
{
    const std::wstring path = DefinitionFile();
    for (auto _ : state) {
        // These definitions are shared by all lists and outlive the List below. Both containers
        // are emptied so that every iteration starts from the same state and parses the whole file
        // again.
        TheListDefinitions().readFiles.RemoveAll();
        TheListDefinitions().table.RemoveAll();
        List list;
        benchmark::DoNotOptimize(list.ParseDefinition(path.c_str()));
    }
}

void BM_ReadDefinitionLines(benchmark::State& state)
{
    const std::wstring path = DefinitionFile();
    for (auto _ : state) {
        // A new array per iteration, so the lines of earlier reads do not add up. This is the base
        // that the parse time is divided by.
        CStringArray lines;
        benchmark::DoNotOptimize(LoadLinesFileCS(path.c_str(), lines));
    }
}

} // namespace

BENCHMARK(BM_DrawTableMemoryDC)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DrawTableEmf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillListViewUpdatesOff)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FillListViewItemByItem)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ParseDefinition)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadDefinitionLines)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // Without a display, as in CI, the controls live off-screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt chooses its platform when the application object is made, so the variable has to be set
    // before this line. The object must also outlive the benchmarks, which create windows and
    // process events.
    GuiApplication app(argc, argv, L"ListBench");
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double memory = reporter.Time("BM_DrawTableMemoryDC"), emf = reporter.Time("BM_DrawTableEmf");
    // Printed only when both times are above zero, which also keeps zero out of the divisor.
    if (memory > 0 && emf > 0)
        std::printf("List::DrawTable 10k x 8: EMF / memory DC = %.2f\n", emf / memory);
    reporter.PrintRatio("List::FillListViewItems 10k rows, updates off", "BM_FillListViewItemByItem",
                        "BM_FillListViewUpdatesOff");
    const double parse = reporter.Time("BM_ParseDefinition"), read = reporter.Time("BM_ReadDefinitionLines");
    // The parse benchmark includes reading the file, so a ratio of 1 would mean that parsing adds
    // nothing, and 3 that it takes twice as long as the reading.
    if (parse > 0 && read > 0)
        std::printf("List::ParseDefinition 10k lines: read and parse / read alone = %.2f\n", parse / read);
    benchmark::Shutdown();
    return 0;
}
