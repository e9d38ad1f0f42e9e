#pragma once

// A home in the trash sandbox with its own cache folder, and three fixture folders standing in for
// /var/cache, /tmp and /var/tmp, for the cache manager and the views over it.

#include "../storage/TrashSandbox.h"
#include "TestEnv.h"
#include "cleanup/CacheManager.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeTrash.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::test {

inline void write(const QString& path, int bytes) {
    ASSERT_TRUE(writeFile(path, QByteArray(bytes, 'x'))) << qPrintable(path);
}

inline void link(const QString& target, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << qPrintable(at);
}

// Sets both times of a path (not following a link) to `days` ago.
inline void age(const QString& path, int days) {
    const timespec t{::time(nullptr) - days * 86400, 0};
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

template <class T>
T await(QFuture<T> f) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.isFinished(); }, 120000));
    if constexpr (!std::is_void_v<T>) return f.result();
}

inline QStringList names(const QList<kestrova::core::CacheItem>& items) {
    QStringList n;
    for (const kestrova::core::CacheItem& i : items) n << i.name;
    return n;
}

inline const kestrova::core::CacheItem* find(const QList<kestrova::core::CacheItem>& items, const QString& name) {
    for (const kestrova::core::CacheItem& i : items)
        if (i.name == name) return &i;
    return nullptr;
}

// Each test gets a fresh home; the manager reads its roots from it.
class CacheFixture : public ::testing::Test {
protected:
    void SetUp() override {
        home = trashSandboxFolder(QStringLiteral("cache"));
        for (const char* dir : {".cache", ".config", ".local/share", "Documents", "sys/var-cache", "sys/tmp", "sys/var-tmp"})
            ASSERT_TRUE(QDir().mkpath(home + "/" + dir));
        locations.home = home;
        locations.cacheHome = home + "/.cache";
        locations.systemCache = home + "/sys/var-cache";
        locations.tempDir = home + "/sys/tmp";
        locations.tempFolders = {home + "/sys/tmp", home + "/sys/var-tmp"};
        locations.usualPlaces = {home + "/.cache", home + "/sys/var-cache", home + "/sys/tmp", home + "/sys/var-tmp"};
        paths.emplace(std::make_shared<kestrova::platform::fake::FakeAppPaths>(home));
        user.emplace(std::make_shared<kestrova::platform::fake::FakeUserIdentity>(1000));
        manager.setLocations([this] { return locations; });
    }

    QStringList rootPaths() const {
        QStringList r;
        for (const QUrl& u : kestrova::cleanup::CacheManager::roots(locations)) r << u.toLocalFile();
        return r;
    }

    QString home;
    kestrova::cleanup::CacheLocations locations;
    std::optional<kestrova::platform::ScopedPort<kestrova::platform::AppPaths>> paths;
    std::optional<kestrova::platform::ScopedPort<kestrova::platform::UserIdentity>> user;
    kestrova::cleanup::CacheManager manager;
};

} // namespace kestrova::test
