#pragma once

namespace velto::firmware {

// Raises the calling thread to the highest priority the process may give it for the length of
// a scope, and restores the priority it had. Best effort: a system that refuses (no privilege)
// leaves the priority as it was, and nothing fails.
class TimeCriticalPriority {
  public:
    TimeCriticalPriority();
    ~TimeCriticalPriority();
    TimeCriticalPriority(const TimeCriticalPriority&) = delete;
    TimeCriticalPriority& operator=(const TimeCriticalPriority&) = delete;

  private:
    int savedNice_ = 0;
    bool raised_ = false;
};

}  // namespace velto::firmware
