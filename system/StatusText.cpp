#include "system/StatusText.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "system/Message.h"

namespace {

std::atomic<int> g_statusCount{0};
std::mutex g_statusLock;
// The text shown last, kept until the next one replaces it.
std::unique_ptr<Message> g_status;

} // namespace

int ShowStatusText(const wchar_t* text, COLORREF textColor, COLORREF backColor, DWORD)
{
    g_statusCount.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(g_statusLock);
    g_status = std::make_unique<Message>(text, textColor, backColor);
    return 1;
}

int StatusTextCount()
{
    return g_statusCount.load(std::memory_order_relaxed);
}
