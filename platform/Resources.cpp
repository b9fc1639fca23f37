/*
 * Turns 16-bit resource ids into new bitmaps and icons through one process-wide table that the
 * register functions fill. A lookup yields a QImage, which the loaders convert into a handle for
 * the caller. One mutex guards both maps of the table. Icons loaded by name bypass the table and
 * go straight to Qt's resources.
 */
#include "platform/Resources.h"

#include <QImage>
#include <QFile>
#include <QString>

#include <cstring>

#include <map>
#include <mutex>
#include <utility>

#include "platform/BitmapData.h"
#include "platform/IconData.h"

namespace {

struct ResourceTable {
    std::mutex lock;
    std::map<std::pair<UINT, UINT>, std::wstring> sources;
    std::map<UINT, QImage> madeIcons;
};

ResourceTable& Table()
{
    static ResourceTable table;
    return table;
}

QImage LoadResourceImage(UINT kind, UINT id)
{
    std::wstring source;
    {
        ResourceTable& t = Table();
        std::lock_guard<std::mutex> hold(t.lock);
        // A picture made by the program wins over a source registered for the same icon id; once
        // it is erased, the source counts again.
        if (const auto made = t.madeIcons.find(id & 0xFFFF); kind == RT_GROUP_ICON_ID && made != t.madeIcons.end())
            return made->second;
        const auto it = t.sources.find({kind, id & 0xFFFF});
        if (it == t.sources.end())
            return QImage();
        // Copies the string so that the picture is read and decoded after the lock is released.
        source = it->second;
    }
    return QImage(QString::fromStdWString(source));
}

} // namespace

void RegisterImageResource(UINT kind, UINT id, const std::wstring& source)
{
    ResourceTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    if (source.empty())
        t.sources.erase({kind, id & 0xFFFF});
    else
        t.sources[{kind, id & 0xFFFF}] = source;
}

void RegisterIconResource(UINT id, HICON icon)
{
    ResourceTable& t = Table();
    std::lock_guard<std::mutex> hold(t.lock);
    // copy() is deep, so later drawing into the icon does not reach the table.
    if (icon && !icon->image.isNull())
        t.madeIcons[id & 0xFFFF] = icon->image.copy();
    else
        t.madeIcons.erase(id & 0xFFFF);
}

HBITMAP LoadBitmapW(HINSTANCE, UINT id)
{
    const QImage image = LoadResourceImage(RT_BITMAP_ID, id);
    if (image.isNull())
        return nullptr;
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, image.width(), image.height());
    if (!bitmap)
        return nullptr;
    // Format_RGB32 takes four bytes a pixel, which the row copy below counts on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(bitmap->Row(y), rgb.constScanLine(y), size_t(rgb.width()) * 4);
    return bitmap;
}

HICON LoadIconW(HINSTANCE, UINT id) { return IconFromImage(LoadResourceImage(RT_GROUP_ICON_ID, id)); }

HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    auto* bitmap = new CBitmap;
    if (!bitmap->CreateCompatibleBitmap(nullptr, width, height)) {
        delete bitmap;
        return nullptr;
    }
    bitmap->MarkHeapHandle();
    return bitmap;
}

HICON LoadIconByNameW(const std::wstring& name)
{
    if (name.empty())
        return nullptr;
    for (const char* ext : {".png", ".ico"}) {
        const QString path = QStringLiteral(":/icons/") + QString::fromStdWString(name) + QLatin1String(ext);
        if (!QFile::exists(path))
            continue;
        const QImage image(path);
        // A .png that exists but does not decode falls through to the .ico.
        if (!image.isNull())
            return IconFromImage(image.scaled(32, 32));
    }
    return nullptr;
}
