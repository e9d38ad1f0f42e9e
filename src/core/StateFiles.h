#pragma once

#include <QString>
#include <QtGlobal>
#include <span>

namespace kestrova::core {

// Every file the program keeps between launches. Each store takes its path from here, and every read
// of one goes through readStateFile with the cap below, so a store added to this table is guarded (and
// tried with damaged files by the release program's test) without further work.
enum class StateFile {
    settings,
    metricHistory,
    rigProfile,
    storageHistory,
    tokenLedger,
    benchmarkHistory,
    sessionMarker,
    errorsLog,
    healthLog,
};

enum class StateFolder {
    config,      // $XDG_CONFIG_HOME/vond
    data,        // $XDG_DATA_HOME/Kestrova
    diagnostics, // the diagnostics folder (diagnosticsDirectory())
};

// A JSON record read whole, or a journal of text lines appended to and read from its end.
enum class StateFileForm { json, journal };

struct StateFileEntry {
    StateFile id;
    const char* name; // the file's name in its folder
    StateFolder folder;
    StateFileForm form;
    // A larger file is refused unread: far above what the store ever writes, far below what would hurt.
    qint64 maxBytes;
    const char* category; // the journal category its troubles go under
};

std::span<const StateFileEntry> stateFiles();
const StateFileEntry& stateFileEntry(StateFile id);

// The file's path for this process; empty when the system names no such folder.
QString stateFilePath(StateFile id);

// Removes what a save cut short by a kill leaves beside each state file ("NAME.XXXXXX", the save's own
// copy before its rename), once it is older than a minute so a save under way keeps its copy.
void removeLeftoverSaveCopies();

} // namespace kestrova::core
