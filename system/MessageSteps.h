// The steps of a long loop reported to a Message a block at a time.
#pragma once

#include "system/Message.h"

// Step() counts one step; every kBlock steps, and for the rest at Flush()
// after the loop, the counted steps go to the message at once (StepBy): the
// same position at the loop's end as a Step per element, without a call into
// the progress display for each. Nothing is sent on destruction: the
// display may end a cancelled work by throwing, which a destructor must not.
class MessageSteps {
public:
    static constexpr int kBlock = 4096;

    explicit MessageSteps(Message& progress) : m_progress(progress) {}
    MessageSteps(const MessageSteps&) = delete;
    MessageSteps& operator=(const MessageSteps&) = delete;

    void Step()
    {
        if (++m_pending == kBlock)
            Flush();
    }
    // The steps counted so far to the message now.
    void Flush()
    {
        if (m_pending > 0)
            m_progress.StepBy(m_pending);
        m_pending = 0;
    }

private:
    Message& m_progress;
    int m_pending = 0;
};
