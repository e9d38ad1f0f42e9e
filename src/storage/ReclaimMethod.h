#pragma once

#include <QString>

namespace kestrova::storage {

// How the program lets the user reclaim a location's space. Never stored.
struct ReclaimMethod {
    enum class Kind {
        command,       // a command line offered for copying; the program never runs it
        trashContents, // the top-level items may be reviewed and moved to the Trash
        cacheCleaner,  // handed to the cache cleaner, which grades each item
        review,        // only shown in the file manager
    };
    Kind kind = Kind::review;
    QString commandLine; // only for `command`

    static ReclaimMethod command(QString line) { return {Kind::command, std::move(line)}; }
    static ReclaimMethod trashContents() { return {Kind::trashContents, {}}; }
    static ReclaimMethod cacheCleaner() { return {Kind::cacheCleaner, {}}; }
    static ReclaimMethod review() { return {Kind::review, {}}; }

    friend bool operator==(const ReclaimMethod& a, const ReclaimMethod& b) {
        return a.kind == b.kind && (a.kind != Kind::command || a.commandLine == b.commandLine);
    }
};

} // namespace kestrova::storage
