/*
 * Checks once a day whether a configured web page has changed, and opens it in the shell once
 * enough changes have been counted. CheckUpdateDaily builds the address, asks IsUpdateCheckDue,
 * stamps the day and calls IsUpdatePageChanged, which reads the saved copy, fetches the new page
 * over it and compares the two texts. Pages that differ after light normalising are broken into
 * lines, written to the dated work folder and diffed there. The day's stamp and the change count
 * live in the "M_update" settings, so they carry over from one start to the next.
 */
#include "web/UpdateCheck.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <unordered_map>

#include "platform/HttpClient.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"
#include "system/EnvKAVO.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/PathServices.h"
#include "system/Paths.h"
#include "system/SettingsLocations.h"
#include "system/ShellExec.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TextFiles.h"
#include "system/TimeText.h"
#include "web/UpFile.h"
#include "web/VersionTexts.h"

namespace {

constexpr wchar_t kUpdateSection[] = L"M_update";
constexpr size_t kMaxPage = 4u << 20;
// The check runs before the window shows: a server that does not answer
// costs the start a few seconds at most.
constexpr long kConnectSeconds = 2;
constexpr long kTotalSeconds = 3;
constexpr int kRedirects = 5;
// An unset count reads as 10, so the first opening comes after 41 changed pages (10 + 41 = 51).
// ResetUpdateCount then puts it to 0, and the next opening takes 51.
constexpr int kOpenAt = 51;

// Shared by all threads: each comparison draws its own number, which keeps the work files of two
// comparisons in the same minute apart.
std::atomic<int> g_comparisons{0};

EnvKAVO Settings() { return EnvKAVO(KAVO_ProfileName()); }

std::wstring Setting(const wchar_t* key, const wchar_t* def)
{
    return Settings().GetString(kUpdateSection, key, def).GetString();
}

std::wstring Replaced(std::wstring text, const wchar_t* pattern, const wchar_t* replacement)
{
    return ReplaceAll(text.c_str(), pattern, replacement);
}

void Note(const std::wstring& text) { std::fprintf(stderr, "%s\n", WideToUtf8(text).c_str()); }

// A path's components with "." dropped and ".." taking one back; false when
// one climbs above the start.
bool Normalised(const std::wstring& path, std::vector<std::wstring>& parts)
{
    // Components are appended to what the vector already holds, so callers pass an empty one.
    // "C:\a\.\b\..\c" gives "C:", "a", "c". A drive counts as a component and can be taken back
    // too, which is why GetSavedCopyPath also compares the start of the result with its root.
    for (const std::wstring& part : SplitByChar(UnifyPathSep(path, L'\\'), L'\\')) {
        if (part.empty() || part == L".")
            continue;
        if (part == L"..") {
            if (parts.empty())
                return false;
            parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    return true;
}

std::wstring ReadFolder() { return GetToolTempSub(L"I_Read"); }

// Splits "//host[:port]/object" after a scheme; false when it does not parse.
bool ParseAddress(const std::wstring& scheme, const std::wstring& address, HttpRequest& request)
{
    if (!address.starts_with(L"//"))
        return false;
    // The search starts behind the leading "//"; from 0 it would find those slashes and leave the
    // server empty.
    const size_t slash = address.find(L'/', 2);
    const std::wstring server = address.substr(2, slash == std::wstring::npos ? std::wstring::npos : slash - 2);
    if (server.empty() || server.find(L'@') != std::wstring::npos)
        return false;
    const UploadServer parts = SplitUploadServer(server);
    // "host:abc" and "host:0" both give port 0 with a port text, and are refused. "host:" has an
    // empty port text and passes as if no port were given.
    if (!parts.portText.empty() && parts.port == 0)
        return false;
    // The scheme is expected with its colon; any text other than "https:" gives plain http.
    request.scheme = scheme == L"https:" ? "https" : "http";
    request.host = WideToUtf8(parts.host);
    request.port = parts.port;
    request.object = slash == std::wstring::npos ? "/" : WideToUtf8(address.substr(slash));
    return true;
}

// The lines of a CR LF text.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t from = 0;
    // A closing CR LF adds no empty last line: "a\r\nb\r\n" gives "a" and "b". Empty lines in
    // between are kept, and a lone LF stays inside its line.
    while (from < text.size()) {
        const size_t end = text.find(L"\r\n", from);
        lines.push_back(text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from));
        if (end == std::wstring::npos)
            break;
        from = end + 2;
    }
    return lines;
}

// Shortest edit of the numbered lines a into b (Myers): for each step,
// whether it keeps, deletes (a's line) or inserts (b's line). Past the
// bound of differences the whole rest is deleted, then inserted.
enum class Edit { Keep, Delete, Insert };
// Works on diagonals k = x - y, where x lines of a and y lines of b are used up. After d edits, v
// holds the furthest x reached on each diagonal; the first d that reaches the end of both is the
// fewest edits. The path is then walked back through the saved states. For a = {1, 2} and b = {2},
// d = 1 on diagonal 1 deletes the 1 and keeps the 2, so the result is Delete, Keep.
std::vector<Edit> ShortestEdit(const std::vector<int>& a, const std::vector<int>& b)
{
    constexpr int kMaxDifferences = 3000;
    const int n = int(a.size());
    const int m = int(b.size());
    const int max = n + m;
    // Diagonals run from -max to max and each step looks at both neighbours, so indexes from -max
    // - 1 to max + 1 are needed: 2 * max + 3 entries, shifted by offset. The zeros let step 0
    // start at x = 0.
    std::vector<int> v(size_t(2 * max + 3), 0);
    const int offset = max + 1;
    std::vector<std::vector<int>> trace; // trace[d]: v for k in [-d, d] before step d
    int found = -1;
    for (int d = 0; d <= std::min(max, kMaxDifferences) && found < 0; ++d) {
        // Only the 2d + 1 diagonals in reach are copied. Up to the bound of 3000 that adds up to
        // 3001 * 3001, about nine million ints; copying all of v each time would grow with the
        // length of the pages as well.
        trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
        // Each edit moves the path by one diagonal, so after d edits k is odd or even as d is, and
        // the step of 2 skips the diagonals that can't be reached.
        for (int k = -d; k <= d; k += 2) {
            // Coming from k + 1 is an insertion and leaves x as it is; coming from k - 1 is a
            // deletion and adds one. The neighbour further along wins, and at the two edges only
            // one neighbour exists.
            int x = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                        ? v[size_t(offset + k + 1)]
                        : v[size_t(offset + k - 1)] + 1;
            int y = x - k;
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)])
                ++x, ++y;
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    std::vector<Edit> edits;
    if (found < 0) {
        edits.assign(size_t(n), Edit::Delete);
        edits.insert(edits.end(), size_t(m), Edit::Insert);
        return edits;
    }
    int x = n;
    int y = m;
    for (int d = found; d >= 0; --d) {
        const std::vector<int>& before = trace[size_t(d)];
        const auto at = [&](int k) { return before[size_t(k + d)]; };
        const int k = x - y;
        // This must be the same choice as in the forward search, ties included; otherwise the walk
        // back would follow a path that was never taken.
        const int prevK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
        // The first step starts at the corner.
        const int prevX = d == 0 ? 0 : at(prevK);
        const int prevY = d == 0 ? 0 : prevX - prevK;
        // Equal lines were passed after the step's edit, so going backwards they come off first.
        // What then remains between (x, y) and the previous point is the one edit: an insertion if
        // x is unchanged, else a deletion.
        while (x > prevX && y > prevY) {
            edits.push_back(Edit::Keep);
            --x, --y;
        }
        if (d > 0)
            edits.push_back(x == prevX ? Edit::Insert : Edit::Delete);
        x = prevX;
        y = prevY;
    }
    std::reverse(edits.begin(), edits.end());
    return edits;
}

