// Opening files that must be regular files. A FIFO or a device in a file's
// place would block an open or a read for ever, so every open of the file
// layer is made non-blocking and keeps the descriptor only for a regular
// file, blocking again from then on.
#pragma once

#include <sys/types.h>

// Opens the system path with flags, O_NONBLOCK and O_CLOEXEC added. The
// descriptor of a regular file in blocking mode, or -1 with errno set: the
// open's own error, EISDIR for a folder, EACCES for anything else that is not
// a regular file.
int OpenRegularFile(const char* sysPath, int flags, mode_t mode = 0);

// The check OpenRegularFile makes, for a descriptor opened with O_NONBLOCK:
// 0 when it is a regular file (O_NONBLOCK now cleared), else the errno value
// as above. The descriptor stays open either way.
int ClaimRegularFile(int fd);
