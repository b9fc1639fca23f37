#include "platform/PrivateProfile.h"
#include "platform/PathResolve.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/CodePage.h"
#include "platform/FileStamp.h"
#include "platform/PrivateFileIo.h"
#include "platform/RegularFile.h"
#include "platform/SettingsSnapshot.h"
#include "platform/SysPath.h"
#include "platform/SzView.h"
#include "platform/Utf8.h"
#include "platform/UtfBytes.h"

namespace {

constexpr size_t kMaxFileBytes = size_t{16} << 20;

using Lines = std::vector<std::wstring>;

// ---- Files -------------------------------------------------------------

enum class FileState { Missing, Loaded, Failed };

bool ReadUpTo(int fd, std::string& bytes)
{
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        if (bytes.size() + static_cast<size_t>(n) > kMaxFileBytes)
            return false;
        bytes.append(chunk, static_cast<size_t>(n));
    }
}

FileState ReadAll(const std::string& sysPath, std::string& bytes)
{
    const int fd = OpenRegularFile(sysPath.c_str(), O_RDONLY);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? FileState::Missing : FileState::Failed;
    const bool ok = ReadUpTo(fd, bytes);
    close(fd);
    return ok ? FileState::Loaded : FileState::Failed;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Creates a new file next to the target, private to the user (0600) like
// the settings it will hold; -1 on failure.
int CreateTemp(const std::string& target, std::string& temp)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes the bytes to a temporary file and renames it over the target, so
// that a reader sees the old or the new file whole. An existing target's mode
// is kept; a new file is private to the user (0600).
bool ReplaceFile(const std::string& target, std::string_view bytes)
{
    std::string temp;
    const int fd = CreateTemp(target, temp);
    if (fd < 0)
        return false;
    struct stat st {};
    if (stat(target.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777);
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), target.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

std::string ParentOf(const std::string& sysPath)
{
    const size_t slash = sysPath.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : sysPath.substr(0, slash);
}

// An existing file is written through a symbolic link, not replaced by a file.
std::string ResolveTarget(const std::string& sysPath)
{
    char resolved[PATH_MAX];
    return realpath(sysPath.c_str(), resolved) ? std::string(resolved) : sysPath;
}

// Writers of INI files in one folder, in this process or another, take turns:
// each one reads, changes and replaces its file while holding the folder lock.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : m_fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

// ---- Text and lines ----------------------------------------------------

std::wstring DecodeIni(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16ToWide(bytes.substr(2), ByteOrder::LittleEndian);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16ToWide(bytes.substr(2), ByteOrder::BigEndian);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8ToWide(bytes.substr(3));
    return IsValidUtf8(bytes) ? Utf8ToWide(bytes) : CodePageToWide(CP_SJIS, bytes);
}

// Lines end at CR LF, LF or CR.
Lines SplitLines(std::wstring_view text)
{
    Lines lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'\r' && text[i] != L'\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

struct IniFile {
    FileState state;
    Lines lines;
};

IniFile LoadIni(const std::string& sysPath)
{
    std::string bytes;
    const FileState state = ReadAll(sysPath, bytes);
    if (state != FileState::Loaded)
        return {state, {}};
    return {state, SplitLines(DecodeIni(bytes))};
}

// ---- Read cache ----------------------------------------------------------

// Parsed files by program path, each with the identity of the file it was
// read from: a read checks the identity with one stat and parses again only
// when the file changed. A file's identity stands for its contents only when
// its times lie a second before the read, so a change within the file
// system's time granularity cannot hide behind an equal identity. Inside a
// settings snapshot a file is checked once: what was read then, a missing
// or young file too, stands until the snapshot closes.
using SharedLines = std::shared_ptr<const Lines>;

struct CachedIni {
    std::string sysPath;
    std::optional<SysStamp> identity;
    SharedLines lines;
    bool settled = false;
    uint64_t checkedIn = 0; // the settings snapshot of the last check
};

class IniReadCache {
public:
    SharedLines Find(const std::wstring& file)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        const auto it = m_files.find(file);
        if (it == m_files.end())
            return nullptr;
        CachedIni& kept = it->second;
        const uint64_t snapshot = OpenSettingsSnapshot();
        if (snapshot && kept.checkedIn == snapshot)
            return kept.lines;
        if (kept.settled && SysStampOf(kept.sysPath) == kept.identity) {
            kept.checkedIn = snapshot;
            return kept.lines;
        }
        m_files.erase(it);
        return nullptr;
    }
    void Keep(const std::wstring& file, CachedIni entry)
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_files.size() >= kMaxFiles)
            m_files.clear();
        m_files[file] = std::move(entry);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_files.clear();
    }

private:
    static constexpr size_t kMaxFiles = 64;
    std::mutex m_mutex;
    std::unordered_map<std::wstring, CachedIni> m_files;
};