std::wstring Today() { return NowToText(L"%Y/%m/%d"); }

// The page fetched beside the saved copy, over https only (never again in
// clear); only a page that came takes the copy's place, the old copy moved
// aside first.
bool FetchToSavedCopy(const std::wstring& address, const std::wstring& saved)
{
    const std::wstring bare = UrlWithoutScheme(address);
    const std::wstring incoming = saved + L".incoming";
    // The scheme is fixed, so an address written with "http:" is fetched over https as well.
    // Writing beside the saved copy keeps that copy untouched when the fetch fails.
    const bool got = HttpGetToFile(L"https:", bare, incoming);
    if (got) {
        if (FileExistsW(saved))
            MoveFileMkDir(saved, FreeNumberedName(saved, true), false);
        MoveFileMkDir(incoming, saved, false);
    }
    DeleteFileW(incoming.c_str());
    return got;
}

} // namespace

bool CheckUpdateDaily()
{
    if (Setting(L"server_name", L"").empty())
        return false; // no update server is configured here
    const std::wstring address = GetUpdateUrl();
    if (!IsUpdateCheckDue(address))
        return false;
    // Tried today, whatever comes of it: a failing server costs one try a day.
    Settings().WriteString(kUpdateSection, L"last check", Today().c_str());
    const bool changed = IsUpdatePageChanged(address);
    if (changed)
        SetUpdateCount(GetUpdateCount() + 1);
    // Tested on unchanged days too: a count already at the limit opens the page at the next check
    // that is due.
    if (GetUpdateCount() >= kOpenAt) {
        S_Exec open;
        open.SetVerb(L"open");
        open.SetFile((L"https:" + address).c_str());
        open.Execute();
        ResetUpdateCount();
    }
    return changed;
}

