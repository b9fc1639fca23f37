// A file's bytes for reading without a copy: mapped into memory where the
// file allows it (pages are read as they are touched), else read whole.
#pragma once

#include <cstdint>
#include <cstdio>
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

    // The open stream's first size bytes (fewer when the file is shorter).
    // False when neither mapping nor reading gave them.
    bool Open(FILE* stream, uint64_t size);
    void Close();

    const BYTE* Data() const { return m_map ? static_cast<const BYTE*>(m_map) : m_copy.data(); }
    size_t Size() const { return m_size; }

private:
    void* m_map = nullptr;
    size_t m_size = 0;
    std::vector<BYTE> m_copy;
};
