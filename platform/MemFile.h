// A file held in memory (the framework's CMemFile): reads, writes, seeks
// within its bytes.
#pragma once

#include <vector>

#include "platform/File.h"

class CMemFile : public CFile {
public:
    explicit CMemFile(std::vector<BYTE> bytes = {}) : m_bytes(std::move(bytes)) {}

    UINT Read(void* buffer, UINT count) override;
    // Writes at the position, growing the bytes as needed.
    void Write(const void* buffer, UINT count) override;
    // The position is kept within the bytes.
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetLength() const override { return m_bytes.size(); }
    ULONGLONG GetPosition() const override { return m_pos; }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
    size_t m_pos = 0;
};