std::wstring GetUpdateUrl()
{
    const std::wstring server = Setting(L"server_name", L"");
    const std::wstring path = StripLeadingSlash(Setting(L"path_name", L"KAVO/update/"));
    // A server_name of "host" with the default path gives "host/KAVO/update/"; the loop cuts the
    // last slash and the prefix makes it "//host/KAVO/update". The result carries no scheme, so
    // callers add their own.
    std::wstring url = UnifyPathSep(DelLastSep(server) + L"/" + path, L'/');
    while (url.size() > 1 && url.back() == L'/')
        url.pop_back();
    if (url.empty() || (url[0] != L'\\' && url[0] != L'/'))
        url = L"//" + url;
    return url;
}

int GetUpdateCount() { return Settings().GetInt(kUpdateSection, L"update count", 10); }
bool SetUpdateCount(int n) { return Settings().WriteInt(kUpdateSection, L"update count", n); }
bool ResetUpdateCount() { return SetUpdateCount(0); }

bool IsUpdateCheckDue(const std::wstring& address)
{
    const std::wstring saved = GetSavedCopyPath(address);
    // Without a permitted place for the copy the check is never due, and so CheckUpdateDaily
    // neither stamps the day nor sends a request.
    if (saved.empty())
        return false;
    if (Setting(L"last check", L"") == Today())
        return false;
    const F_Stat st(saved);
    if (st.IsError())
        return true;
    // Even without today's stamp, a copy modified today counts as today's check.
    return TimeToText(st.GetMTime(), L"%Y/%m/%d") != Today();
}

bool IsUpdatePageChanged(const std::wstring& address)
{
    const std::wstring local = UrlToLocalName(address);
    const std::wstring saved = GetSavedCopyPath(address);
    if (saved.empty())
        return false;
    // Has to be read before the fetch in the next line, which replaces this very file.
    const std::wstring oldText = FileExistsW(saved) ? LoadText(saved) : L"";
    const std::wstring newText = FetchToSavedCopy(address, saved) ? LoadText(saved) : L"";
    if (newText.empty()) {
        // Nothing came: the saved copy stays, and so the next start tries again.
        const std::wstring note = ChangeExt(saved, L"txt");
        const std::wstring text = address + L"\r\n" + local + L"\r\n" + note + L"\r\n";
        Note(text);
        SaveTextUTF16(note, text);
        return false;
    }
    // The first page fetched only becomes the base for later checks; it does not count as a
    // change.
    if (oldText.empty()) {
        Note(L"new");
        return false;
    }
    if (IsPageEquivalent(oldText, newText)) {
        Note(L"no update");
        return false;
    }
    // ComparePagesByFc gives true for equal pages, hence the negation. It comes last because it
    // writes several files and runs the line diff.
    return !ComparePagesByFc(oldText, newText);
}

std::wstring FetchUpdatePage(const std::wstring& address)
{
    const std::wstring saved = GetSavedCopyPath(address);
    if (!saved.empty())
        FetchToSavedCopy(address, saved);
    // The path is returned whether or not the fetch worked, so it may name an older copy or a file
    // that does not exist. It is empty only when the address has no permitted place.
    return saved;
}

bool HttpGetToFile(const std::wstring& scheme, const std::wstring& address, const std::wstring& file)
{
    HttpRequest request;
    if (!ParseAddress(scheme, address, request)) {
        Note(L"Failed AfxParseURL |" + scheme + address);
        return false;
    }
    request.agent = WideToUtf8(AgentText());
    const std::wstring certificate = Setting(L"self_certificate", L"");
    if (!certificate.empty() && FileExistsW(certificate))
        request.caFile = ToSysPath(certificate);
    request.connectSeconds = kConnectSeconds;
    request.totalSeconds = kTotalSeconds;
    request.httpsRedirects = kRedirects;
    request.decodeCompressed = true;
    std::string body;
    const HttpResult result = HttpGet(request, kMaxPage, [&body](const char* data, size_t size) {
        body.append(data, size);
        return true;
    });
    // An empty body counts as a failure even with a good status. As the page is gathered in memory
    // first, a failed or refused request creates no file.
    if (!result.Ok() || body.empty()) {
        const std::string where = request.host + "\t" + std::to_string(request.port) + "\t";
        std::fprintf(stderr, "%s%s\n", where.c_str(),
                     result.answered ? ("status " + std::to_string(result.status)).c_str() : result.error.c_str());
        return false;
    }
    return WriteFileBytes(file, ByteVec(body.begin(), body.end()));
}

