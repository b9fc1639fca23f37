#include "platform/ZipEngine.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <zip.h>
#include <zlib.h>

#include "platform/CodePage.h"
#include "platform/PathResolve.h"
#include "platform/SysPath.h"
#include "platform/Utf8.h"

const unsigned char kEmptyZip[22] = {0x50, 0x4B, 0x05, 0x06};

void ZipAdviseHugePages(void* data, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr size_t kFrom = size_t(8) << 20, kBlock = size_t(2) << 20;
    const uintptr_t from = (uintptr_t(data) + kBlock - 1) & ~uintptr_t(kBlock - 1);
    const uintptr_t to = (uintptr_t(data) + bytes) & ~uintptr_t(kBlock - 1);
    if (bytes >= kFrom && from < to)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

namespace {

std::atomic<uint64_t> g_maxBytes{ZipLimits{}.maxBytes};
std::atomic<uint64_t> g_maxEntries{ZipLimits{}.maxEntries};
std::atomic<uint64_t> g_maxRatio{ZipLimits{}.maxRatio};
std::atomic<uint64_t> g_ratioFrom{ZipLimits{}.ratioFrom};

const wchar_t* const kBeyondBound = L"inflated bytes beyond the bound";

// The most bytes that so many compressed bytes may inflate to.
uint64_t RatioBound(const ZipLimits& limits, uint64_t compressed)
{
    const uint64_t room = UINT64_MAX - limits.ratioFrom;
    if (limits.maxRatio != 0 && compressed > room / limits.maxRatio)
        return UINT64_MAX;
    return limits.ratioFrom + compressed * limits.maxRatio;
}

// The system path of an existing entry, else the path as it would be made.
std::string SysOf(const std::wstring& path)
{
    std::string sys;
    if (!ResolveExistingPath(path, sys))
        sys = ResolvePathForCreate(path);
    return sys;
}

// A name's components split at either separator, without empty and "."
// components.
std::vector<std::wstring> Components(const std::wstring& name)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == L'/' || name[i] == L'\\') {
            if (!part.empty() && part != L".")
                parts.push_back(part);
            part.clear();
        } else {
            part += name[i];
        }
    }
    return parts;
}

// The decoded name of entry i: UTF-8 when flagged or valid, else CP932.
// libzip gives the raw bytes back unchanged as the strict name only when the
// UTF-8 flag is set (a plain name is converted from code page 437).
bool EntryName(zip_t* za, zip_uint64_t i, std::wstring& name)
{
    const char* raw = zip_get_name(za, i, ZIP_FL_ENC_RAW);
    if (!raw)
        return false;
    const std::string bytes = raw;
    if (IsValidUtf8(bytes)) {
        name = Utf8ToWide(bytes);
        return true;
    }
    const char* strict = zip_get_name(za, i, ZIP_FL_ENC_STRICT);
    name = strict && bytes == strict ? Utf8ToWide(bytes) : CodePageToWide(CP_SJIS, bytes);
    return true;
}

int TopLevelOf(zip_t* za)
{
    std::set<std::wstring> tops;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        std::wstring name;
        if (!EntryName(za, zip_uint64_t(i), name))
            return -1;
        const auto parts = Components(name);
        if (!parts.empty())
            tops.insert(parts.front());
    }
    return int(tops.size());
}

zip_t* OpenForReading(const std::wstring& archive)
{
    int error = 0;
    return zip_open(SysOf(archive).c_str(), ZIP_RDONLY, &error);
}

