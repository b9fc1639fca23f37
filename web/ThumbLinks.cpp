/*
 * Works out where a file's thumbnail belongs and how a page links to it. The other functions get
 * the place from MakeThumbImagePath, which also creates the folder when there is a site root, so
 * even a mere search can change the disk. Site roots come through SiteRootOf, which remembers them
 * per thread while a SiteRootScope lives.
 */
#include "web/ThumbLinks.h"

#include <algorithm>
#include <unordered_map>

#include "image/FilePreview.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/Profile.h"
#include "system/StrTools.h"
#include "system/SettingsLocations.h"
#include "web/ThreeJsPage.h"
#include "web/htmout.h"

namespace {

std::wstring ThumbExtension()
{
    // An empty value would leave the name ending in a bare point.
    const std::wstring ext = Env(KAVO_ProfileName()).GetString(L"FilePath", L"htm_out_thumb_ext", L"jpg").GetString();
    return ext.empty() ? L"jpg" : ext;
}

// Not null only while t_scopes is above zero; the outermost scope on the thread makes and deletes
// the map.
thread_local std::unordered_map<std::wstring, std::wstring>* t_siteRoots = nullptr;
thread_local int t_scopes = 0;

// GetSiteRoot, which looks at the path's folder (the path itself unless it
// names a file), once per folder while a scope lives.
std::wstring SiteRootOf(const std::wstring& path)
{
    if (!t_siteRoots)
        return GetSiteRoot(path);
    // The folder is enough as key, because GetSiteRoot itself reduces an existing file to its
    // folder. A root once stored is not looked up again until the outermost scope ends.
    const std::wstring folder = F_Stat(path).IsFile() ? GetFolder(path) : path;
    const auto found = t_siteRoots->find(folder);
    if (found != t_siteRoots->end())
        return found->second;
    return t_siteRoots->emplace(folder, GetSiteRoot(path)).first->second;
}

} // namespace

// Nested scopes share one map. A scope has to end on the thread that began it, as counter and map
// belong to that thread.
SiteRootScope::SiteRootScope()
{
    if (t_scopes++ == 0)
        t_siteRoots = new std::unordered_map<std::wstring, std::wstring>;
}

SiteRootScope::~SiteRootScope()
{
    if (--t_scopes == 0) {
        delete t_siteRoots;
        t_siteRoots = nullptr;
    }
}

std::wstring MakeThumbImagePath(const std::wstring& file)
{
    const std::wstring site = SiteRootOf(file);
    std::wstring thumb = file + L"." + ThumbExtension();
    if (!site.empty()) {
        const std::wstring root = AddLastSep(site, L'\\');
        // For C:\www\shop\img\a.png and site C:\www\shop the first 12 characters are cut, giving
        // C:\www\shop\images\img\a.png.jpg. The min keeps substr from throwing when the path is
        // shorter than the root.
        thumb = root + L"images\\" + thumb.substr(std::min(root.size(), thumb.size()));
    } else {
        thumb = GetFolder(thumb) + L"\\images\\" + GetFileName(thumb);
    }
    thumb = GetFolder(thumb) + L"\\" + FileNameSafe(GetFileName(thumb));
    for (const wchar_t* old : {L"dib", L"dib.jpg"}) {
        const std::wstring stale = ChangeExt(thumb, old);
        if (FileExistsW(stale))
            DelFF_E_DeleteShared(stale); // an old form, gone when the program ends
    }
    if (!site.empty())
        CreateFolders(GetFolder(thumb));
    return thumb;
}

std::wstring FindThumbImage(const std::wstring& file)
{
    const std::wstring thumb = MakeThumbImagePath(file);
    for (const std::wstring& form : {thumb, ChangeExt(thumb, L"jpg"), ChangeExt(thumb, L"png")})
        if (FileExistsW(form))
            return form;
    return thumb;
}

bool ThumbImageExists(const std::wstring& file) { return FileExistsW(FindThumbImage(file)); }

std::wstring ThumbLinkOf(const std::wstring& file, const std::wstring& base)
{
    const std::wstring thumb = FindThumbImage(file);
    // FindThumbImage returns a path even when no form exists, so the test is needed here.
    if (!FileExistsW(thumb))
        return L"";
    return RelativeLink(base.empty() ? file : base, thumb);
}

std::wstring UpToSiteRoot(const std::wstring& path)
{
    const std::wstring folder = F_Stat(path).IsFile() ? GetFolder(path) : path;
    const std::wstring site = SiteRootOf(path);
    if (site.size() >= folder.size())
        return L"./";
    std::wstring up;
    // The added 1 skips the separator: folder C:\www\shop\img\big leaves "img\big" and gives
    // "../../".
    const std::wstring below = folder.substr(std::min(folder.size(), site.size() + 1));
    for (const std::wstring& part : SplitByChar(below, L'\\'))
        if (!part.empty())
            up += L"../";
    return up.empty() ? L"./" : up;
}

// The way up starts from the site root of from, the way down from that of target, so both should
// lie in one site.
std::wstring RelativeLink(const std::wstring& from, const std::wstring& target)
{
    const std::wstring site = SiteRootOf(target);
    std::wstring link = target;
    if (site.size() < target.size())
        link = UpToSiteRoot(from) + target.substr(std::min(target.size(), site.size() + 1));
    return UnifyPathSep(link, L'/');
}

bool EnsureThumbImage(const std::wstring& source, int size)
{
    return EnsureThumbImageAt(source, MakeThumbImagePath(source), size);
}
