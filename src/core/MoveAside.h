#pragma once

#include <QString>
#include <optional>

namespace kestrova::core {

// Keeps an unreadable state file from being written over: renames it to "<path>.corrupt", or to
// "<path>.corrupt.1", ".2", … while earlier copies hold the names before (never over one of them), and
// journals the move, or the failure to move it, under `category`. Returns the path it now has.
std::optional<QString> moveAside(const QString& path, const QString& category);

// For a state file that was read only in part (some entries damaged): copies it to the first free name
// of the same series and journals that the rest is used. The file itself stays until the next save
// replaces it with what was read, so quitting before that loses nothing either. Returns the copy's path.
std::optional<QString> copyAside(const QString& path, const QString& category);

} // namespace kestrova::core
