// Thumbnails of the files shown on web pages: they live in an "images"
// folder at the file's site root, mirroring the file's place below it. Where
// a file's thumbnail lives, finding it in its accepted forms, and the
// relative links from a page to it.
#pragma once

#include <string>

// <site root>\images\<place below the root>\<name>.<ext>, the extension the
// product profile's "FilePath"/"htm_out_thumb_ext" (default "jpg") appended
// to the whole name; without a site root <folder>\images\<name>.<ext>. The
// name is made file-name safe. With a site root the folder is made. Old
// ".dib" and ".dib.jpg" forms beside it are deleted when the program ends.
std::wstring MakeThumbImagePath(const std::wstring& file);
// The first existing of the thumbnail path, it with extension "jpg", with
// "png"; the thumbnail path when none exists.
std::wstring FindThumbImage(const std::wstring& file);
bool ThumbImageExists(const std::wstring& file);
// The relative link from base (empty: the file itself) to the file's
// thumbnail; empty when it has none.
std::wstring ThumbLinkOf(const std::wstring& file, const std::wstring& base);
// The link from the folder of from to target, slashes as separators: up to
// the target's site root, then down; the target itself without a site root.
std::wstring RelativeLink(const std::wstring& from, const std::wstring& target);
// "../" per folder level between the path's folder (the path itself unless
// it names a file) and its site root, else "./".
std::wstring UpToSiteRoot(const std::wstring& path);
// While one lives on a thread, the site root of each folder is found once
// (a long file list shares its folders); the answers are the same.
class SiteRootScope {
public:
    SiteRootScope();
    ~SiteRootScope();
    SiteRootScope(const SiteRootScope&) = delete;
    SiteRootScope& operator=(const SiteRootScope&) = delete;
};

// The file's thumbnail of the given size kept current at MakeThumbImagePath.
bool EnsureThumbImage(const std::wstring& source, int size);
