/*
 * Gathers files in a fresh time-named folder, sees that it has an index page, uploads the whole
 * listing and only then lets go of what the previous upload held. UploadWithIndex sets the order,
 * because each step reads the folder as the step before left it. The splitting functions divide a
 * listing into matching and other entries, and HT_MakeIndexPage uses them to lay out pictures,
 * pages and the rest. The list behind Holding outlives the calls and links one successful upload
 * to the next.
 */
#include "web/UploadFolder.h"

#include <algorithm>
#include <cwctype>

#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/FolderTree.h"
#include "system/Paths.h"
#include "system/Rescue.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/TimeText.h"
#include "web/IndexPage.h"
#include "web/ThreeJsPage.h"
#include "web/UpFile.h"
#include "web/htmout.h"

namespace {

// 1u << 20 is 1048576 bytes, and a file of exactly that size still passes.
constexpr uint64_t kMaxMainLink = 1u << 20;

std::wstring Lower(std::wstring text)
{
    // Folding goes one character at a time, so the length never changes and the size tests in
    // SplitByNameEnds stay valid.
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

// The folder's entries in name order, so pages list alike everywhere.
std::vector<std::wstring> SortedListing(const std::wstring& folder)
{
    std::vector<std::wstring> entries = ListFolder(AddLastSep(folder, L'\\'), true);
    // Compares by character value, so "B.png" comes before "a.png".
    std::sort(entries.begin(), entries.end());
    return entries;
}

// "<base>", else "<base>_2", "<base>_3" ... that does not exist yet, made.
std::wstring NewFolder(const std::wstring& base)
{
    std::wstring folder = base;
    // A plain file of that name also counts as taken. With "120000" and "120000_2" present the
    // result is "120000_3".
    for (int n = 2; FileExistsW(folder) || IsFolderW(folder); ++n)
        folder = base + L"_" + std::to_wstring(n);
    CreateFolders(folder);
    return folder;
}

// folder\name, else folder\<stem>_2<ext> ... that is not taken.
std::wstring FreeName(const std::wstring& folder, const std::wstring& name)
{
    const std::wstring ext = GetExt(name);
    // The extension comes without its point, so one more character is taken off: "pic.png" has 7 -
    // 3 - 1 = 3 characters of stem, and a taken name becomes "pic_2.png".
    const std::wstring stem = ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);
    std::wstring target = folder + L"\\" + name;
    for (int n = 2; FileExistsW(target); ++n)
        target = folder + L"\\" + stem + L"_" + std::to_wstring(n) + (ext.empty() ? L"" : L"." + ext);
    return target;
}

// The uploaded files and folder of the last successful upload.
DelFF_E& Holding()
{
    static DelFF_E list; // what it holds goes when the program ends
    return list;
}

// The user's own main link markup: a regular file of at most 1 MiB.
std::wstring MainLinkMarkup()
{
    const std::wstring path = GetPathLinkHtml();
    const F_Stat st(path);
    // The tests come before the load, so a folder or an oversized file is not read; in each
    // failing case the default link text is used.
    if (!path.empty() && !st.IsError() && st.IsFile() && st.GetSize() <= kMaxMainLink)
        return LoadText(path);
    return MainLinkText();
}

// The match is exact, case included, so "Index.html" is not taken as the index page.
bool IsIndexPageName(const std::wstring& name) { return name == L"index.htm" || name == L"index.html"; }

} // namespace

FileSplit SplitImageFiles(const std::vector<std::wstring>& entries, const std::wstring& prefix)
{
    FileSplit split;
    // Both lists keep the order of the input. An empty prefix lets every picture through, which is
    // how HT_MakeIndexPage calls it.
    for (const std::wstring& entry : entries) {
        const std::wstring ext = GetExtLower(entry);
        const bool picture = ext == L"png" || ext == L"jpg" || ext == L"bmp" || ext == L"svg";
        (picture && GetFileName(entry).starts_with(prefix) ? split.matching : split.others).push_back(entry);
    }
    return split;
}

FileSplit SplitByNameEnds(const std::vector<std::wstring>& entries, const std::wstring& prefix,
                          const std::wstring& suffix)
{
    const std::wstring p = Lower(prefix);
    const std::wstring s = Lower(suffix);
    FileSplit split;
    for (const std::wstring& entry : entries) {
        const std::wstring name = Lower(GetFileName(entry));
        // A prefix or suffix not shorter than the name compares an empty part.
        const bool head = p.size() < name.size() ? name.starts_with(p) : p.empty();
        // The suffix must be shorter than the name: with the suffix ".htm", "a.htm" matches but a
        // file named just ".htm" does not.
        const bool tail = s.size() < name.size() ? name.ends_with(s) : s.empty();
        (head && tail ? split.matching : split.others).push_back(entry);
    }
    return split;
}

std::vector<std::wstring> FilesMatching(const std::vector<std::wstring>& entries, const std::wstring& prefix,
                                        const std::wstring& suffix)
{
    return SplitByNameEnds(entries, prefix, suffix).matching;
}

std::vector<std::wstring> FilesNotMatching(const std::vector<std::wstring>& entries, const std::wstring& prefix,
                                           const std::wstring& suffix)
{
    return SplitByNameEnds(entries, prefix, suffix).others;
}

bool RescueExisting(const std::wstring& path)
{
    // Without a file no copy is tried; an empty path from CopyToRescue counts as a failure.
    return FileExistsW(path) && !CopyToRescue(path, true).empty();
}

