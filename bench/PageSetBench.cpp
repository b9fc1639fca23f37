// The page set's preparation of a model: packing and normals of one set of
// 1M triangles and of 200 sets of 5k triangles, on 1 to N threads, against
// the serial loop over the sets, in one run. And the update page's tag
// breaks and line difference on two 4 MiB pages.
#include <omp.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/MeshWriteModel.h"
#include "meshio/CalcNormal.h"
#include "meshio/GonsOps.h"
#include "web/PageSet.h"
#include "web/UpdateCheck.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

GonsA Serial(GonsA model)
{
    for (Gons1& set : model) {
        Gons1_Pack(set);
        CalcNormal(set, 30);
    }
    return model;
}

void Preparation(const char* label, const GonsA& model)
{
    auto t = Clock::now();
    (void)Serial(model);
    const double serial = Seconds(t);
    std::printf("%s: serial loop %.2f s\n", label, serial);
    for (int threads = 1; threads <= omp_get_num_procs(); threads *= 2) {
        omp_set_num_threads(threads);
        t = Clock::now();
        (void)GonsA_CalcNormalParallel(GonsA_PackParallel(model), 30);
        const double parallel = Seconds(t);
        std::printf("  %d threads %.2f s, serial / parallel %.2f\n", threads, parallel, serial / parallel);
    }
}

// A page of about the size given: divs and scripts in lines of tags.
std::wstring Page(size_t bytes, int variant)
{
    std::wstring page;
    for (int i = 0; page.size() < bytes; ++i)
        page += L"<div class=\"row\"><span>item " + std::to_wstring(i % 977 == 0 ? i + variant : i) +
                L"</span><a href=\"/p/" + std::to_wstring(i) + L"\">link</a></div><script>f(" +
                std::to_wstring(i) + L");</script>";
    return page;
}

} // namespace

int main()
{
    Preparation("1 set of 1M triangles", MeshWriteModel(1, 708));
    Preparation("200 sets of 5k triangles", MeshWriteModel(200, 51));
    const std::wstring a = Page(4u << 20, 0);
    const std::wstring b = Page(4u << 20, 1);
    auto t = Clock::now();
    const std::wstring ba = BreakHtmlLines(a);
    const std::wstring bb = BreakHtmlLines(b);
    const double breaks = Seconds(t);
    t = Clock::now();
    const std::wstring diff = LineDiff(ba, bb);
    std::printf("two 4 MiB pages: tag breaks %.2f s, line difference %.2f s (%zu characters)\n", breaks, Seconds(t),
                diff.size());
    return 0;
}