IniReadCache& ReadCache()
{
    static IniReadCache cache;
    return cache;
}

SharedLines ReadLines(LPCWSTR file)
{
    static const SharedLines kNone = std::make_shared<const Lines>();
    if (!file || !*file)
        return kNone;
    const std::wstring key(file);
    if (SharedLines cached = ReadCache().Find(key))
        return cached;
    const uint64_t snapshot = OpenSettingsSnapshot();
    // Opening follows links itself; only writers need the link's target.
    const std::string sysPath = ResolvePathForCreate(key);
    const auto before = SysStampOf(sysPath);
    IniFile ini = LoadIni(sysPath);
    auto lines = std::make_shared<const Lines>(std::move(ini.lines));
    // Only a file found under its exact name is kept: a later file of that
    // exact name would take the place of a case-insensitive match.
    const bool settled = ini.state == FileState::Loaded && before && before->IsFile() && IsSettled(*before);
    if (ini.state == FileState::Failed || (!settled && !snapshot) || SysStampOf(sysPath) != before ||
        sysPath != ToSysPath(key))
        return lines;
    ReadCache().Keep(key, {sysPath, before, lines, settled, snapshot});
    return lines;
}

bool SaveIni(const std::string& sysPath, const Lines& lines)
{
    std::wstring text;
    for (const auto& line : lines) {
        text += line;
        text += L"\r\n";
    }
    return ReplaceFile(sysPath, "\xFF\xFE" + WideToUtf16(text, ByteOrder::LittleEndian));
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }

std::wstring_view TrimBlanks(std::wstring_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class LineKind { Other, Section, Key };

// What one line of the file is; name and value view into the line.
struct Line {
    LineKind kind = LineKind::Other;
    std::wstring_view name;
    std::wstring_view value;
};

Line ParseLine(std::wstring_view raw)
{
    const std::wstring_view s = TrimBlanks(raw);
    if (s.empty() || s.front() == L';')
        return {};
    if (s.front() == L'[') {
        const size_t close = s.find(L']');
        if (close != npos)
            return {LineKind::Section, TrimBlanks(s.substr(1, close - 1)), {}};
    }
    const size_t eq = s.find(L'=');
    if (eq == npos)
        return {};
    return {LineKind::Key, TrimBlanks(s.substr(0, eq)), TrimBlanks(s.substr(eq + 1))};
}

bool IsSection(const std::wstring& line, std::wstring_view name)
{
    const Line parsed = ParseLine(line);
    return parsed.kind == LineKind::Section && EqualNoCase(parsed.name, name);
}

bool IsKey(const std::wstring& line, std::wstring_view name)
{
    const Line parsed = ParseLine(line);
    return parsed.kind == LineKind::Key && EqualNoCase(parsed.name, name);
}

// Index of the section's header line at or after `from`, npos when absent.
size_t FindSection(const Lines& lines, std::wstring_view section, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (IsSection(lines[i], section))
            return i;
    return npos;
}

// Index of the next section header after the header, or the line count.
size_t SectionEnd(const Lines& lines, size_t header)
{
    for (size_t i = header + 1; i < lines.size(); ++i)
        if (ParseLine(lines[i]).kind == LineKind::Section)
            return i;
    return lines.size();
}

size_t FindKey(const Lines& lines, size_t header, size_t end, std::wstring_view key)
{
    for (size_t i = header + 1; i < end; ++i)
        if (IsKey(lines[i], key))
            return i;
    return npos;
}

std::optional<std::wstring_view> FindValue(const Lines& lines, std::wstring_view section, std::wstring_view key)
{
    const size_t header = FindSection(lines, section);
    if (header == npos)
        return std::nullopt;
    const size_t at = FindKey(lines, header, SectionEnd(lines, header), key);
    if (at == npos)
        return std::nullopt;
    return ParseLine(lines[at]).value;
}

std::wstring_view Unquote(std::wstring_view v)
{
    if (v.size() >= 2 && (v.front() == L'"' || v.front() == L'\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::vector<std::wstring_view> SectionNames(const Lines& lines)
{
    std::vector<std::wstring_view> names;
    for (const auto& line : lines) {
        const Line parsed = ParseLine(line);
        if (parsed.kind == LineKind::Section)
            names.push_back(parsed.name);
    }
    return names;
}

std::vector<std::wstring_view> KeyNames(const Lines& lines, std::wstring_view section)
{
    std::vector<std::wstring_view> names;
    const size_t header = FindSection(lines, section);
    if (header == npos)
        return names;
    const size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        const Line parsed = ParseLine(lines[i]);
        if (parsed.kind == LineKind::Key)
            names.push_back(parsed.name);
    }
    return names;
}

// ---- Buffers -----------------------------------------------------------

DWORD CopyText(std::wstring_view text, LPWSTR buffer, DWORD size)
{
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = L'\0';
    return static_cast<DWORD>(n);
}

DWORD CopyList(const std::vector<std::wstring_view>& names, LPWSTR buffer, DWORD size)
{
    std::wstring list;
    for (auto name : names) {
        list += name;
        list += L'\0';
    }
    if (list.size() < size)
        return CopyText(list, buffer, size);
    if (size < 2) {
        buffer[0] = L'\0';
        return 0;
    }
    std::copy_n(list.begin(), size - 2, buffer);
    buffer[size - 2] = L'\0';
    buffer[size - 1] = L'\0';
    return size - 2;
}

// The default as Windows uses it: null is empty, trailing blanks are dropped.
std::wstring_view DefaultText(LPCWSTR text)
{
    std::wstring_view s = text ? text : L"";
    while (!s.empty() && s.back() == L' ')
        s.remove_suffix(1);
    return s;
}

// Leading blanks, a sign and decimal digits, wrapping at 32 bits.
UINT ParseLeadingInt(std::wstring_view s)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    const bool negative = i < s.size() && s[i] == L'-';
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+'))
        ++i;
    UINT value = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i)
        value = value * 10 + static_cast<UINT>(s[i] - L'0');
    return negative ? 0u - value : value;
}

// ---- Changes -----------------------------------------------------------

bool HasLineBreak(std::wstring_view s) { return s.find_first_of(L"\r\n") != npos; }

// Names and values that would not read back as written are refused.
bool CanWrite(std::wstring_view section, LPCWSTR key, LPCWSTR value)
{
    if (HasLineBreak(section) || section.find(L']') != npos)
        return false;
    if (key) {
        const std::wstring_view k = key;
        const std::wstring_view t = TrimBlanks(k);
        if (HasLineBreak(k) || k.find(L'=') != npos || (!t.empty() && (t.front() == L';' || t.front() == L'[')))
            return false;
    }
    return !value || !HasLineBreak(value);
}

// Removes every occurrence of the section with all its lines.
bool DeleteSection(Lines& lines, std::wstring_view section)
{
    Lines kept;
    kept.reserve(lines.size());
    bool removed = false;
    for (size_t i = 0; i < lines.size();) {
        if (IsSection(lines[i], section)) {
            i = SectionEnd(lines, i);
            removed = true;
        } else {
            kept.push_back(std::move(lines[i++]));
        }
    }
    lines = std::move(kept);
    return removed;
}

bool DeleteKey(Lines& lines, std::wstring_view section, std::wstring_view key)
{
    const size_t header = FindSection(lines, section);
    if (header == npos)
        return false;
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(header) + 1;
    const auto last = lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(lines, header));
    const auto kept = std::remove_if(first, last, [&](const std::wstring& line) { return IsKey(line, key); });
    if (kept == last)
        return false;
    lines.erase(kept, last);
    return true;
}

