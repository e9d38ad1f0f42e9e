#include "platform/linux/XdgAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kestrova::platform::linux_::XdgAppPaths;

namespace {
XdgAppPaths withEnvironment(QHash<QByteArray, QByteArray> env,
                            const QString& procRoot = QStringLiteral("/")) {
    return XdgAppPaths([env](const char* name) { return env.value(name); }, procRoot);
}
} // namespace

TEST(XdgAppPaths, FoldersFollowTheBaseDirectoryRules) {
    const auto set = withEnvironment({{"HOME", "/home/ada"},
                                      {"XDG_DATA_HOME", "/srv/data/"},
                                      {"XDG_CACHE_HOME", "/srv/cache"},
                                      {"XDG_CONFIG_HOME", "/srv/config"}});
    EXPECT_EQ(set.applicationSupportDir(), QStringLiteral("/srv/data/Kestrova"));
    EXPECT_EQ(set.cachesDir(), QStringLiteral("/srv/cache/com.vond.Kestrova"));
    EXPECT_EQ(set.configHome(), QStringLiteral("/srv/config"));
    EXPECT_EQ(set.homeDir(), QStringLiteral("/home/ada"));

    // Unset, empty or relative variables fall back to the folders below the home folder.
    const auto fallback =
        withEnvironment({{"HOME", "/home/ada"}, {"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", "rel/cache"}});
    EXPECT_EQ(fallback.applicationSupportDir(), QStringLiteral("/home/ada/.local/share/Kestrova"));
    EXPECT_EQ(fallback.cachesDir(), QStringLiteral("/home/ada/.cache/com.vond.Kestrova"));
    EXPECT_EQ(fallback.configHome(), QStringLiteral("/home/ada/.config"));
}

TEST(XdgAppPaths, NoHomeStillFindsTheAccountsHomeFolder) {
    // Without HOME the password database answers; the test's own account always has an entry.
    const auto paths = withEnvironment({});
    ASSERT_FALSE(paths.homeDir().isEmpty());
    EXPECT_EQ(paths.applicationSupportDir(), paths.homeDir() + QStringLiteral("/.local/share/Kestrova"));
}

TEST(XdgAppPaths, ExecutablePath) {
    EXPECT_EQ(withEnvironment({}).executablePath(), QCoreApplication::applicationFilePath());

    // An executable replaced while running: the kernel appends " (deleted)" to the link.
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath("proc/self"));
    ASSERT_TRUE(QFile::link("/opt/kestrova/bin/kestrova (deleted)", root.path() + "/proc/self/exe"));
    EXPECT_EQ(withEnvironment({}, root.path()).executablePath(),
              QStringLiteral("/opt/kestrova/bin/kestrova"));
    EXPECT_EQ(withEnvironment({}, root.path() + "/nothing").executablePath(), QString());
}

// Installed means <prefix>/bin/kestrova beside the prefix's desktop entry (a package, `cmake --install`, or a
// package unpacked into a folder); anything else is a build folder, which starts itself.
TEST(XdgAppPaths, TheProgramRunsInstalledOnlyFromABinFolderBesideItsDesktopEntry) {
    QTemporaryDir root;
    const QString prefix = root.path() + "/usr";
    for (const char* file : {"/usr/bin/kestrova", "/usr/bin/kestrova-shot", "/usr/libexec/kestrova",
                             "/usr/share/applications/com.vond.Kestrova.desktop", "/build/src/app/kestrova",
                             "/bare/bin/kestrova"}) {
        ASSERT_TRUE(QDir(root.path()).mkpath(QFileInfo(root.path() + file).path()));
        QFile f(root.path() + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* executable;
        std::optional<QString> prefix;
    };
    for (const Case& c : {Case{"/usr/bin/kestrova", prefix}, Case{"/usr/bin/../bin/kestrova", prefix},
                          Case{"/usr/bin/kestrova-shot", std::nullopt}, Case{"/usr/libexec/kestrova", std::nullopt},
                          Case{"/build/src/app/kestrova", std::nullopt}, Case{"/bare/bin/kestrova", std::nullopt}}) {
        EXPECT_EQ(XdgAppPaths::installedPrefixOf(root.path() + c.executable), c.prefix) << c.executable;
    }
    EXPECT_EQ(XdgAppPaths::installedPrefixOf(QString()), std::nullopt);

    // Replaced by an upgrade while running, the program still restarts and logs in as the installed one.
    ASSERT_TRUE(QDir(root.path()).mkpath("proc/self"));
    ASSERT_TRUE(QFile::link(prefix + "/bin/kestrova (deleted)", root.path() + "/proc/self/exe"));
    const auto upgraded = withEnvironment({}, root.path());
    EXPECT_EQ(upgraded.installedPrefix(), prefix);
    EXPECT_EQ(upgraded.launchProgram(), prefix + "/bin/kestrova");
    // The test binary itself runs from its build folder.
    EXPECT_EQ(withEnvironment({}).installedPrefix(), std::nullopt);
    EXPECT_EQ(withEnvironment({}).launchProgram(), QCoreApplication::applicationFilePath());
}