std::wstring UrlWithoutScheme(const std::wstring& address)
{
    std::wstring text = Replaced(Replaced(address, L"https:", L""), L"http:", L"");
    if (!text.starts_with(L"//"))
        text = (text.starts_with(L"/") ? L"/" : L"//") + text;
    return text;
}

std::wstring UrlToLocalName(const std::wstring& address)
{
    static const wchar_t* const kKept[] = {L"htm", L"html", L"css", L"js",  L"xml", L"txt", L"svg", L"ico",
                                           L"png", L"jpg",  L"jpeg", L"gif", L"bmp", L"emf", L"zip", L"msi"};
    std::wstring u = DelLastSep(address);
    const std::wstring ext = GetExtLower(GetFileName(UnifyPathSep(address, L'\\')));
    if (ext.empty())
        u += L"/_.htm";
    else if (std::find(std::begin(kKept), std::end(kKept), ext) == std::end(kKept))
        u += L"/_.html";
    u = UnifyPathSep(u, L'\\');
    // Must come before the loop below: once ":" is a separator, the scheme would no longer be
    // recognised and would stay as a folder name.
    u = Replaced(Replaced(u, L"https:", L"//"), L"http:", L"//");
    for (const wchar_t* c : {L"+", L"&", L"?", L":"})
        u = Replaced(u, c, L"/");
    u = AbbreviatePath(u, 100);
    u = Replaced(Replaced(Replaced(u, L"=", L"."), L"%", L"/"), L"..", L".");
    u = L"./" + StripLeadingSlash(u);
    const size_t sep = u.find_last_of(L"\\/");
    // With the dots gone, no folder can be "..". The file name is left out of this and keeps its
    // extension. The "./" put in front ensures that a separator is found.
    const std::wstring folder = Replaced(u.substr(0, sep), L".", L"_");
    // Backslashes throughout, empty components dropped.
    std::vector<std::wstring> parts;
    for (const std::wstring& part : SplitByChar(UnifyPathSep(folder + L"\\" + u.substr(sep + 1), L'\\'), L'\\'))
        if (!part.empty())
            parts.push_back(part);
    return JoinByChar(parts, L'\\');
}

std::wstring GetSavedCopyPath(const std::wstring& address)
{
    const std::wstring root = ReadFolder();
    std::vector<std::wstring> base;
    std::vector<std::wstring> parts;
    Normalised(root, base);
    // The path must lie strictly below the root: more components than the root has, and all of the
    // root's at its start.
    if (!Normalised(root + L"\\" + UrlToLocalName(address), parts) || parts.size() <= base.size() ||
        !std::equal(base.begin(), base.end(), parts.begin())) {
        WriteLogLine(L"update check: the saved copy's path leaves I_Read\t" + address);
        return L"";
    }
    const std::wstring path = UnifyPathSep(AddLastSep(root, L'\\') + UrlToLocalName(address), L'\\');
    // Even a mere question for the path creates the folders, so the fetch finds its target folder
    // in place.
    CreateFolders(GetFolder(path));
    return path;
}

bool IsPageEquivalent(const std::wstring& oldText, const std::wstring& newText)
{
    // Empty lines and a switch between "https:" and "http:" in links don't count as a change of
    // the page.
    const auto norm = [](const std::wstring& t) { return Replaced(DropEmptyLines(t), L"https:", L"http:"); };
    return norm(oldText) == norm(newText);
}

bool ComparePagesByFc(const std::wstring& oldText, const std::wstring& newText)
{
    const std::wstring a = BreakHtmlLines(oldText);
    const std::wstring b = BreakHtmlLines(newText);
    const int call = ++g_comparisons;
    wchar_t number[8];
    std::swprintf(number, 8, L"%02d", call % 100);
    // The third comparison of the run, made at 14:05, uses "1405_03o.txt" and "1405_03n.txt" for
    // the pages and "1405_03_.txt" for the diff. The number keeps two digits, so the 100th
    // comparison is "00" again.
    const std::wstring prefix = AddLastSep(GetDatedWorkFolder(), L'\\') + NowToText(L"%H%M_") + number;
    const std::wstring oldFile = prefix + L"o.txt";
    const std::wstring newFile = prefix + L"n.txt";
    WriteComparableText(oldFile, a);
    WriteComparableText(newFile, b);
    if (TextFilesEqual(newFile, oldFile)) {
        Note(L"no update");
        return true;
    }
    const std::wstring diff = LineDiff(LoadText(oldFile), LoadText(newFile));
    SaveTextUTF16(prefix + L"_.txt", diff);
    Note(diff);
    return false;
}