// Writes the bytes to a temporary file beside path and renames it over path.
bool WriteWholeFile(const std::string& path, const unsigned char* bytes, size_t size)
{
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    const bool written = write(fd, bytes, size) == ssize_t(size) && fsync(fd) == 0;
    if (close(fd) == 0 && written && rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

bool IsUsableName(const std::string& name)
{
    return name != "." && name != ".." && name.find('\\') == std::string::npos;
}

// The names of a folder's entries in name order (byte order of UTF-8 is
// code-point order); false when it cannot be listed.
bool SortedNames(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

int RemoveEntry(const char* path, const struct stat*, int, FTW*) { return remove(path); }

// Removes a folder tree without following a link.
void RemoveTree(const std::string& folder)
{
    nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

} // namespace

ZipLimits GetZipLimits()
{
    return {g_maxBytes.load(), g_maxEntries.load(), g_maxRatio.load(), g_ratioFrom.load()};
}

void SetZipLimits(const ZipLimits& limits)
{
    g_maxBytes = limits.maxBytes;
    g_maxEntries = limits.maxEntries;
    g_maxRatio = limits.maxRatio;
    g_ratioFrom = limits.ratioFrom;
}

// --- Writing -------------------------------------------------------------------

struct ZipWriter::Impl {
    zip_t* za = nullptr;
    std::string sysPath;
    bool isNew = false;
    std::set<std::wstring> tops;

    ~Impl()
    {
        if (za)
            zip_discard(za);
    }

    // Adds a file entry read from sys when the archive is written.
    bool AddFile(const std::string& sys, const std::string& name)
    {
        zip_source_t* src = zip_source_file(za, sys.c_str(), 0, 0);
        if (!src)
            return false;
        const zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            return false;
        }
        // libzip's default is the slowest level; 6 is what zip and zlib use.
        return zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) == 0;
    }

    // The entries below the folder sys under prefix (empty or ending in "/").
    bool AddContents(const std::string& sys, const std::string& prefix, std::vector<std::wstring>& skipped)
    {
        std::vector<std::string> names;
        if (!SortedNames(sys, names))
            return false;
        for (const std::string& name : names) {
            const std::string path = sys + "/" + name;
            struct stat st {};
            if (!IsUsableName(name) || lstat(path.c_str(), &st) != 0 ||
                !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
                skipped.push_back(FromSysPath(path));
                continue;
            }
            // Names the system gave that are not UTF-8 are stored with
            // replacement characters rather than as bytes no reader decodes.
            const std::string entry = prefix + WideToUtf8(Utf8ToWide(name));
            if (!(S_ISDIR(st.st_mode) ? AddFolder(path, entry, skipped) : AddFile(path, entry)))
                return false;
            if (prefix.empty())
                tops.insert(Utf8ToWide(entry));
        }
        return true;
    }

    bool AddFolder(const std::string& sys, const std::string& entry, std::vector<std::wstring>& skipped)
    {
        return zip_dir_add(za, entry.c_str(), ZIP_FL_ENC_UTF_8) >= 0 && AddContents(sys, entry + "/", skipped);
    }
};

ZipWriter::ZipWriter() : m_impl(std::make_unique<Impl>()) {}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::Open(const std::wstring& archive)
{
    m_impl = std::make_unique<Impl>();
    m_impl->sysPath = SysOf(archive);
    struct stat st {};
    m_impl->isNew = lstat(m_impl->sysPath.c_str(), &st) != 0;
    int error = 0;
    m_impl->za = zip_open(m_impl->sysPath.c_str(), ZIP_CREATE, &error);
    if (!m_impl->za)
        return false;
    const zip_int64_t n = zip_get_num_entries(m_impl->za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        std::wstring name;
        const auto parts = EntryName(m_impl->za, zip_uint64_t(i), name) ? Components(name) : std::vector<std::wstring>();
        if (!parts.empty())
            m_impl->tops.insert(parts.front());
    }
    return true;
}

bool ZipWriter::Add(const std::wstring& path, bool contentsOnly)
{
    if (!m_impl->za)
        return false;
    std::string sys;
    struct stat st {};
    if (!ResolveExistingPath(path, sys) || lstat(sys.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode) && contentsOnly)
        return m_impl->AddContents(sys, "", m_skipped);
    const std::string name = WideToUtf8(Utf8ToWide(sys.substr(sys.find_last_of('/') + 1)));
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        m_skipped.push_back(FromSysPath(sys));
        return true;
    }
    const bool ok = S_ISDIR(st.st_mode) ? m_impl->AddFolder(sys, name, m_skipped) : m_impl->AddFile(sys, name);
    if (ok)
        m_impl->tops.insert(Utf8ToWide(name));
    return ok;
}

