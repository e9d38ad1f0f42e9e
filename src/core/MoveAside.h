#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrova::core {

// The one way an unreadable state file is kept from being written over: renamed to "<path>.corrupt", or
// to "<path>.corrupt.1", ".2", … while earlier copies hold the names before (never over one of them),
// whatever it is (a FIFO or a folder moves as it stands, unopened). The move, with `reason` (why the
// file could not be read), or the failure to move it, is journaled once under `category`. Returns the
// path it now has.
std::optional<QString> moveAside(const QString& path, const QString& category, const QString& reason);

// For a state file that was read only in part (some entries damaged): keeps `bytes`, the file as it
// was read, under the first free name of the same series and journals that the rest is used, with
// `reason`. The file itself stays until the next save replaces it with what was read, so quitting
// before that loses nothing either. Returns the copy's path.
std::optional<QString> copyAside(const QString& path, const QByteArray& bytes, const QString& category,
                                 const QString& reason);

} // namespace kestrova::core
