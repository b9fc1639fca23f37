// Opening files that must be regular files. A FIFO or a device in a file's
// place would block an open or a read for ever, so every open of the file
// layer is made non-blocking and keeps the descriptor only for a regular
// file, blocking again from then on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/types.h>

struct stat;

// Opens the system path with flags, O_NONBLOCK and O_CLOEXEC added. The
// descriptor of a regular file in blocking mode, or -1 with errno set: the
// open's own error, EISDIR for a folder, EACCES for anything else that is not
// a regular file.
int OpenRegularFile(const char* sysPath, int flags, mode_t mode = 0);

// The check OpenRegularFile makes, for a descriptor opened with O_NONBLOCK:
// 0 when it is a regular file (O_NONBLOCK now cleared), else the errno value
// as above. The descriptor stays open either way. The file's status goes to
// status when given (set when the answer is 0).
int ClaimRegularFile(int fd, struct stat* status = nullptr);

// The size of the open stream's file, 0 when it cannot be told: one look at
// the file that was opened, not another at its name.
uint64_t StreamFileSize(FILE* stream);
