// A file's bytes for reading without a copy: mapped into memory where the
// file allows it (pages are read as they are touched), or held as bytes
// read by the caller. Or a regular file's bytes read where they lie, a
// piece at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/WinTypes.h"

class FileBytesView {
public:
    FileBytesView() = default;
    FileBytesView(const FileBytesView&) = delete;
    FileBytesView& operator=(const FileBytesView&) = delete;
    FileBytesView(FileBytesView&& other) noexcept;
    FileBytesView& operator=(FileBytesView&& other) noexcept;
    ~FileBytesView() { Close(); }

    // Maps the open stream's first size bytes (fewer when the file is
    // shorter). False when the file cannot be mapped (not a regular file).
    bool Map(FILE* stream, uint64_t size);
    // Holds bytes read otherwise.
    void Hold(std::vector<BYTE> bytes);
    void Close();
    const BYTE* Data() const
    {
        return m_map ? static_cast<const BYTE*>(m_map) : m_copy.data();
    }
    size_t Size() const { return m_size; }

private:
    void* m_map = nullptr;
    size_t m_size = 0;
    std::vector<BYTE> m_copy;
};

// A regular file open for reads at any offset, from several threads at once.
class FileAt {
public:
    FileAt() = default;
    FileAt(const FileAt&) = delete;
    FileAt& operator=(const FileAt&) = delete;
    ~FileAt() { Close(); }

    // Takes the open stream, closed with this object, for its first size
    // bytes (fewer when the file is shorter). False when it is not a
    // regular file.
    bool Open(FILE* stream, uint64_t size);
    void Close();
    uint64_t Size() const { return m_size; }
    // Up to n bytes from offset on; fewer only where the file ends (or
    // ended since it was opened) or a read fails.
    size_t Read(uint64_t offset, void* out, size_t n) const;
    // Exactly n bytes from offset on, in buffer (grown to hold them); none
    // when the file gives fewer.
    std::optional<std::string_view> ReadExactly(uint64_t offset, size_t n, std::vector<char>& buffer) const;

private:
    FILE* m_stream = nullptr;
    int m_fd = -1;
    uint64_t m_size = 0;
};