bool DeleteFolderAtExit(const std::wstring& folder)
{
    // The paths are only noted for deletion at program end, so the folder can still be used after
    // this call.
    for (const std::wstring& sub : ListSubfoldersDeep(folder)) {
        const std::wstring thumbs = AddLastSep(sub, L'\\') + L"Thumbs.db";
        if (FileExistsW(thumbs))
            DelFF_E_DeleteShared(thumbs);
        DelFF_E_DeleteShared(sub);
    }
    DelFF_E_DeleteShared(folder);
    return true;
}

bool HT_MakeIndexPage(const std::wstring& folder, const std::wstring& indexName, const ExportStamps& stamps)
{
    const std::wstring page = folder + L"\\" + indexName;
    // Read before the page is written, so a new index page does not list itself.
    const FileSplit pictures = SplitImageFiles(SortedListing(folder), L"");
    // The slide show loads its scripts from the script host; without one
    // the picture table shows the pictures.
    const bool slider = !pictures.matching.empty() && !GetScriptServer().empty();

    Xml_E root = HT_html_lang();
    Xml_E head(L"head");
    head.AddChild(HT_meta_charset());
    head.AddChild(HT_meta_viewport());
    head.AddChild(HT_title(GetBaseName(page)));
    if (slider)
        head.AddChild(HT_SliderHead());
    head.AddChild(HT_header_comment(stamps));
    head.AddChild(HT_comment(GetLinkBase()));
    head.AddChild(HT_StyleElement());
    root.AddChild(std::move(head));

    Xml_E body(L"body");
    Xml_E mainLink(L"div");
    // Set raw so that the link's tags stay markup instead of being escaped as text.
    mainLink.SetRawText(MainLinkMarkup());
    body.AddChild(std::move(mainLink));
    if (slider)
        body.AddChild(HT_Slider(pictures.matching));
    // Added even beside the slide show or without pictures; the two later tables appear, each
    // after a rule, only when they have entries.
    body.AddChild(HT_FileTable(pictures.matching));
    std::vector<std::wstring> pages = FilesMatching(pictures.others, L"", L"html");
    // A name ending in "html" does not end in "htm", so no page is listed twice; the "html" pages
    // come first.
    const std::vector<std::wstring> htm = FilesMatching(pictures.others, L"", L"htm");
    pages.insert(pages.end(), htm.begin(), htm.end());
    if (!pages.empty()) {
        body.AddChild(HT_hr());
        body.AddChild(HT_FileTable(pages));
    }
    const std::vector<std::wstring> others =
        FilesNotMatching(FilesNotMatching(pictures.others, L"", L".html"), L"", L".htm");
    if (!others.empty()) {
        body.AddChild(HT_hr());
        body.AddChild(HT_FileTable(others));
    }
    body.AddChild(HT_DateLine());
    body.AddChild(HT_comment(L"EH_mark"));
    root.AddChild(std::move(body));

    // Has to run before the write below, which replaces the page.
    RescueExisting(page);
    return HT_WriteDocument(root, page);
}

bool UploadWithIndex(const std::vector<std::wstring>& files, const std::wstring& indexName, const std::wstring& scheme,
                     const std::wstring& server, const std::wstring& script)
{
    const bool to7 = GetNameTo7Bit() == L"1";
    const std::wstring index = GetIndexPageName(indexName);
    const std::wstring dated = GetDatedWorkFolder();
    // Called before the new folder is made, so it notes only the subfolders already there.
    DeleteFolderAtExit(dated);
    const std::wstring folder = NewFolder(AddLastSep(dated, L'\\') + NowToText(L"%H%M%S"));
    for (const std::wstring& file : files) {
        // Missing paths and folders in the list are passed over without an error.
        if (!F_Stat(file).IsFile())
            continue;
        const std::wstring name = to7 ? NameTo7Bit(GetFileName(file)) : GetFileName(file);
        // Two sources with the same file name both survive: the second "x.png" is stored as
        // "x_2.png". This also covers names that become equal through the 7-bit form.
        CopyFileMkDir(file, FreeName(folder, name), false);
    }
    bool hasIndex = false;
    // The loop walks a listing taken beforehand, so the renaming inside it does not disturb it.
    for (const std::wstring& entry : SortedListing(folder)) {
        if (IsIndexPageName(GetFileName(entry))) {
            MoveFileMkDir(entry, folder + L"\\" + index, false);
            hasIndex = true;
        }
    }
    if (!hasIndex)
        HT_MakeIndexPage(folder, index);
    // Listed again because the index page has been renamed or written since the last listing.
    const std::vector<std::wstring> listing = SortedListing(folder);
    // A failed upload leaves here, before Holding is touched, so the files of the last successful
    // one stay held.
    if (!UploadFiles(listing, scheme, server, script))
        return false;
    // The old entries must go before the new ones are added, or the files just uploaded would be
    // deleted with them.
    Holding().DeleteAll();
    Holding().AddList(listing);
    Holding().Add(folder);
    CleanToolTempFolder();
    // The last separator is dropped so that GetFolder steps up to the parent of the tool's temp
    // folder.
    const std::wstring family = GetFolder(DelLastSep(GetToolTempFolder()));
    if (IsFolderW(family)) {
        for (const std::wstring& sub : ListSubfoldersDeep(family))
            DelFF_E_DeleteShared(sub);
        DelFF_E_DeleteShared(family);
    }
    return true;
}