int ZipWriter::TopLevelCount() const
{
    return int(m_impl->tops.size());
}

bool ZipWriter::Commit()
{
    zip_t* za = m_impl->za;
    if (!za)
        return false;
    m_impl->za = nullptr;
    if (zip_get_num_entries(za, 0) == 0) {
        // libzip writes no file for an archive without entries.
        zip_discard(za);
        return m_impl->isNew ? WriteWholeFile(m_impl->sysPath, kEmptyZip, sizeof kEmptyZip) : true;
    }
    if (zip_close(za) == 0)
        return true;
    zip_discard(za);
    return false;
}

// --- Reading -------------------------------------------------------------------

namespace {

// One entry checked before anything is written.
struct Entry {
    zip_uint64_t index = 0;
    std::vector<std::string> parts;
    bool folder = false;
    time_t mtime = 0;
};

// The entry's name as its parts join it.
std::wstring EntryPath(const Entry& e)
{
    std::string path;
    for (const std::string& part : e.parts)
        path += (path.empty() ? "" : "/") + part;
    return Utf8ToWide(path);
}

// The reason to refuse an entry, or empty.
std::string RefusalOf(zip_t* za, zip_uint64_t i, const std::wstring& name)
{
    if (name.empty())
        return "empty name";
    if (name[0] == L'/' || name[0] == L'\\')
        return "absolute name";
    if (name.size() >= 2 && name[1] == L':' && iswalpha(name[0]) && name[0] < 128)
        return "drive name";
    const auto parts = Components(name);
    if (std::find(parts.begin(), parts.end(), L"..") != parts.end())
        return "name climbing out";
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0)
        return "unreadable attributes";
    const mode_t type = (attributes >> 16) & S_IFMT;
    if (opsys == ZIP_OPSYS_UNIX && type != 0 && type != S_IFREG && type != S_IFDIR)
        return type == S_IFLNK ? "symbolic link" : "special entry";
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, i, 0, &st) != 0)
        return "unreadable entry";
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return "encrypted entry";
    return {};
}

// Checks every entry; on a refusal sets problem ("<reason>: <name>").
bool CheckEntries(zip_t* za, std::vector<Entry>& entries, std::wstring& problem)
{
    const zip_int64_t n = zip_get_num_entries(za, 0);
    if (n < 0 || uint64_t(n) > GetZipLimits().maxEntries) {
        problem = L"too many entries";
        return false;
    }
    std::set<std::vector<std::string>> files;
    for (zip_int64_t i = 0; i < n; ++i) {
        std::wstring name;
        if (!EntryName(za, zip_uint64_t(i), name)) {
            problem = L"unreadable name";
            return false;
        }
        const std::string reason = RefusalOf(za, zip_uint64_t(i), name);
        if (!reason.empty()) {
            problem = Utf8ToWide(reason) + L": " + name;
            return false;
        }
        Entry e;
        e.index = zip_uint64_t(i);
        for (const std::wstring& part : Components(name))
            e.parts.push_back(WideToUtf8(part));
        e.folder = name.back() == L'/' || name.back() == L'\\';
        if (e.parts.empty() && !e.folder)
            problem = L"file without a name: " + name;
        else if (!e.folder && !files.insert(e.parts).second)
            problem = L"name given twice: " + name;
        if (!problem.empty())
            return false;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, e.index, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME))
            e.mtime = st.mtime;
        entries.push_back(std::move(e));
    }
    return true;
}

// Opens (making it when missing) the folder name inside dir, never through
// a link; -1 on failure.
int OpenSubfolder(int dir, const std::string& name)
{
    if (mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST)
        return -1;
    return openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Reads the entry's bytes through libzip into the room that room() gives (a
// pointer and its size), took(n) after each piece, counting them in inflated
// against the bound. False on a read error, a failed took or the bound.
template <typename Room, typename Took>
bool InflateEntry(zip_t* za, zip_uint64_t index, uint64_t maxBytes, uint64_t& inflated, std::wstring& problem,
                  Room room, Took took)
{
    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf)
        return false;
    bool ok = false;
    for (;;) {
        const auto [data, size] = room();
        const zip_int64_t got = zip_fread(zf, data, size);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        inflated += uint64_t(got);
        if (inflated > maxBytes) {
            problem = kBeyondBound;
            break;
        }
        if (!took(size_t(got)))
            break;
    }
    zip_fclose(zf);
    return ok;
}

