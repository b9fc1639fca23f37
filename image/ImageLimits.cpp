/*
 * Holds the process-wide bound on image pixels and turns sizes or data lengths that break the
 * limits into a message text, where an empty text means acceptable. It also shows image notices,
 * through a replaceable callback when one is set and otherwise through the message functions. Both
 * settings are atomics, so one thread may change them while another reads.
 */
#include "image/ImageLimits.h"

#include <atomic>
#include <string>

#include "system/Message.h"

namespace {

std::atomic<int64_t> g_pixelLimit{kMaxImagePixels};
std::atomic<ImageNoticeSink> g_noticeSink{nullptr};

CString SizeText(const wchar_t* reason, int64_t width, int64_t height)
{
    return CString((reason + std::to_wstring(width) + L" Ｘ " + std::to_wstring(height)).c_str());
}

} // namespace

int64_t ImagePixelLimit()
{
    return g_pixelLimit.load(std::memory_order_relaxed);
}

void SetImagePixelLimit(int64_t pixels)
{
    // Zero or a negative value restores the default bound.
    g_pixelLimit.store(pixels > 0 ? pixels : kMaxImagePixels, std::memory_order_relaxed);
}

CString CheckImageSize(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0)
        return SizeText(L"画像サイズが不正です　", width, height);
    // Sides come from 32-bit fields, so the product fits in 64 bits.
    if (width * height > ImagePixelLimit())
        return SizeText(L"画像サイズが大きすぎます　", width, height);
    return CString();
}

CString CheckImageData(int64_t width, int64_t height, uint64_t needBytes, uint64_t availBytes)
{
    // A size complaint comes first; the byte counts are compared only when the size is acceptable.
    CString reason = CheckImageSize(width, height);
    if (reason.IsEmpty() && needBytes > availBytes)
        reason = CString((L"画像データが不足しています　" + std::to_wstring(availBytes) + L" / "
                          + std::to_wstring(needBytes) + L" Byte").c_str());
    return reason;
}

void ShowImageNotice(const wchar_t* text, DWORD ms, ImageNoticeKind kind)
{
    if (ImageNoticeSink sink = g_noticeSink.load(std::memory_order_relaxed)) {
        sink(text, ms, kind);
        return;
    }
    if (kind == ImageNoticeKind::Alert) {
        MessageAlert(text, ms);
        return;
    }
    Message m(L"");
    m.Notice(text, ms);
}

void SetImageNoticeSink(ImageNoticeSink sink)
{
    g_noticeSink.store(sink, std::memory_order_relaxed);
}
