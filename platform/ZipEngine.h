// The archive engine: ZIP archives packed and unpacked over libzip. Paths are
// program paths (either separator). Entry names are written as UTF-8 (with
// the UTF-8 flag when they are not plain ASCII) and read as UTF-8 when
// flagged or valid UTF-8, else as code page 932. No ZIP bytes are written
// here except through libzip, and the 22-byte empty archive.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/FillingBytes.h"

// Bounds of one unpacking: the bytes actually inflated and the entries.
// Past ratioFrom bytes, the bytes inflated stay within maxRatio times the
// compressed bytes they come from: those read so far of a deflated entry,
// and the archive's size for the whole unpacking. Documents compress some
// 3 to 20 times; a bomb of repeated bytes about 1000.
struct ZipLimits {
    uint64_t maxBytes = uint64_t(2) << 30;
    uint64_t maxEntries = 100000;
    uint64_t maxRatio = 100;
    uint64_t ratioFrom = uint64_t(32) << 20;
};
// The process-wide bounds (the defaults above unless changed).
ZipLimits GetZipLimits();
// Tests lower the bounds with it.
void SetZipLimits(const ZipLimits& limits);

// The 22-byte end-of-central-directory record of an archive without entries.
extern const unsigned char kEmptyZip[22];

// One archive being written. Entries are collected and written when Commit
// closes the archive: libzip writes a temporary file beside the archive and
// renames it into place only when every byte went through, so a failed
// write leaves the archive as it was (or missing when it was new).
class ZipWriter {
public:
    ZipWriter();
    // Discards what was not committed.
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Opens the archive, keeping its entries when it exists (it must then be
    // a readable archive), else starting a new one. False on failure.
    bool Open(const std::wstring& archive);
    // Adds a file under its file name, or a folder (its folder entry and its
    // contents, in name order, below its name). With contentsOnly a folder's
    // contents go to the top level instead. Symbolic links and special files
    // (the path itself or below it) are left out and listed in Skipped.
    // False when the path is missing, a name is already in the archive or a
    // folder cannot be listed.
    bool Add(const std::wstring& path, bool contentsOnly = false);
    // The distinct first components of every entry name, written or pending.
    int TopLevelCount() const;
    // Writes the archive and closes it; an archive left without entries is
    // written as the 22-byte empty archive. False when anything failed.
    bool Commit();
    // The paths left out by Add (links and special files).
    const std::vector<std::wstring>& Skipped() const { return m_skipped; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<std::wstring> m_skipped;
};

// The outcome of an unpacking.
struct ZipUnpackResult {
    bool ok = false;
    // The fresh folder holding the contents (set on success).
    std::wstring folder;
    // Why it failed: the entry name refused or the error met.
    std::wstring problem;
    // The bytes inflated, also when the bound stopped the unpacking.
    uint64_t inflated = 0;
};

// Unpacks the whole archive into a fresh private folder (mode 0700, a new
// unique name "unzip.XXXXXX") made inside parent, which must exist. Refuses
// the whole archive, leaving nothing behind, when an entry name is absolute
// (a leading separator, a drive letter, a UNC name), has a ".." component
// (either separator), is a symbolic link or another special entry, or is
// encrypted; when the entries exceed GetZipLimits().maxEntries or the
// bytes actually inflated exceed maxBytes or the bound of their ratio (see
// ZipLimits); when two entries name one path;
// and on any read or write error. Files and folders are created only below
// the fresh folder, never through a link, with plain modes; file times come
// from the archive.
ZipUnpackResult ZipUnpack(const std::wstring& archive, const std::wstring& parent);
// The same with the inflated bytes bounded by the smaller of maxBytes and
// GetZipLimits().maxBytes (a caller's budget over several unpackings).
ZipUnpackResult ZipUnpack(const std::wstring& archive, const std::wstring& parent, uint64_t maxBytes);

// Asks the system to back the whole 2 MiB blocks of a large fresh buffer
// [data, data + bytes) with huge pages, so that filling it faults once per
// block instead of once per page; nothing for a buffer below 8 MiB or where
// the system cannot.
void ZipAdviseHugePages(void* data, size_t bytes);

// An allocator that leaves new elements uninitialised: a buffer about to
// be filled whole is not zeroed first, and a large one is filled in huge
// pages.
template <class T> struct ZipFillAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = ZipFillAllocator<U>;
    };
    ZipFillAllocator() = default;
    template <class U> ZipFillAllocator(const ZipFillAllocator<U>&) noexcept {}
    T* allocate(size_t n)
    {
        T* p = std::allocator<T>::allocate(n);
        ZipAdviseHugePages(p, n * sizeof(T));
        return p;
    }
    template <class U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <class U, class... A> void construct(U* p, A&&... a)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
using ZipBytes = std::vector<unsigned char, ZipFillAllocator<unsigned char>>;

// A file entry kept in memory instead of being written (see ZipUnpackHolding).
struct ZipHeld {
    // The entry's name as this engine decodes it; empty when none is held.
    std::wstring name;
    ZipBytes bytes;
};
// Picks a top-level file to hold from the names of the top-level file
// entries (one component, not a folder), in archive order: its index in
// that list, or -1 for none.
using ZipHoldPick = std::function<int(const std::vector<std::wstring>& names)>;
// ZipUnpack(archive, parent, maxBytes) that keeps the picked file in held
// instead of the folder, with the same refusals; its inflated bytes count
// against the bound as a written file's do. Held empty (the file written)
// when another entry names a folder of the picked name (the unpacking then
// refuses as ZipUnpack does). With a filling, the held bytes are shown to
// its reader as they are inflated, when the entry's header states their size
// (else they never begin); the filling ends whole only when the entry was
// read whole, of at most that size, and checked, and the unpacking waits
// for the reader to let go before the bytes move. The caller ends it when
// this returns (it has not begun when the unpacking stopped first).
ZipUnpackResult ZipUnpackHolding(const std::wstring& archive, const std::wstring& parent, uint64_t maxBytes,
                                 const ZipHoldPick& pick, ZipHeld& held, FillingBytes* filling = nullptr);

// The distinct first components of the archive's entry names; -1 when the
// archive cannot be read.
int ZipTopLevelCount(const std::wstring& archive);

// The entry names of the archive as this engine decodes them, in archive
// order; false when it cannot be read.
bool ZipEntryNames(const std::wstring& archive, std::vector<std::wstring>& names);
