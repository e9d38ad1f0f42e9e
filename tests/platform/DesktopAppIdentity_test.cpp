/*
 * Checks how a running program is traced back to its desktop entry, by the systemd unit it was
 * launched in or else by its executable path. Candidate ids come from the unit name alone, while
 * resolve() takes a path and an optional unit and yields an entry with a display name and a file
 * URL. Several tests read a shared fixture folder; the last one writes its own, because it must
 * add an entry between two lookups.
 */
#include "platform/linux/DesktopAppIdentity.h"

#include "TestEnv.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace kestrova::platform;
using namespace kestrova::platform::linux_;

TEST(DesktopAppIdentity, LaunchUnitsNameDesktopIds) {
    struct Case {
        const char* unit;
        QStringList want;
    };
    // For app-gnome-org.gnome.Terminal-4242.scope the app- prefix and the -4242 tail go, and the
    // rest is offered first with its launcher prefix, then without. The \x2d in a unit name is an
    // escaped hyphen: it is undone to give firefox-esr but does not split the id, so there is no
    // candidate esr. In a service the id ends at the @. Units that hold no id give an empty list.
    const Case cases[] = {
        {"app-gnome-org.gnome.Terminal-4242.scope", {"gnome-org.gnome.Terminal", "org.gnome.Terminal"}},
        {"app-flatpak-org.mozilla.firefox-12345.scope",
         {"flatpak-org.mozilla.firefox", "org.mozilla.firefox"}},
        {"app-gnome-firefox\\x2desr-99.scope", {"gnome-firefox-esr", "firefox-esr"}},
        {"app-org.gnome.Nautilus@ab12.service", {"org.gnome.Nautilus"}},
        {"app-kde-org.kde.konsole@0.service", {"kde-org.kde.konsole", "org.kde.konsole"}},
        {"snap.firefox.firefox-1a2b-3c4d.scope", {"firefox_firefox", "firefox"}},
        {"session-2.scope", {}},
        {"app-.scope", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(DesktopAppIdentity::desktopIdCandidates(QString::fromUtf8(c.unit)), c.want);
    }
}

TEST(DesktopAppIdentity, ResolvesByLaunchUnitThenExecutable) {
    const QString dir = QStringLiteral(KESTROVA_FIXTURES "/desktop-basic");
    DesktopAppIdentity ids({dir});
    const QString editorUrl =
        QUrl::fromLocalFile(dir + "/applications/org.example.Editor.desktop").toString();

    // The path is not the editor's own, so the match has to come from the unit.
    const auto byScope =
        ids.resolve("/somewhere/else", QStringLiteral("app-gnome-org.example.Editor-4242.scope"));
    ASSERT_TRUE(byScope);
    EXPECT_EQ(byScope->name, QStringLiteral("Example Editor"));
    EXPECT_EQ(byScope->entryUrl.toString(), editorUrl);

    // Without a unit the path alone must lead to the same entry file.
    const auto byExec = ids.resolve("/opt/Example Editor/bin/editor", std::nullopt);
    ASSERT_TRUE(byExec);
    EXPECT_EQ(byExec->entryUrl.toString(), editorUrl);

    const auto throughEnv = ids.resolve("/opt/viewer/bin/viewer", std::nullopt); // in a subfolder, behind env
    ASSERT_TRUE(throughEnv);
    EXPECT_EQ(throughEnv->name, QStringLiteral("Viewer"));
    EXPECT_TRUE(throughEnv->entryUrl.toLocalFile().endsWith("kde/org.kde.viewer.desktop"));
    // The word after -u is that option's value, so the program is the word after NAME; taking the
    // first word without a dash would pick NAME.
    const auto throughUnset = ids.resolve("/opt/unset/bin/unset", std::nullopt); // env -u NAME program
    ASSERT_TRUE(throughUnset);
    EXPECT_EQ(throughUnset->name, QStringLiteral("Unset Env"));

    // Not matched: an action's Exec, a program run by a shell, a hidden entry, an entry whose TryExec is
    // not installed, a program two entries share, and an unknown unit.
    for (const char* path : {"/opt/other/bin/not-this", "/usr/bin/sh", "/bin/sh", "/opt/removed/bin/removed",
                             "/opt/not-installed/bin/run", "/opt/office/bin/run"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(ids.resolve(QString::fromUtf8(path), std::nullopt));
    }
    // The empty path leaves the unit as the only clue.
    EXPECT_FALSE(ids.resolve(QString(), QStringLiteral("app-gnome-org.example.Missing-1.scope")));

    // Of the entries that start one program, the one named after it claims it.
    const auto suite = ids.resolve("/opt/suite/bin/suite", std::nullopt);
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->name, QStringLiteral("Suite"));
}

TEST(DesktopAppIdentity, NameFollowsTheLocale) {
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    DesktopAppIdentity ids({QStringLiteral(KESTROVA_FIXTURES "/desktop-basic")});
    const auto e = ids.resolve("/opt/Example Editor/bin/editor", std::nullopt);
    // Put back before the assertions, since a failed ASSERT_TRUE leaves the test at once and would
    // keep German set for later tests in this process.
    qputenv("LC_ALL", saved);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, QStringLiteral("Beispiel-Editor"));
}

TEST(DesktopAppIdentity, SeesEntriesInstalledAfterFirstUse) {
    const QString dir = kestrova::test::tempRoot() + QStringLiteral("/late-apps");
    ASSERT_TRUE(
        kestrova::test::writeFile(dir + "/applications/first.desktop",
                                  "[Desktop Entry]\nType=Application\nName=First\nExec=/opt/first/run\n"));
    DesktopAppIdentity ids({dir});
    EXPECT_TRUE(ids.resolve("/opt/first/run", std::nullopt));
    // This miss comes before the second entry exists, so the later hit shows that an earlier scan
    // does not hide a new file.
    EXPECT_FALSE(ids.resolve("/opt/second/run", std::nullopt));
    QThread::msleep(20); // the folder's modification time must move
    ASSERT_TRUE(
        kestrova::test::writeFile(dir + "/applications/second.desktop",
                                  "[Desktop Entry]\nType=Application\nName=Second\nExec=/opt/second/run\n"));
    const auto e = ids.resolve("/opt/second/run", std::nullopt);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, QStringLiteral("Second"));
}
