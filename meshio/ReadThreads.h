// How many threads the reading of one file may use.
#pragma once

#include <cstdint>

// Below this size a file is read on the calling thread alone: starting the
// team and waiting at its barriers cost more there than the threads win
// (bench/MeshReadBench --sweep measures where they start to pay).
inline constexpr uint64_t kThreadsFromBytes = uint64_t(8) << 20;

// The size from which a file's reading may use threads: kThreadsFromBytes
// unless set. The tests lower it to read their small files on the threaded
// road too, the benchmark to measure that road below the size.
uint64_t ThreadsFromBytes();
void SetThreadsFromBytes(uint64_t bytes);

// For its lifetime, the OpenMP regions the calling thread starts run on it
// alone when the file at path is smaller than ThreadsFromBytes() (or cannot
// be looked at); otherwise nothing changes. The thread's previous count
// comes back at the end.
class FileReadThreads {
public:
    explicit FileReadThreads(const wchar_t* path);
    ~FileReadThreads();
    FileReadThreads(const FileReadThreads&) = delete;
    FileReadThreads& operator=(const FileReadThreads&) = delete;

    // Whether the reading was kept to one thread.
    bool OneThread() const { return m_threadsBefore > 0; }

private:
    int m_threadsBefore = 0; // the count to restore; 0 when it was not changed
};
