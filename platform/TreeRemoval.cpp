#include "platform/TreeRemoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileShare.h"
#include "platform/PathResolve.h"
#include "platform/SysPath.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The names of a relative program path; empty names (doubled or trailing
// separators) dropped.
std::vector<std::string> NamesOf(std::wstring_view relative)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of(L"\\/", start);
        if (end == std::wstring_view::npos)
            end = relative.size();
        if (end > start)
            names.push_back(ToSysPath(relative.substr(start, end - start)));
        // A name that climbs would leave the tree.
        if (!names.empty() && (names.back() == "." || names.back() == ".."))
            return {};
        start = end + 1;
    }
    return names;
}

// Removes the name in the open folder as the file API would remove it.
bool RemoveAt(int folderFd, const std::string& name)
{
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0;
    // DeleteFileW keeps read-only files and files held open.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        return false;
    if (S_ISREG(st.st_mode) && IsFileInUseAt(folderFd, name.c_str()))
        return false;
    return unlinkat(folderFd, name.c_str(), 0) == 0;
}

} // namespace

bool TakeRemovalAnchor(const std::wstring& folder, RemovalAnchor& anchor)
{
    anchor.folder = folder;
    return GetEntryIdentity(folder, anchor.identity, true) && anchor.identity.isFolder;
}

RemovalRoot::RemovalRoot(const RemovalAnchor& anchor)
{
    std::string sys;
    if (!ResolveExistingPath(anchor.folder, sys))
        return;
    const int fd = open(sys.c_str(), kFolderFlags);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_dev == anchor.identity.device && st.st_ino == anchor.identity.inode)
        m_fd = fd;
    else if (fd >= 0)
        close(fd);
}

RemovalRoot::~RemovalRoot()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool RemovalRoot::Remove(std::wstring_view relative) const
{
    const std::vector<std::string> names = NamesOf(relative);
    if (names.empty() || m_fd < 0)
        return false;
    int fd = m_fd;
    for (size_t i = 0; fd >= 0 && i + 1 < names.size(); ++i) {
        // O_NOFOLLOW: a link in a folder's place ends the descent.
        const int next = openat(fd, names[i].c_str(), kFolderFlags | O_NOFOLLOW);
        if (fd != m_fd)
            close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    const bool removed = RemoveAt(fd, names.back());
    if (fd != m_fd)
        close(fd);
    return removed;
}
