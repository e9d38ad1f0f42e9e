/*
 * Offers settable doubles for the trash, the user identity and the mount points. The trash logs
 * requests under a mutex, so moves may run on other threads, while the other two return a public
 * field as it stands.
 */
#pragma once

#include "platform/MountPoints.h"
#include "platform/Trash.h"
#include "platform/UserIdentity.h"

#include <QHash>
#include <QStringList>
#include <mutex>

namespace kestrova::platform::fake {

// Records every move it is asked for and moves nothing; a path in `failures` fails with its text.
class FakeTrash final : public Trash {
public:
    std::optional<QString> moveToTrash(const QString& path) override {
        std::lock_guard lock(mutex);
        // Recorded before the failure lookup, so a path that fails is listed as well.
        asked << path;
        if (const auto it = failures.constFind(path); it != failures.constEnd()) return *it;
        return std::nullopt;
    }
    QStringList movedPaths() {
        std::lock_guard lock(mutex);
        return asked;
    }
    std::mutex mutex;
    QStringList asked;
    // Maps a path to its error text. Fill it before moves start, as writing to it directly takes
    // no lock.
    QHash<QString, QString> failures;
};

class FakeUserIdentity final : public UserIdentity {
public:
    explicit FakeUserIdentity(unsigned uid = 1000) : uid(uid) {}
    unsigned effectiveUid() const override { return uid; }
    unsigned uid;
};

class FakeMountPoints final : public MountPoints {
public:
    explicit FakeMountPoints(QStringList points = {QStringLiteral("/")}) : points(std::move(points)) {}
    QStringList mountPoints() const override { return points; }
    QStringList points;
};

} // namespace kestrova::platform::fake