bool IsDeflated(const zip_stat_t& st)
{
    return (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE;
}

// An entry's bytes written to a file as they come, through one buffer.
struct FileOut {
    int fd;
    std::vector<unsigned char>& buffer;
    std::pair<unsigned char*, size_t> Room(uint64_t) { return {buffer.data(), buffer.size()}; }
    bool Took(size_t n) { return write(fd, buffer.data(), n) == ssize_t(n); }
};

template <class Out>
bool InflateRaw(zip_t* za, const Entry& e, uint64_t maxBytes, uint64_t& inflated, std::wstring& problem, Out& out,
                const zip_stat_t& st);

// Writes the folders of the entry's path and, for a file, its bytes.
// inflated counts the bytes read so far against the bound.
bool WriteEntry(zip_t* za, int root, const Entry& e, uint64_t maxBytes, uint64_t& inflated, std::wstring& problem)
{
    int dir = dup(root);
    const size_t folders = e.folder ? e.parts.size() : e.parts.size() - 1;
    for (size_t k = 0; k < folders && dir >= 0; ++k) {
        const int next = OpenSubfolder(dir, e.parts[k]);
        close(dir);
        dir = next;
    }
    if (dir < 0) {
        problem = L"cannot make a folder";
        return false;
    }
    if (e.folder) {
        close(dir);
        return true;
    }
    const int fd = openat(dir, e.parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    close(dir);
    if (fd < 0) {
        problem = L"cannot create a file";
        return false;
    }
    static thread_local std::vector<unsigned char> buffer(1 << 16);
    FileOut out{fd, buffer};
    zip_stat_t st;
    zip_stat_init(&st);
    bool ok = zip_stat_index(za, e.index, 0, &st) == 0 && IsDeflated(st)
                  ? InflateRaw(za, e, maxBytes, inflated, problem, out, st)
                  : InflateEntry(
                        za, e.index, maxBytes, inflated, problem, [&] { return out.Room(0); },
                        [&](size_t got) { return out.Took(got); });
    if (ok && e.mtime > 0) {
        const timespec times[2] = {{e.mtime, 0}, {e.mtime, 0}};
        futimens(fd, times);
    }
    ok = close(fd) == 0 && ok;
    if (!ok && problem.empty())
        problem = L"cannot read or write an entry: " + EntryPath(e);
    return ok;
}

// Bytes filled from the front, sized by the entry's header within the bound
// and grown (never past the bound) when the header understates them.
// With a filling, the bytes are shown to its reader as they come while
// the buffer stands where it was made; before it grows or is trimmed the
// filling ends and the reader is waited for.
class HeldBuffer {
public:
    HeldBuffer(ZipBytes& bytes, uint64_t room, FillingBytes* filling) : m_bytes(bytes), m_filling(filling)
    {
        // One byte beyond, so that the end of an entry of that size is met
        // without growing.
        m_bytes.resize(size_t(room + 1));
        if (m_filling)
            m_filling->Begin(m_bytes.data(), size_t(room));
    }
    // Trimmed to the bytes filled; copied into a buffer of their size only
    // when the room left over is more than a quarter of them (a header that
    // overstates, a buffer grown), not for the usual spare byte.
    ~HeldBuffer()
    {
        Finish(false);
        m_bytes.resize(m_filled);
        if (m_bytes.capacity() - m_filled > m_filled / 4)
            m_bytes.shrink_to_fit();
    }
    // The free room, grown when there is none.
    std::pair<unsigned char*, size_t> Room(uint64_t left)
    {
        if (m_filled == m_bytes.size()) {
            Finish(false);
            m_bytes.resize(m_filled + size_t(std::min(std::max<uint64_t>(m_filled, 1 << 16), left + 1)));
        }
        return {m_bytes.data() + m_filled, m_bytes.size() - m_filled};
    }
    bool Took(size_t n)
    {
        m_filled += n;
        if (m_filling)
            m_filling->Filled(m_filled);
        return true;
    }
    size_t Filled() const { return m_filled; }
    // Ends the filling (whole: the entry was read and checked) and waits
    // until its reader let go.
    void Finish(bool whole)
    {
        if (!m_filling)
            return;
        m_filling->End(whole);
        m_filling->WaitLetGo();
        m_filling = nullptr;
    }

private:
    ZipBytes& m_bytes;
    FillingBytes* m_filling;
    size_t m_filled = 0;
};

// The room the compressed bytes are read into: all of them at once, within
// 4 KiB and 256 KiB (256 KiB when their size is unknown), so that a small
// entry does not clear much. Larger pieces gain zlib nothing, and a freed
// block of a MiB moves the C library's adaptive heap thresholds so that the
// held document's reading afterwards faults its memory in anew (in
// bench/DaeReadBench 2.6x the page faults, the zae read 2.3x slower).
size_t InputRoom(const zip_stat_t& st)
{
    constexpr uint64_t kLeast = 4096, kMost = uint64_t(1) << 18;
    return size_t((st.valid & ZIP_STAT_COMP_SIZE) ? std::clamp<uint64_t>(st.comp_size, kLeast, kMost) : kMost);
}

// The entry's raw deflate stream inflated by zlib straight into the buffer,
// where libzip would inflate it in small pieces through its own buffer, and
// its CRC summed piece by piece while the bytes are fresh in the cache: the
// same bytes, refused where libzip refuses (a damaged stream, a wrong CRC);
// a stream cut short ends where it stops, as there. Refused too when its
// bytes outgrow the ratio bound of the compressed bytes read so far, so
// that a bomb stops after little. out gives room (Room) and takes what was
// put there (Took, false to stop).
template <class Out>
bool InflateRaw(zip_t* za, const Entry& e, uint64_t maxBytes, uint64_t& inflated, std::wstring& problem, Out& out,
                const zip_stat_t& st)
{
    const ZipLimits limits = GetZipLimits();
    zip_file_t* zf = zip_fopen_index(za, e.index, ZIP_FL_COMPRESSED);
    if (!zf)
        return false;
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        zip_fclose(zf);
        return false;
    }
    // Pieces of output small enough to stay in the cache for the CRC.
    constexpr size_t kOutputPiece = size_t(1) << 18;
    std::vector<unsigned char> input(InputRoom(st));
    bool ok = true, inputEnded = false;
    uLong crc = crc32(0, nullptr, 0);
    for (int rc = Z_OK; ok && rc != Z_STREAM_END;) {
        if (zs.avail_in == 0 && !inputEnded) {
            const zip_int64_t got = zip_fread(zf, input.data(), input.size());
            ok = got >= 0;
            inputEnded = got == 0;
            zs.next_in = input.data();
            zs.avail_in = uInt(std::max<zip_int64_t>(got, 0));
        }
        const auto [room, size] = out.Room(inflated < maxBytes ? maxBytes - inflated : 0);
        zs.next_out = room;
        zs.avail_out = uInt(std::min(size, kOutputPiece));
        const uInt before = zs.avail_out;
        rc = ok ? inflate(&zs, Z_NO_FLUSH) : Z_OK;
        crc = crc32_z(crc, room, before - zs.avail_out);
        inflated += before - zs.avail_out;
        if (!out.Took(before - zs.avail_out)) {
            ok = false;
        } else if (inflated > maxBytes) {
            problem = kBeyondBound;
            ok = false;
        } else if (zs.total_out > RatioBound(limits, zs.total_in)) {
            problem = L"entry inflating beyond " + std::to_wstring(limits.maxRatio) +
                      L" times its compressed bytes: " + EntryPath(e);
            ok = false;
        } else if (rc == Z_BUF_ERROR && inputEnded && zs.avail_in == 0) {
            break;
        } else if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            ok = false;
        }
    }
    inflateEnd(&zs);
    zip_fclose(zf);
    return ok && (!(st.valid & ZIP_STAT_CRC) || uint32_t(crc) == st.crc);
}

