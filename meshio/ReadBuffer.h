// Bytes of a file read at an offset into room that is grown without being
// cleared (only bytes read into it are looked at).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/MappedFile.h"

class ReadBuffer {
public:
    // Exactly n bytes of the file from offset on, in this room (grown to
    // hold them, what it held lost); none when the file gives fewer.
    std::optional<std::string_view> Read(const FileAt& file, uint64_t offset, size_t n)
    {
        if (n > m_size) {
            m_data = std::make_unique_for_overwrite<char[]>(n);
            m_size = n;
        }
        if (file.Read(offset, m_data.get(), n) != n)
            return std::nullopt;
        return std::string_view(m_data.get(), n);
    }

private:
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
};
