// A datagram socket bound in the peer-window folder, as a cooperating
// program's window channel: tests read what reaches a fake peer.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

// A socket bound to the file (reached through its folder when the path is
// long), receiving with the sender's credentials, non-blocking; -1 when it
// cannot be bound.
inline int BindDatagram(const std::string& folder, const std::string& name)
{
    const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/proc/self/fd/" + std::to_string(dir) + "/" + name;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(dir);
    return bound ? fd : -1;
}