// Index after the section's last non-empty line, so that a new key goes
// before the blank lines that separate it from the next section.
size_t InsertionPoint(const Lines& lines, size_t header, size_t end)
{
    while (end > header + 1 && TrimBlanks(lines[end - 1]).empty())
        --end;
    return end;
}

bool SetValue(Lines& lines, std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    const size_t header = FindSection(lines, section);
    if (header == npos) {
        lines.push_back(L"[" + std::wstring(section) + L"]");
        lines.push_back(std::wstring(key) + L"=" + std::wstring(value));
        return true;
    }
    const size_t end = SectionEnd(lines, header);
    const size_t at = FindKey(lines, header, end, key);
    if (at == npos) {
        const auto where = lines.begin() + static_cast<std::ptrdiff_t>(InsertionPoint(lines, header, end));
        lines.insert(where, std::wstring(key) + L"=" + std::wstring(value));
        return true;
    }
    const Line parsed = ParseLine(lines[at]);
    if (parsed.value == value)
        return false;
    lines[at] = std::wstring(parsed.name) + L"=" + std::wstring(value);
    return true;
}

} // namespace

UINT GetPrivateProfileInt(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR file)
{
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    const SharedLines lines = ReadLines(file);
    const auto value = FindValue(*lines, TrimBlanks(section), TrimBlanks(key));
    if (!value || value->empty())
        return static_cast<UINT>(defaultValue);
    return ParseLeadingInt(Unquote(*value));
}

bool GetPrivateProfileIntIfPresent(LPCWSTR section, LPCWSTR key, LPCWSTR file, INT& value)
{
    if (!section || !key)
        return false;
    const SharedLines lines = ReadLines(file);
    const auto found = FindValue(*lines, TrimBlanks(section), TrimBlanks(key));
    if (!found || found->empty())
        return false;
    value = static_cast<INT>(ParseLeadingInt(Unquote(*found)));
    return true;
}

bool GetPrivateProfileStringIfPresent(LPCWSTR section, LPCWSTR key, LPCWSTR file, DWORD size, std::wstring& value)
{
    if (!section || !key || size == 0)
        return false;
    const SharedLines lines = ReadLines(file);
    const auto found = FindValue(*lines, TrimBlanks(section), TrimBlanks(key));
    if (!found)
        return false;
    value = std::wstring(Unquote(*found).substr(0, size - 1));
    return true;
}

DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, LPWSTR buffer, DWORD size,
                              LPCWSTR file)
{
    if (!buffer || size == 0)
        return 0;
    const SharedLines lines = ReadLines(file);
    if (!section)
        return CopyList(SectionNames(*lines), buffer, size);
    if (!key)
        return CopyList(KeyNames(*lines, TrimBlanks(section)), buffer, size);
    const auto value = FindValue(*lines, TrimBlanks(section), TrimBlanks(key));
    return CopyText(value ? Unquote(*value) : DefaultText(defaultText), buffer, size);
}

BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file)
{
    if (!section || !file || !*file || !CanWrite(section, key, value))
        return FALSE;
    const std::string target = ResolveTarget(ResolvePathForCreate(file));
    const std::string folder = ParentOf(target);
    if (!private_file::IsFolder(folder))
        return FALSE;
    const FolderLock lock(folder);
    ReadCache().Clear();
    IniFile ini = LoadIni(target);
    if (ini.state == FileState::Failed)
        return FALSE;
    // The file's names are read without their blanks, so the arguments are
    // matched and written without them too (as Windows does); otherwise a
    // name with a blank at an end would be appended anew at every write.
    const std::wstring_view name = TrimBlanks(section);
    const bool changed = !key ? DeleteSection(ini.lines, name)
                       : !value ? DeleteKey(ini.lines, name, TrimBlanks(key))
                                : SetValue(ini.lines, name, TrimBlanks(key), value);
    const bool saved = !changed || SaveIni(target, ini.lines);
    // A reader between the clearing above and the rename may have kept the
    // old text for a snapshot.
    ReadCache().Clear();
    if (changed)
        NoteOwnWrite();
    return saved ? TRUE : FALSE;
}
