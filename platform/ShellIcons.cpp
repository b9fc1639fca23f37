#include "platform/ShellIcons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>

#include <atomic>

#include "platform/IconData.h"
#include "platform/SysPath.h"

namespace {

class QtIconSource : public ShellIconSource {
public:
    HICON IconOf(const std::wstring& path, bool small) override
    {
        if (!QGuiApplication::instance())
            return nullptr;
        const QFileInfo info(QString::fromStdString(ToSysPath(path)));
        const QIcon icon = QFileIconProvider().icon(info);
        const int side = small ? 16 : 32;
        return IconFromImage(icon.pixmap(side, side).toImage().scaled(side, side));
    }
};

std::atomic<ShellIconSource*> g_source{nullptr};

ShellIconSource& Source()
{
    static QtIconSource fallback;
    ShellIconSource* set = g_source.load();
    return set ? *set : fallback;
}

} // namespace

void SetShellIconSource(ShellIconSource* source) { g_source = source; }

DWORD_PTR SHGetFileInfoW(const wchar_t* path, DWORD, SHFILEINFOW* info, UINT, UINT flags)
{
    if (!path || !info || !(flags & SHGFI_ICON))
        return 0;
    info->hIcon = Source().IconOf(path, (flags & SHGFI_SMALLICON) != 0);
    return info->hIcon ? 1 : 0;
}