std::wstring BreakHtmlLines(const std::wstring& text)
{
    static const wchar_t* const kBreaks[][2] = {
        {L"</div>", L"</div>\r\n"},       {L"</script>", L"</script>\r\n"}, {L"</span>", L"</span>\r\n"},
        {L"</li>", L"</li>\r\n"},         {L"</a>", L"</a>\r\n"},           {L"><div", L">\r\n<div"},
        {L"><script", L">\r\n<script"},   {L"><span", L">\r\n<span"},       {L"><style", L">\r\n<style"},
        {L"><img", L">\r\n<img"},         {L"><li", L">\r\n<li"},           {L"><ul", L">\r\n<ul"},
        {L"><ol", L">\r\n<ol"},           {L"/><", L"/>\r\n<"},             {L");", L");\r\n"},
    };
    // The pairs are applied in order, each to the result of the one before. "</div><div" is split
    // by the first pair, after which "><div" no longer matches there, so no second break is added.
    std::wstring out = text;
    for (const auto& b : kBreaks)
        out = Replaced(out, b[0], b[1]);
    return out;
}

bool WriteComparableText(const std::wstring& path, const std::wstring& text)
{
    const std::wstring copy = AddLastSep(GetDatedWorkFolder(), L'\\') + GetFileName(path);
    const std::wstring ext = GetExtLower(copy);
    SaveTextUTF8(ChangeExt(copy, L"utf_8." + ext), text, false);
    const std::wstring wide = ChangeExt(copy, L"utf16." + ext);
    SaveTextUTF16(wide, text);
    // The text goes through the UTF-16 copy and loses its empty lines before it reaches the path
    // given. Only this last save decides the result; the two side copies, such as
    // "1405_03o.utf_8.txt", are not checked.
    return SaveTextUTF16(path, DropEmptyLines(LoadText(wide)));
}

std::wstring DropEmptyLines(const std::wstring& text) { return JoinText(DropEmpty(Lines(text)), L"\r\n"); }

bool TextFilesEqual(const std::wstring& p, const std::wstring& q)
{
    // Two missing files are not equal: both must exist.
    return FileExistsW(p) && FileExistsW(q) && LoadText(p) == LoadText(q);
}

std::wstring LineDiff(const std::wstring& a, const std::wstring& b)
{
    const std::vector<std::wstring> left = Lines(a);
    const std::vector<std::wstring> right = Lines(b);
    // Lines as numbers: equal lines, equal numbers.
    std::unordered_map<std::wstring, int> ids;
    const auto number = [&ids](const std::vector<std::wstring>& lines) {
        std::vector<int> out;
        out.reserve(lines.size());
        // The size is taken before the insertion, so a new line gets the next free number, while a
        // known one keeps its own. Both sides share the map; with separate maps the numbers could
        // not be compared.
        for (const std::wstring& line : lines)
            out.push_back(ids.emplace(line, int(ids.size())).first->second);
        return out;
    };
    const std::vector<int> x = number(left);
    const std::vector<int> y = number(right);
    // Common head and tail lines cost the search nothing.
    size_t head = 0;
    while (head < x.size() && head < y.size() && x[head] == y[head])
        ++head;
    size_t tail = 0;
    // The limit leaves out the lines already counted in the head. For x = {1} and y = {1, 1} the
    // head is 1 and the tail stays 0; counting the same line twice would make the middle range of
    // x end before it begins.
    while (tail < x.size() - head && tail < y.size() - head && x[x.size() - 1 - tail] == y[y.size() - 1 - tail])
        ++tail;
    const std::vector<int> mx(x.begin() + std::ptrdiff_t(head), x.end() - std::ptrdiff_t(tail));
    const std::vector<int> my(y.begin() + std::ptrdiff_t(head), y.end() - std::ptrdiff_t(tail));
    std::wstring out;
    size_t i = head;
    size_t j = head;
    // The positions start behind the common head and move with each step. Kept lines are not
    // written, so "a", "b", "c" against "a", "c" gives just "< b", and equal texts give an empty
    // result.
    for (const Edit e : ShortestEdit(mx, my)) {
        if (e == Edit::Keep) {
            ++i, ++j;
        } else if (e == Edit::Delete) {
            out += L"< " + left[i++] + L"\r\n";
        } else {
            out += L"> " + right[j++] + L"\r\n";
        }
    }
    return out;
}