// The room made before any byte of an entry arrives: the size its header
// states, but never more than its compressed bytes can give (a deflate
// stream at most 1032 bytes a byte, a stored entry itself; and no more
// compressed bytes than the archive holds) nor the bytes left to the bound;
// a header that overstates allocates nothing for it, nor does a deflated
// size past the ratio bound (see ZipLimits), refused as it comes. Beyond
// that room the buffer grows as the bytes come.
uint64_t FirstRoom(const zip_stat_t& st, bool known, uint64_t left, uint64_t archiveBytes)
{
    constexpr uint64_t kMostPerByte = 1032, kUnknownMethodRoom = uint64_t(1) << 20;
    if (!known || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    uint64_t most = kUnknownMethodRoom;
    if ((st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_COMP_METHOD)) {
        const uint64_t comp = std::min<uint64_t>(st.comp_size, archiveBytes);
        if (st.comp_method == ZIP_CM_STORE)
            most = comp;
        else if (st.comp_method == ZIP_CM_DEFLATE && st.size > RatioBound(GetZipLimits(), comp))
            most = 0;
        else if (st.comp_method == ZIP_CM_DEFLATE)
            most = comp > UINT64_MAX / kMostPerByte ? UINT64_MAX : comp * kMostPerByte;
    }
    return std::min({st.size, left, most});
}

// Inflates the entry into bytes: a deflated one through zlib, any other
// through libzip. The filling (when given) shows them as they come when the
// room made first is the size the header states.
bool HoldEntry(zip_t* za, const Entry& e, uint64_t maxBytes, uint64_t& inflated, std::wstring& problem,
               ZipBytes& bytes, uint64_t archiveBytes, FillingBytes* filling)
{
    const auto left = [&] { return inflated < maxBytes ? maxBytes - inflated : 0; };
    zip_stat_t st;
    zip_stat_init(&st);
    const bool known = zip_stat_index(za, e.index, 0, &st) == 0;
    const uint64_t room = FirstRoom(st, known, left(), archiveBytes);
    const bool stated = known && (st.valid & ZIP_STAT_SIZE) && room == st.size;
    bool ok = false;
    {
        HeldBuffer out(bytes, room, stated ? filling : nullptr);
        if (known && IsDeflated(st))
            ok = InflateRaw(za, e, maxBytes, inflated, problem, out, st);
        else
            ok = InflateEntry(
                za, e.index, maxBytes, inflated, problem, [&] { return out.Room(left()); },
                [&](size_t got) {
                    out.Took(got);
                    return true;
                });
        out.Finish(ok);
    }
    if (!ok && problem.empty())
        problem = L"cannot read or write an entry: " + EntryPath(e);
    return ok;
}

// The entries written, hold kept in held (shown through filling as it comes).
struct HoldInto {
    const Entry* entry = nullptr;
    ZipBytes* bytes = nullptr;
    FillingBytes* filling = nullptr;
};

bool WriteEntries(zip_t* za, const std::string& root, const std::vector<Entry>& entries, uint64_t maxBytes,
                  ZipUnpackResult& result, const HoldInto& hold, uint64_t archiveBytes)
{
    const int rootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (rootFd < 0) {
        result.problem = L"cannot open the folder";
        return false;
    }
    bool ok = true;
    for (const Entry& e : entries) {
        ok = &e == hold.entry
                 ? HoldEntry(za, e, maxBytes, result.inflated, result.problem, *hold.bytes, archiveBytes, hold.filling)
                 : WriteEntry(za, rootFd, e, maxBytes, result.inflated, result.problem);
        if (!ok)
            break;
    }
    close(rootFd);
    return ok;
}

// The entry to hold: the pick among the top-level files, unless another
// entry has its name as a folder; null for none.
const Entry* EntryToHold(const std::vector<Entry>& entries, const ZipHoldPick& pick)
{
    std::vector<const Entry*> files;
    std::vector<std::wstring> names;
    for (const Entry& e : entries) {
        if (!e.folder && e.parts.size() == 1) {
            files.push_back(&e);
            names.push_back(Utf8ToWide(e.parts[0]));
        }
    }
    const int chosen = pick(names);
    if (chosen < 0 || size_t(chosen) >= files.size())
        return nullptr;
    const Entry* hold = files[size_t(chosen)];
    for (const Entry& e : entries)
        if (&e != hold && !e.parts.empty() && e.parts[0] == hold->parts[0])
            return nullptr;
    return hold;
}

// The archive file's size; the largest number when it cannot be looked at.
uint64_t ArchiveBytes(const std::wstring& archive)
{
    struct stat st {};
    return stat(SysOf(archive).c_str(), &st) == 0 ? uint64_t(st.st_size) : UINT64_MAX;
}

ZipUnpackResult Unpack(const std::wstring& archive, const std::wstring& parent, uint64_t maxBytes,
                       const ZipHoldPick* pick, ZipHeld* held, FillingBytes* filling)
{
    const ZipLimits limits = GetZipLimits();
    const uint64_t archiveBytes = ArchiveBytes(archive), byRatio = RatioBound(limits, archiveBytes);
    maxBytes = std::min(maxBytes, limits.maxBytes);
    const bool ratioBinds = byRatio < maxBytes;
    maxBytes = std::min(maxBytes, byRatio);
    ZipUnpackResult result;
    zip_t* za = OpenForReading(archive);
    if (!za) {
        result.problem = L"not a readable archive";
        return result;
    }
    std::vector<Entry> entries;
    if (CheckEntries(za, entries, result.problem)) {
        const Entry* hold = pick ? EntryToHold(entries, *pick) : nullptr;
        std::string root = SysOf(parent) + "/unzip.XXXXXX";
        if (!mkdtemp(root.data())) {
            result.problem = L"cannot make the folder";
        } else if (WriteEntries(za, root, entries, maxBytes, result,
                                {hold, held ? &held->bytes : nullptr, filling}, archiveBytes)) {
            result.ok = true;
            result.folder = FromSysPath(root);
            if (hold)
                held->name = Utf8ToWide(hold->parts[0]);
        } else {
            RemoveTree(root);
        }
    }
    zip_discard(za);
    if (!result.ok && ratioBinds && result.problem == kBeyondBound)
        result.problem = L"inflated bytes beyond " + std::to_wstring(limits.maxRatio) + L" times the archive's size";
    if (!result.ok && held)
        *held = ZipHeld();
    return result;
}

} // namespace

