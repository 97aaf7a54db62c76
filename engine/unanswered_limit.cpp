#include "engine/unanswered_limit.h"

#include "foundation/utils.h"

void TUnansweredLimit::giveUp(uint32_t now)
{
    sends = 0;
    gaveUp = true;
    paused = true;
    pauseStart = now;
}

bool TUnansweredLimit::pausing(uint32_t now)
{
    if (!paused)
        return false;
    // Over for good once seen over: the same tick count 49.7 days on is no pause.
    if (Utils::IsTickElapsed(pauseStart, PauseMs, now))
        paused = false;
    return paused;
}

void TUnansweredLimit::reset()
{
    sends = 0;
    gaveUp = false;
    paused = false;
}
