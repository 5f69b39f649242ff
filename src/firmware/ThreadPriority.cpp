#include "firmware/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace velto::firmware {

namespace {

// On Linux a nice value set for a thread id applies to that thread alone.
constexpr int kHighestNice = -20;

id_t ThisThread() {
    return static_cast<id_t>(::gettid());
}

}  // namespace

TimeCriticalPriority::TimeCriticalPriority() {
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, ThisThread());
    if (current == -1 && errno != 0) {
        return;
    }
    savedNice_ = current;
    raised_ = ::setpriority(PRIO_PROCESS, ThisThread(), kHighestNice) == 0;
}

TimeCriticalPriority::~TimeCriticalPriority() {
    if (raised_) {
        // Lowering one's own priority is always allowed.
        static_cast<void>(::setpriority(PRIO_PROCESS, ThisThread(), savedNice_));
    }
}

}  // namespace velto::firmware
