#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova::platform {

// How many of this process's threads carry the kernel name `name` (at most 15 bytes), read from
// the kernel's list of this process's threads. A thread a library starts takes the name of the thread that
// started it, which is how the threads a runtime leaves behind are told apart from the program's own.
int ownThreadsNamed(const QByteArray& name);
// The same, read from <procRoot>/self/task/*/comm (fixture trees).
int ownThreadsNamed(const QByteArray& name, const QString& procRoot);

} // namespace kestrova::platform
