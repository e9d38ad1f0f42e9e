/*
 * Builds paths to this process's own descriptors and lets other processes trace it while at least
 * one user needs that. allowTracing() calls must be paired, since a shared count decides when
 * permission ends.
 */
#include "platform/OwnProcess.h"

#include <QFile>
#include <mutex>
#include <sys/prctl.h>

namespace kestrova::platform {

namespace {

std::mutex ptracerMutex;
int ptracerUsers = 0;

// Yama's ptrace scope 1: only ancestors may trace, and the sampler is our child.
bool tracingLimitedToAncestors() {
    QFile scope(QStringLiteral("/proc/sys/kernel/yama/ptrace_scope"));
    if (!scope.open(QIODevice::ReadOnly)) return false;
    return scope.readAll().trimmed() == "1";
}

} // namespace

QString ownDescriptorPath(int fd) {
    // /proc/self resolves to whichever process opens the path.
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

void allowTracing(bool allow) {
    std::lock_guard lock(ptracerMutex);
    if (allow) {
        if (ptracerUsers++ == 0 && tracingLimitedToAncestors()) ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    } else if (--ptracerUsers == 0) {
        ::prctl(PR_SET_PTRACER, 0, 0, 0, 0);
    }
}

} // namespace kestrova::platform
