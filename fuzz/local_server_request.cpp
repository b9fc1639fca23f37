// The local web server's request reading on arbitrary bytes: the head
// parser never reads past its bound and takes only GET and HEAD; a target
// it accepts resolves, below a fixed folder, only to a file inside it.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/common/FuzzEnv.h"
#include "platform/LocalHttpServer.h"
#include "platform/SysPath.h"

namespace {

// A folder with a page, a subfolder and a link that leaves it.
const std::string& Root()
{
    static const std::string root = [] {
        const std::string base = ToSysPath(FuzzPath(L"hub"));
        mkdir(base.c_str(), 0700);
        mkdir((base + "/site").c_str(), 0700);
        mkdir((base + "/site/sub").c_str(), 0700);
        FILE* f = fopen((base + "/site/a.html").c_str(), "w");
        if (f)
            fclose(f);
        f = fopen((base + "/secret").c_str(), "w");
        if (f)
            fclose(f);
        symlink("../secret", (base + "/site/out").c_str());
        return base + "/site";
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t bound = 1024;
    HttpRequestHead head;
    const HttpHeadStatus status = ParseHttpRequestHead(bytes, bound, &head);
    if (status == HttpHeadStatus::Incomplete)
        FuzzCheck(size < bound);
    if (status != HttpHeadStatus::Ok)
        return 0;
    FuzzCheck(head.method == "GET" || head.method == "HEAD");
    FuzzCheck(!head.target.empty() && head.target.front() == '/');
    const ServedTarget target = ResolveServedTarget(Root(), "tok", head.target);
    if (target.status == 200 && !target.listing)
        FuzzCheck(target.file.compare(0, Root().size() + 1, Root() + "/") == 0);
    FuzzCheck(target.status == 200 || target.status == 403 || target.status == 404);
    return 0;
}
