#include "platform/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// The open stream's descriptor and the first size bytes of its file
// (fewer when the file is shorter); false unless it is a regular file.
bool RegularFileBytes(FILE* stream, uint64_t size, int& fd, uint64_t& length)
{
    fd = stream ? fileno(stream) : -1;
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    length = std::min<uint64_t>(size, uint64_t(st.st_size));
    return length <= SIZE_MAX;
}

// Up to n bytes from offset on; fewer only where the file ends or a read
// fails.
size_t ReadAt(int fd, BYTE* out, size_t n, uint64_t offset)
{
    size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(fd, out + got, n - got, off_t(offset + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    return got;
}

} // namespace

FileBytesView::FileBytesView(FileBytesView&& other) noexcept
    : m_map(std::exchange(other.m_map, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_copy(std::move(other.m_copy))
{
}

FileBytesView& FileBytesView::operator=(FileBytesView&& other) noexcept
{
    if (this != &other) {
        Close();
        m_map = std::exchange(other.m_map, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_copy = std::move(other.m_copy);
    }
    return *this;
}

void FileBytesView::Close()
{
    if (m_map)
        munmap(m_map, m_size);
    m_map = nullptr;
    m_size = 0;
    std::vector<BYTE>().swap(m_copy);
}

bool FileBytesView::Map(FILE* stream, uint64_t size)
{
    Close();
    int fd = -1;
    uint64_t length = 0;
    // Only a regular file is mapped, and never beyond its end: the mapping
    // of a page past the end would fault when touched.
    if (!RegularFileBytes(stream, size, fd, length))
        return false;
    if (length == 0)
        return true;
    void* map = mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED)
        return false;
    madvise(map, size_t(length), MADV_SEQUENTIAL);
    m_map = map;
    m_size = size_t(length);
    return true;
}

void FileBytesView::Hold(std::vector<BYTE> bytes)
{
    Close();
    m_copy = std::move(bytes);
    m_size = m_copy.size();
}

bool FileAt::Open(FILE* stream, uint64_t size)
{
    Close();
    int fd = -1;
    uint64_t length = 0;
    if (!stream)
        return false;
    m_stream = stream;
    if (!RegularFileBytes(stream, size, fd, length))
        return false;
    m_fd = fd;
    m_size = length;
    return true;
}

void FileAt::Close()
{
    if (m_stream)
        std::fclose(m_stream);
    m_stream = nullptr;
    m_fd = -1;
    m_size = 0;
}

size_t FileAt::Read(uint64_t offset, void* out, size_t n) const
{
    if (offset >= m_size)
        return 0;
    return ReadAt(m_fd, static_cast<BYTE*>(out), size_t(std::min<uint64_t>(n, m_size - offset)), offset);
}

std::optional<std::string_view> FileAt::ReadExactly(uint64_t offset, size_t n, std::vector<char>& buffer) const
{
    if (buffer.size() < n)
        buffer.resize(n);
    if (Read(offset, buffer.data(), n) != n)
        return std::nullopt;
    return std::string_view(buffer.data(), n);
}
