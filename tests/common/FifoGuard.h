// FIFOs in a file's place, and a guard that turns a read blocked on one into
// a failed test instead of a hang.
#pragma once

#include <chrono>
#include <future>
#include <string>

#include "tests/common/Scratch.h"

// Makes a FIFO at the system path; true when it exists afterwards.
inline bool MakeFifo(const std::string& path)
{
    return RunSh("mkfifo \"$0\"", {path}) == 0;
}

// Runs call on a thread of its own; true when it returned within the
// seconds. Otherwise the FIFO is opened read-write and closed again (which
// never blocks), so that an open or read blocked on it ends and the thread
// can be joined; false.
template <class Call>
bool ReturnsWithin(int seconds, const std::string& fifo, Call call)
{
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready)
        return true;
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        RunSh("exec 3<>\"$0\"", {fifo});
    return false;
}
