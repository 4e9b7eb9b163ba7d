#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tl {

void SetCurrentThreadPriority(int level) {
    if (level < 0) level = 0;
    if (level > 7) level = 7;
    // Map 0..7 onto nice -15..+15 around 0 for "normal" (3). Raising needs privilege; failure is fine.
    static const int kNice[8] = {-15, -10, -5, 0, 5, 10, 15, 19};
    pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), kNice[level]);
}

}  // namespace tl
