#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QFileDevice;

namespace kestrova::core {

// Pushes what a file device still buffers to the file and then to the disk, and says what failed.
// A small write sits in the device's buffer, so a full disk shows only here; Qt's save file renames over
// the old file without looking at the failure of its own last flush.
std::optional<QString> flushToDisk(QFileDevice& file);

// Writes a state file whole: into a new file beside it, pushed to the disk, then renamed over the old one.
// On any failure the old file stays as it was and the returned text says why (nothing on success).
// `beforeReplace` runs once the new file is on the disk and the old one still stands (tests stop there).
std::optional<QString> writeStateFile(const QString& path, const QByteArray& bytes,
                                      const std::function<void()>& beforeReplace = {});

} // namespace kestrova::core
