#pragma once

#include <QByteArray>
#include <QString>

namespace kestrova::platform {

// How many of this process's threads carry the kernel name `name` (at most 15 bytes), read from
// <procRoot>/self/task/*/comm. A thread a library starts takes the name of the thread that started it,
// which is how the threads a runtime leaves behind are told apart from the program's own.
int ownThreadsNamed(const QByteArray& name, const QString& procRoot = QStringLiteral("/proc"));

} // namespace kestrova::platform
