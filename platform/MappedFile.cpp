#include "platform/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <utility>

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
    const int fd = stream ? fileno(stream) : -1;
    struct stat st {};
    // Only a regular file is mapped, and never beyond its end: the mapping
    // of a page past the end would fault when touched.
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const uint64_t length = std::min<uint64_t>(size, uint64_t(st.st_size));
    if (length == 0)
        return true;
    if (length > SIZE_MAX)
        return false;
    void* map = mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED)
        return false;
    madvise(map, size_t(length), MADV_SEQUENTIAL);
    m_map = map;
    m_size = size_t(length);
    return true;
}

void FileBytesView::Prefault() const
{
#ifdef MADV_POPULATE_READ
    // Where the system cannot, the pages fault in as they are read.
    if (m_map)
        madvise(m_map, m_size, MADV_POPULATE_READ);
#endif
}

void FileBytesView::Hold(std::vector<BYTE> bytes)
{
    Close();
    m_copy = std::move(bytes);
    m_size = m_copy.size();
}