ZipUnpackResult ZipUnpack(const std::wstring& archive, const std::wstring& parent)
{
    return ZipUnpack(archive, parent, GetZipLimits().maxBytes);
}

ZipUnpackResult ZipUnpack(const std::wstring& archive, const std::wstring& parent, uint64_t maxBytes)
{
    return Unpack(archive, parent, maxBytes, nullptr, nullptr, nullptr);
}

ZipUnpackResult ZipUnpackHolding(const std::wstring& archive, const std::wstring& parent, uint64_t maxBytes,
                                 const ZipHoldPick& pick, ZipHeld& held, FillingBytes* filling)
{
    held = ZipHeld();
    return Unpack(archive, parent, maxBytes, &pick, &held, filling);
}

int ZipTopLevelCount(const std::wstring& archive)
{
    zip_t* za = OpenForReading(archive);
    if (!za)
        return -1;
    const int count = TopLevelOf(za);
    zip_discard(za);
    return count;
}

bool ZipEntryNames(const std::wstring& archive, std::vector<std::wstring>& names)
{
    zip_t* za = OpenForReading(archive);
    if (!za)
        return false;
    names.clear();
    const zip_int64_t n = zip_get_num_entries(za, 0);
    bool ok = true;
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        std::wstring name;
        ok = EntryName(za, zip_uint64_t(i), name);
        names.push_back(name);
    }
    zip_discard(za);
    return ok;
}
