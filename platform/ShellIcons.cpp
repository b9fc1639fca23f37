/*
 * Answers icon and type name queries through a source object that can be swapped at run time.
 * SHGetFileInfoW asks the source for each requested part and fills the caller's structure. The
 * current source is an atomic pointer, with a Qt-based one standing in while it is null; only the
 * address is kept, so a source must outlive its use.
 */
#include "platform/ShellIcons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>

#include <algorithm>
#include <atomic>
#include <iterator>

#include "platform/IconData.h"
#include "platform/SysPath.h"

namespace {

class QtIconSource : public ShellIconSource {
public:
    HICON IconOf(const std::wstring& path, bool small) override
    {
        // QPixmap needs a QGuiApplication, so this test must come before the icon is drawn.
        if (!QGuiApplication::instance())
            return nullptr;
        const QFileInfo info(QString::fromStdString(ToSysPath(path)));
        const QIcon icon = QFileIconProvider().icon(info);
        const int side = small ? 16 : 32;
        // pixmap may return less than the size asked for; scaling brings the image to the exact
        // side.
        return IconFromImage(icon.pixmap(side, side).toImage().scaled(side, side));
    }
    std::wstring TypeNameOf(const std::wstring& path) override
    {
        const QFileInfo info(QString::fromStdString(ToSysPath(path)));
        if (!info.exists())
            return {};
        return QMimeDatabase().mimeTypeForFile(info).comment().toStdWString();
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

std::wstring ShellIconSource::TypeNameOf(const std::wstring&) { return {}; }

void SetShellIconSource(ShellIconSource* source) { g_source = source; }

DWORD_PTR SHGetFileInfoW(const wchar_t* path, DWORD, SHFILEINFOW* info, UINT, UINT flags)
{
    if (!path || !info || !(flags & (SHGFI_ICON | SHGFI_TYPENAME)))
        return 0;
    bool had = true;
    if (flags & SHGFI_ICON) {
        info->hIcon = Source().IconOf(path, (flags & SHGFI_SMALLICON) != 0);
        had = info->hIcon != nullptr;
    }
    if (flags & SHGFI_TYPENAME) {
        // One place stays free for the closing null: of 80 characters at most 79 are copied, so
        // the index name.size() is in range.
        const std::wstring name = Source().TypeNameOf(path).substr(0, std::size(info->szTypeName) - 1);
        std::copy(name.begin(), name.end(), info->szTypeName);
        info->szTypeName[name.size()] = 0;
        had = had && !name.empty();
    }
    return had ? 1 : 0;
}
