#pragma once

#include <QString>

namespace kestrova::platform {

// A path that opens this process's descriptor `fd` again, for a child's standard input.
QString ownDescriptorPath(int fd);

// Lets a stack sampler started as our child trace us while `allow` calls outnumber the calls that take it
// back. Where the kernel lets only ancestors trace a process, every process is named an allowed tracer
// while one is held, and the permission is withdrawn when the last is released. Any thread.
void allowTracing(bool allow);

} // namespace kestrova::platform
