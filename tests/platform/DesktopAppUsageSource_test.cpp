#include "platform/linux/DesktopAppUsageSource.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace kestrova;
using platform::AppKind;
using platform::AppLastUse;
using platform::InstalledApp;
using platform::linux_::DesktopAppUsageSource;

namespace {

// `touch -a -d @seconds` and `touch -m -d @seconds`.
void setTimes(const QString& path, qint64 access, qint64 modify) {
    const struct timespec times[2] = {{access, 0}, {modify, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

InstalledApp app(AppKind kind, const QString& id, const QString& package = {}, const QString& executable = {}) {
    InstalledApp a;
    a.kind = kind;
    a.desktopId = id;
    a.packageId = package;
    a.executable = executable;
    return a;
}

} // namespace

TEST(DesktopAppUsageSource, GnomeShellLastSeen) {
    const QByteArray state = "<?xml version=\"1.0\"?>\n<application-state>\n  <context id=\"\">\n"
                             "    <application id=\"org.gnome.gedit.desktop\" open-window-count=\"0\" score=\"12\" last-seen=\"1700000000\"/>\n"
                             "    <application id=\"zero.desktop\" score=\"1\" last-seen=\"0\"/>\n"
                             "  </context>\n</application-state>\n";
    EXPECT_EQ(DesktopAppUsageSource::gnomeLastSeen(state, "org.gnome.gedit"), QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_FALSE(DesktopAppUsageSource::gnomeLastSeen(state, "org.gnome.Gedit")); // ids are exact
    EXPECT_FALSE(DesktopAppUsageSource::gnomeLastSeen(state, "zero"));
    EXPECT_FALSE(DesktopAppUsageSource::gnomeLastSeen(state.left(150), "org.gnome.gedit")); // cut short
    EXPECT_FALSE(DesktopAppUsageSource::gnomeLastSeen("<other><application id=\"org.gnome.gedit.desktop\" last-seen=\"5\"/></other>",
                                                      "org.gnome.gedit"));
    EXPECT_FALSE(DesktopAppUsageSource::gnomeLastSeen("not xml at all", "org.gnome.gedit"));
}

// A home with GNOME Shell's record (garbled in a second home), programs on a relatime and a noatime
// mount, a snap and a Flatpak that ran and ones that never did.
TEST(DesktopAppUsageSource, SourcesByKind) {
    using test::writeFile;
    const QString root = test::tempRoot() + "/usage";
    const QString home = root + "/home";
    const QString keeps = root + "/keeps", noatime = root + "/noatime";
    writeFile(keeps + "/bin/tool", "x");
    writeFile(noatime + "/bin/other", "x");
    writeFile(keeps + "/bin/unpacked", "x");
    writeFile(keeps + "/bin/rewritten", "x");
    setTimes(keeps + "/bin/tool", 1600000000, 1500000000);
    setTimes(keeps + "/bin/unpacked", 1500000000, 1500000000); // as the package manager leaves it
    setTimes(keeps + "/bin/rewritten", 1400000000, 1500000000); // updated since it last ran
    setTimes(noatime + "/bin/other", 1600000000, 1500000000);
    writeFile(root + "/proc/self/mountinfo", ("22 1 8:1 / / rw,relatime - ext4 /dev/vda rw\n"
                                              "30 22 8:2 / " + noatime + " rw,noatime - ext4 /dev/vdb rw\n").toUtf8());
    QDir().mkpath(home + "/snap/ran");
    QDir().mkpath(home + "/snap/ran/42");
    ASSERT_EQ(QFile::link("42", home + "/snap/ran/current"), true);
    setTimes(home + "/snap/ran/current", 1650000000, 1650000000);
    QDir().mkpath(home + "/.var/app/org.x.Ran");
    setTimes(home + "/.var/app/org.x.Ran", 1660000000, 1660000000);
    writeFile(home + "/.local/share/gnome-shell/application_state",
              "<application-state><context id=\"\"><application id=\"tool.desktop\" last-seen=\"1700000000\"/>"
              "</context></application-state>");

    DesktopAppUsageSource source({home, home + "/.local/share", root});
    auto at = [](qint64 s) { return AppLastUse::at(QDateTime::fromSecsSinceEpoch(s, Qt::UTC)); };
    // The newest of GNOME's record and the access time.
    EXPECT_EQ(source.lastUsed(app(AppKind::dpkg, "tool", "tool", keeps + "/bin/tool")), at(1700000000));
    EXPECT_EQ(source.lastUsed(app(AppKind::dpkg, "t2", "t2", keeps + "/bin/tool")), at(1600000000));
    // An access time not after the modification time: never opened (since it was written), no date.
    EXPECT_EQ(source.lastUsed(app(AppKind::dpkg, "vim", "vim", keeps + "/bin/unpacked")), AppLastUse::never());
    EXPECT_EQ(source.lastUsed(app(AppKind::desktop, "ed", {}, keeps + "/bin/rewritten")), AppLastUse::never());
    // GNOME's record still tells when it was opened.
    EXPECT_EQ(source.lastUsed(app(AppKind::dpkg, "tool", "tool", keeps + "/bin/unpacked")), at(1700000000));
    // No access times on that mount, no record: unknown, never unused.
    EXPECT_EQ(source.lastUsed(app(AppKind::appImage, {}, {}, noatime + "/bin/other")), AppLastUse::none());
    EXPECT_EQ(source.lastUsed(app(AppKind::desktop, "gone", {}, keeps + "/bin/missing")), AppLastUse::none());
    EXPECT_EQ(source.lastUsed(app(AppKind::snap, "ran_ran", "ran")), at(1650000000));
    EXPECT_EQ(source.lastUsed(app(AppKind::snap, "new_new", "new")), AppLastUse::never());
    EXPECT_EQ(source.lastUsed(app(AppKind::flatpak, "org.x.Ran", "org.x.Ran")), at(1660000000));
    EXPECT_EQ(source.lastUsed(app(AppKind::flatpak, "org.x.New", "org.x.New")), AppLastUse::never());

    // A garbled record says nothing: only the other sources count.
    const QString other = root + "/home2";
    writeFile(other + "/.local/share/gnome-shell/application_state", "<application-state><context><applicat");
    DesktopAppUsageSource garbled({other, other + "/.local/share", root});
    EXPECT_EQ(garbled.lastUsed(app(AppKind::appImage, "tool", {}, noatime + "/bin/other")), AppLastUse::none());
}
