/*
 * Turns a fixed table of rows into StorageLocation values, placing the home-relative rows under
 * the home folder the caller passes in. The table is plain data: nothing here looks at the disk or
 * runs the command lines it carries, so the rows come out the same on a machine that has none of
 * these folders.
 */
#pragma once

// The original macOS table of watched folders, kept as test data: its shape (three nested rows, the
// method counts) checks the catalogue rules on a table whose answers are known.

#include "storage/StorageCatalogue.h"

namespace kestrova::storage::test {

// The list keeps the table's order. With home "/h", the row ".npm" becomes "/h/.npm", while
// "/Library/Audio" stays as it is whatever the home.
inline QList<StorageLocation> macStorageCatalogue(const QString& home) {
    using core::ReclaimRank;
    using C = StorageCategory;
    using M = ReclaimMethod;
    // Rows are filled by position, so a change in the order of these members must be carried
    // through the whole table.
    struct Row {
        // Tells apart rows that differ only in their root: "Applications" and "/Applications" are
        // two separate locations, as are the two "Library/Application Support" rows.
        bool inHome;
        // Written without a leading slash when inHome is true, and as an absolute path when it is
        // false; the loop below relies on this and does not check it.
        const char* path;
        const char* label;
        C category;
        // Set separately from the method, as neither follows from the other: Downloads holds state
        // yet has its contents trashed, and Trash rebuilds yet is only reviewed. The protected_
        // rows, though, all use review().
        ReclaimRank rank;
        M method;
    };
    // The nested rows are Homebrew inside Library/Caches, com.docker.docker inside
    // Library/Containers, and MobileSync/Backup inside Library/Application Support. The first two
    // stand before their parent and the third after it, so both orders occur. Adding, removing or
    // moving a row can change the nesting or the method counts.
    const Row rows[] = {
        {false, "/Applications", "Applications", C::applications, ReclaimRank::holdsState, M::review()},
        {true, "Applications", "User Applications", C::applications, ReclaimRank::holdsState, M::review()},
        {true, "Library/Developer/Xcode/DerivedData", "Xcode DerivedData", C::developer,
         ReclaimRank::rebuilds, M::trashContents()},
        {true, "Library/Developer/Xcode/iOS DeviceSupport", "iOS DeviceSupport", C::developer,
         ReclaimRank::rebuilds, M::trashContents()},
        {true, "Library/Developer/Xcode/watchOS DeviceSupport", "watchOS DeviceSupport", C::developer,
         ReclaimRank::rebuilds, M::trashContents()},
        {true, "Library/Developer/Xcode/Archives", "Xcode Archives", C::developer, ReclaimRank::holdsState,
         M::review()},
        {true, "Library/Developer/CoreSimulator", "Simulator devices", C::developer,
         ReclaimRank::rebuildsSlowly, M::command("xcrun simctl delete unavailable")},
        {false, "/Library/Developer", "System Developer support", C::developer, ReclaimRank::rebuildsSlowly,
         M::review()},
        {true, ".npm", "npm cache", C::packages, ReclaimRank::rebuilds, M::trashContents()},
        {true, "Library/Caches/Homebrew", "Homebrew cache", C::packages, ReclaimRank::rebuilds,
         M::trashContents()},
        {true, ".cache", "~/.cache", C::packages, ReclaimRank::rebuildsSlowly, M::trashContents()},
        {true, ".bun", "Bun", C::packages, ReclaimRank::holdsState, M::review()},
        {true, ".rustup", "Rust toolchains", C::packages, ReclaimRank::rebuildsSlowly,
         M::command("rustup toolchain list")},
        {true, ".cargo", "Cargo", C::packages, ReclaimRank::holdsState, M::review()},
        {true, ".gradle", "Gradle", C::packages, ReclaimRank::rebuilds, M::trashContents()},
        {true, ".pub-cache", "Dart/Flutter packages", C::packages, ReclaimRank::rebuilds, M::trashContents()},
        {true, "flutter", "Flutter SDK", C::packages, ReclaimRank::holdsState, M::review()},
        {true, ".ollama", "Ollama models", C::packages, ReclaimRank::rebuildsSlowly,
         M::command("ollama list")},
        {true, ".docker", "Docker", C::packages, ReclaimRank::holdsState, M::command("docker system prune")},
        {true, "Library/Containers/com.docker.docker", "Docker Desktop data", C::packages,
         ReclaimRank::holdsState, M::review()},
        {true, "Documents", "Documents", C::userData, ReclaimRank::protected_, M::review()},
        {true, "Desktop", "Desktop", C::userData, ReclaimRank::protected_, M::review()},
        {true, "Downloads", "Downloads", C::userData, ReclaimRank::holdsState, M::trashContents()},
        {true, "Movies", "Movies", C::media, ReclaimRank::protected_, M::review()},
        {true, "Music", "Music", C::media, ReclaimRank::protected_, M::review()},
        {true, "Pictures", "Pictures", C::media, ReclaimRank::protected_, M::review()},
        {true, "Library/Application Support", "Application Support (you)", C::userData,
         ReclaimRank::protected_, M::review()},
        {false, "/Library/Application Support", "Application Support (shared)", C::systemData,
         ReclaimRank::protected_, M::review()},
        {false, "/Library/Audio", "Audio plug-ins & content", C::media, ReclaimRank::protected_, M::review()},
        {true, "Library/Containers", "App containers", C::containers, ReclaimRank::protected_, M::review()},
        {true, "Library/Group Containers", "Group containers", C::containers, ReclaimRank::protected_,
         M::review()},
        {true, "Library/Caches", "User caches", C::packages, ReclaimRank::rebuilds, M::cacheCleaner()},
        {true, "Library/Application Support/MobileSync/Backup", "iPhone/iPad backups", C::userData,
         ReclaimRank::protected_, M::review()},
        {true, "Library/Mail", "Mail", C::userData, ReclaimRank::protected_, M::review()},
        {true, "Library/Messages", "Messages", C::userData, ReclaimRank::protected_, M::review()},
        {false, "/Users/Shared", "Shared folder", C::systemData, ReclaimRank::holdsState, M::review()},
        {false, "/private/var/vm", "Swap & sleep image", C::systemData, ReclaimRank::protected_, M::review()},
        {true, ".Trash", "Trash", C::trash, ReclaimRank::rebuilds, M::review()},
    };
    QList<StorageLocation> list;
    for (const Row& r : rows) {
        // fromUtf8 copies the text, so the returned list does not depend on the local table.
        const QString path = QString::fromUtf8(r.path);
        // The fifth member is an empty string for every row, since the table has no column for it.
        list.append({r.inHome ? joinPathComponent(home, path) : path, QString::fromUtf8(r.label), r.category,
                     r.rank, QString(), r.method});
    }
    return list;
}

} // namespace kestrova::storage::test
