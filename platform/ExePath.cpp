/*
 * Reads the running program's link into a buffer that grows from 4096 bytes to 1 MiB.
 */
#include "platform/ExePath.h"

#include <unistd.h>
#include <vector>

#include "platform/SysPath.h"

std::wstring GetExecutablePath()
{
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        // readlink cuts silently, so a completely filled buffer may hold a shortened path.
        if (static_cast<size_t>(n) < buf.size())
            return FromSysPath(std::string_view(buf.data(), static_cast<size_t>(n)));
        if (buf.size() >= (size_t{1} << 20))
            return {};
        buf.resize(buf.size() * 2);
    }
}
