/*
 * Keeps one registered player in an atomic pointer and hands it each requested sound type.
 */
#include "platform/Beep.h"

#include <atomic>

namespace {

std::atomic<BeepPlayer> g_player{nullptr};

} // namespace

BOOL MessageBeep(UINT type)
{
    if (const BeepPlayer player = g_player.load())
        player(type);
    return TRUE;
}

void SetBeepPlayer(BeepPlayer player)
{
    g_player.store(player);
}
