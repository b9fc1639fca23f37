/*
 * Counts open snapshots under a mutex and publishes the current number through an atomic, so that
 * readers take no lock.
 */
#include "platform/SettingsSnapshot.h"

#include <atomic>
#include <mutex>

namespace {

struct SnapshotState {
    std::mutex mutex;
    int depth = 0;
    uint64_t last = 0;
    // The first opening publishes 1, a nested one leaves it, a write makes it 2, closing both
    // gives 0 and the next opening 3. Because last is not reset, a cache cannot mistake a later
    // snapshot for its own.
    std::atomic<uint64_t> open{0};
};

SnapshotState& State()
{
    // Never destroyed: settings are read by destructors of other static objects.
    static SnapshotState& state = *new SnapshotState;
    return state;
}

} // namespace

SettingsSnapshot::SettingsSnapshot()
{
    SnapshotState& s = State();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (s.depth++ == 0)
        s.open.store(++s.last, std::memory_order_release);
}

SettingsSnapshot::~SettingsSnapshot()
{
    SnapshotState& s = State();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (--s.depth == 0)
        s.open.store(0, std::memory_order_release);
}

void NoteOwnWrite()
{
    SnapshotState& s = State();
    std::lock_guard<std::mutex> hold(s.mutex);
    if (s.depth > 0)
        s.open.store(++s.last, std::memory_order_release);
}

uint64_t OpenSettingsSnapshot()
{
    return State().open.load(std::memory_order_acquire);
}
