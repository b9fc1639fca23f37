// Datagrams as a window's channel receives them.
#include <cstddef>
#include <cstdint>

#include "fuzz/common/FuzzEnv.h"
#include "platform/WindowChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ChannelRequest request;
    if (ParseChannelDatagram(reinterpret_cast<const char*>(data), size, request)) {
        // Only whole datagrams of the accepted messages pass, and they format
        // back to the same bytes.
        FuzzCheck(size == kChannelDatagramSize);
        FuzzCheck(request.kind != ChannelKind::Message || IsChannelMessage(request.message));
        const std::string again = FormatChannelDatagram(request);
        FuzzCheck(again.size() == size && again.compare(0, size, reinterpret_cast<const char*>(data), size) == 0);
    }
    return 0;
}
