#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace vitrel::support::logging {

/// Logs texts again at info level through the logger in force, one every interval, on the event
/// loop; used when the logger is rebuilt so the new outputs also get the earlier lines.
class LogReplay {
public:
    static constexpr std::chrono::milliseconds kInterval{10};

    LogReplay();
    ~LogReplay();
    LogReplay(const LogReplay&) = delete;
    LogReplay& operator=(const LogReplay&) = delete;

    /// Queues the texts, oldest first, ahead of what an earlier replay has not logged yet (those
    /// lines are in no buffer yet, so they are kept, not dropped).
    void replay(std::vector<std::string> texts);
    std::size_t pending() const { return m_pending.size(); }

private:
    void tick();

    std::unique_ptr<QTimer> m_timer;
    std::deque<std::string> m_pending;
};

}  // namespace vitrel::support::logging
