/*
 * Answers colour queries from two layers: a process-wide override map and, behind it, the Qt
 * palette or fixed defaults. GetSysColor looks in the map under the mutex and works out the
 * fallback only after releasing it. Palette colours are not stored, so a changed palette shows at
 * the next call.
 */
#include "platform/SysColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <map>
#include <mutex>

#include "platform/QtWnd.h"

namespace {

std::mutex g_lock;
std::map<int, COLORREF>& Overrides()
{
    static std::map<int, COLORREF> overrides;
    return overrides;
}

bool Known(int index)
{
    return index == COLOR_WINDOW || index == COLOR_HIGHLIGHT || index == COLOR_BTNFACE;
}

COLORREF FromQColor(const QColor& c)
{
    // COLORREF keeps red in the lowest byte: red 0, green 120, blue 215 give 0xD77800.
    return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16;
}

COLORREF PaletteColor(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case COLOR_WINDOW: return FromQColor(palette.color(QPalette::Base));
    case COLOR_HIGHLIGHT: return FromQColor(palette.color(QPalette::Highlight));
    // Stands for COLOR_BTNFACE, as GetSysColor turns unknown indices away first.
    default: return FromQColor(palette.color(QPalette::Button));
    }
}

COLORREF WindowsDefault(int index)
{
    switch (index) {
    case COLOR_WINDOW: return 0xFFFFFF;
    case COLOR_HIGHLIGHT: return 0xD77800;
    default: return 0xF0F0F0;
    }
}

} // namespace

DWORD GetSysColor(int index)
{
    if (!Known(index))
        return 0;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        const auto found = Overrides().find(index);
        if (found != Overrides().end())
            return found->second;
    }
    return HasGuiApp() ? PaletteColor(index) : WindowsDefault(index);
}

BOOL SetSysColors(int count, const int* elements, const COLORREF* values)
{
    if (count < 0 || (count > 0 && (!elements || !values)))
        return FALSE;
    std::lock_guard<std::mutex> guard(g_lock);
    BOOL all = TRUE;
    for (int i = 0; i < count; ++i) {
        // An unknown index does not end the loop; known ones after it are still stored.
        if (Known(elements[i]))
            Overrides()[elements[i]] = values[i] & 0xFFFFFF;
        else
            all = FALSE;
    }
    return all;
}

void ResetSysColors()
{
    std::lock_guard<std::mutex> guard(g_lock);
    Overrides().clear();
}
