// Datagrams as a window's channel receives them.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzEnv.h"
#include "platform/Utf8.h"
#include "platform/WindowChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ChannelRequest request;
    if (ParseChannelDatagram(reinterpret_cast<const char*>(data), size, request)) {
        // Only whole datagrams of the accepted messages, and drops of
        // absolute UTF-8 paths, pass; they format back to the same bytes.
        if (request.kind == ChannelKind::Drop) {
            FuzzCheck(size <= kMaxDropDatagram && !request.files.empty());
            for (const std::string& file : request.files)
                FuzzCheck(!file.empty() && file[0] == '/' && file.find('\0') == std::string::npos &&
                          IsValidUtf8(file));
        } else {
            FuzzCheck(size == kChannelDatagramSize && request.files.empty());
            FuzzCheck(request.kind != ChannelKind::Message || IsChannelMessage(request.message));
        }
        const std::string again = FormatChannelDatagram(request);
        FuzzCheck(again.size() == size && again.compare(0, size, reinterpret_cast<const char*>(data), size) == 0);
    }
    return 0;
}
