// The vertex search's thread state for callers that number vertices by a
// hash of their own, with the answers P3A::Search would give.
#pragma once

// The window setting ("Parts"/"P3A::Search__MaxSearch"; below 0: none) read
// in full now, for a stretch of work that reads it once at its start.
int P3ASearchWindowSetting();

// Moves the calling thread's search state (count, window read, direction)
// as P3A::Search on a table of count points answering found (-1: none)
// moves it.
void FollowP3ASearch(int count, int found);
// The same with window standing for the window setting wherever the
// search would read the setting again: for a stretch of work that read it
// once at its start, so that a change made meanwhile counts from the next
// stretch on.
void FollowP3ASearch(int count, int found, int window);
