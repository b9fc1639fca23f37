// The file table's rows of 10,000 files in a few folders of a web site:
// HT_Make_other_tr, which finds each folder's site root once, against the
// same steps file by file (each finding its site root), in one run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/SysPath.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "image/FilePreview.h"
#include "web/IndexPage.h"
#include "web/ThumbLinks.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

} // namespace

int main()
{
    char tmpl[] = "/tmp/quelt-index-bench-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    std::vector<std::wstring> files;
    for (int i = 0; i < 10000; ++i) {
        const std::string folder = dir + "/www/site/f" + std::to_string(i % 10);
        if (i < 10)
            std::system(("mkdir -p " + folder).c_str());
        const std::string path = folder + "/m" + std::to_string(i) + ".obj";
        std::ofstream(path) << "x";
        files.push_back(FromSysPath(path));
    }
    double scoped = 1e9;
    double single = 1e9;
    size_t sizes[2] = {};
    for (int run = 0; run < 3; ++run) {
        auto t = Clock::now();
        sizes[0] = HT_Make_other_tr(files).size();
        scoped = std::min(scoped, Seconds(t));
        t = Clock::now();
        std::wstring cells;
        for (const std::wstring& f : files) {
            // The same steps per file, each finding its site root.
            DeleteIfTimeDiffers(MakeThumbImagePath(f), f);
            (void)ThumbImageExists(f);
            cells += HT_Make_other_td(f);
        }
        sizes[1] = cells.size();
        single = std::min(single, Seconds(t));
    }
    std::printf("HT_Make_other_tr, 10,000 files: %.3f s; cells one by one %.3f s; ratio %.2f (%zu / %zu chars)\n",
                scoped, single, single / scoped, sizes[0], sizes[1]);
    std::system(("rm -rf " + dir).c_str());
    return 0;
}
