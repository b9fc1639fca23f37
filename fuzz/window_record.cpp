// Peer window records as another program of the user may have left them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/PeerWindows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PeerWindow window;
    if (ParsePeerRecord(reinterpret_cast<const char*>(data), size, window)) {
        // A record that parses formats back to the same bytes.
        const std::string again = FormatPeerRecord(window);
        PeerWindow twice;
        if (!ParsePeerRecord(again.data(), again.size(), twice) || twice.pid != window.pid ||
            twice.className != window.className || twice.title != window.title)
            __builtin_trap();
    }
    return 0;
}
