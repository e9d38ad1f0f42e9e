/*
 * Checks how startup items are found, shown and switched on Linux. The registry scans unit and
 * autostart folders below a root that the test chooses, the manager joins that scan with what
 * systemctl reports, and a row model shows the result. Parsers, sorting and the Hidden rewrite are
 * called directly. The other manager tests put a registry in the port, mostly with a shell script
 * as systemctl, and wait for refreshFinished, because refreshes and switches end in the event
 * loop. The last test reads the units of the machine it runs on.
 */
#include "cleanup/LaunchItemsManager.h"
#include "cleanup/StartupViewModels.h"
#include "platform/Port.h"
#include "platform/linux/LinuxLaunchRegistry.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using kestrova::cleanup::LaunchItemsManager;
using kestrova::cleanup::StartupModel;
using kestrova::core::LaunchItem;
using kestrova::core::LaunchItemOrigin;
using kestrova::platform::LaunchRegistry;
using kestrova::platform::ScopedPort;
using kestrova::platform::linux_::LinuxLaunchRegistry;
using kestrova::test::writeFile;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A registry whose entries and systemctl the test chooses.
class FixedRegistry : public LaunchRegistry {
public:
    // These fields are read at each call, so a test can change the tool or the entries after the
    // registry has been put in the port.
    std::vector<Entry> entries;
    QString tool;
    QString autostartDir;
    std::vector<Entry> scan() const override { return entries; }
    QString userAutostartDir() const override { return autostartDir; }
    QString systemctl() const override { return tool; }
};

// A systemctl stand-in: records its arguments, answers list commands, fails a template unit.
QString writeFakeSystemctl(const QString& dir) {
    const QString path = dir + QStringLiteral("/systemctl");
    // The script keeps its state in files next to itself, found through $0, so each temporary
    // folder has a separate record. It writes its arguments to calls as one line joined by spaces.
    // The first matching pattern decides. Enabling half.service creates half-on before failing,
    // and from then on list-unit-files also names that unit. Commands that match no pattern print
    // nothing and succeed. The final exit 0 also covers a listing where half-on is missing and the
    // test in brackets fails.
    writeFile(path, QByteArrayLiteral("#!/bin/sh\n"
                                      "echo \"$*\" >> \"$(dirname \"$0\")/calls\"\n"
                                      "case \"$*\" in\n"
                                      "  *list-unit-files*) echo 'mine.service enabled enabled'; echo 'ssh.service enabled enabled'\n"
                                      "    [ -e \"$(dirname \"$0\")/half-on\" ] && echo 'half.service enabled enabled' ;;\n"
                                      "  *'@.service'*) echo 'Failed to enable unit: Unit name is a template' >&2; exit 1 ;;\n"
                                      // Enables, then cannot start it: no user manager to talk to.
                                      "  *enable*half.service*) : > \"$(dirname \"$0\")/half-on\"\n"
                                      "    echo 'Failed to connect to bus: No medium found' >&2; exit 1 ;;\n"
                                      "esac\nexit 0\n"));
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

// Call it right after the refresh or switch. The spy is connected after the request, which works
// because the signal comes later, while wait() runs the event loop; a signal sent before that
// would be missed. False means that 20 seconds went by without one.
bool waitForRefresh(LaunchItemsManager& m) {
    QSignalSpy spy(&m, &LaunchItemsManager::refreshFinished);
    return spy.wait(20000);
}

LaunchRegistry::Entry entry(QString path, QString name, QString kind, LaunchRegistry::Owner owner,
                            LaunchRegistry::Format format = LaunchRegistry::Format::unit) {
    LaunchRegistry::Entry e;
    e.path = std::move(path);
    e.name = std::move(name);
    e.folderKind = std::move(kind);
    e.owner = owner;
    e.format = format;
    return e;
}

} // namespace

TEST(LaunchRegistry, UnitProgramStripsPrefixesAndQuotes) {
    // The program is the first word of ExecStart in [Service], without prefix characters and
    // quotes: -@:+!!/usr/bin/foo x gives /usr/bin/foo, and the quoted path keeps its space. An
    // empty ExecStart= is passed over and the next one counts, so the last case gives /b/c.
    // Carriage returns are not part of the values.
    const struct {
        const char* text;
        const char* program;
    } cases[] = {
        {"[Service]\nExecStart=/usr/bin/foo --bar\n", "/usr/bin/foo"},
        {"[Service]\nExecStart=-@:+!!/usr/bin/foo x\n", "/usr/bin/foo"},
        {"[Service]\r\nExecStart=\"/opt/my app/run\" -x\r\n", "/opt/my app/run"},
        {"[Unit]\nExecStart=/not/here\n", ""},                       // not in [Service]
        {"[Unit]\nDescription=timer only\n", ""},                    // no [Service] at all
        {"garbage\n=\n[Service\nExecStart=/x\n", ""},               // a broken header is not [Service]
        {"junk line\n[Service]\nnoequals\nExecStart=\nExecStart=/b/c\n", "/b/c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxLaunchRegistry::unitProgram(c.text), QString::fromUtf8(c.program)) << c.text;
}

TEST(LaunchRegistry, ShownInFollowsCurrentDesktop) {
    EXPECT_TRUE(LinuxLaunchRegistry::shownIn({}, {}, QStringLiteral("GNOME")));
    // The first list holds the desktops that may show the entry, the second those that may not.
    // The lists are split at semicolons and the desktop at colons, and one match is enough:
    // ubuntu:GNOME matches through GNOME.
    EXPECT_TRUE(LinuxLaunchRegistry::shownIn(QStringLiteral("KDE;GNOME;"), {}, QStringLiteral("ubuntu:GNOME")));
    EXPECT_FALSE(LinuxLaunchRegistry::shownIn(QStringLiteral("KDE;"), {}, QStringLiteral("GNOME")));
    // With no desktop known nothing can match, so an entry limited to KDE is not shown.
    EXPECT_FALSE(LinuxLaunchRegistry::shownIn(QStringLiteral("KDE;"), {}, {}));
    EXPECT_FALSE(LinuxLaunchRegistry::shownIn({}, QStringLiteral("GNOME;"), QStringLiteral("GNOME")));
    EXPECT_TRUE(LinuxLaunchRegistry::shownIn({}, QStringLiteral("GNOME;"), QStringLiteral("XFCE")));
}

TEST(LaunchRegistry, ScansFoldersInOrderWithOwnersKindsAndAutostartRules) {
    QTemporaryDir tmp;
    // The temporary folder is put before each absolute path, which keeps the machine's own units
    // out of the scan.
    const QString r = tmp.path();
    const QString home = QStringLiteral("/home/u/.config");
    writeFile(r + home + "/systemd/user/mine.service", "[Service]\nExecStart=/usr/bin/mine\n");
    writeFile(r + home + "/systemd/user/Upper.SERVICE", "[Service]\nExecStart=/x\n"); // case-sensitive suffix
    // Entries that don't start are still listed, just not as active: this one because of
    // Hidden=true, others below because of OnlyShowIn, X-GNOME-Autostart-enabled=false or a
    // TryExec program that doesn't exist.
    writeFile(r + home + "/autostart/hidden.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\nHidden=true\n");
    writeFile(r + home + "/autostart/override.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
    writeFile(r + "/etc/systemd/user/corp.service", "[Service]\nExecStart=/opt/corp\n");
    writeFile(r + "/etc/xdg/autostart/override.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n");
    writeFile(r + "/etc/xdg/autostart/kde.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\nOnlyShowIn=KDE;\n");
    writeFile(r + "/etc/xdg/autostart/off.desktop",
              "[Desktop Entry]\r\nType=Application\r\nExec=\"/bin/my tool\" --go\r\nX-GNOME-Autostart-enabled=false\r\n");
    writeFile(r + "/etc/xdg/autostart/gone.desktop", "[Desktop Entry]\nType=Application\nExec=x\nTryExec=/no/such/tool\n");
    writeFile(r + "/etc/xdg/autostart/on.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c 'echo hi'\n");
    writeFile(r + "/etc/systemd/system/local.service", "[Unit]\nDescription=no service group\n");
    writeFile(r + "/usr/lib/systemd/user/pipewire.service", "[Service]\nExecStart=/usr/bin/pipewire\n");
    writeFile(r + "/usr/lib/systemd/system/ssh.service", "[Service]\nExecStartPre=/usr/sbin/sshd -t\nExecStart=/usr/sbin/sshd -D\n");
    writeFile(r + "/usr/lib/systemd/system/getty@.service", "[Service]\nExecStart=-/sbin/agetty\n");
    // From here on nothing may be listed: a .wants folder, a second name for ssh.service, a masked
    // unit linked to /dev/null, the FIFOs and the link to one.
    QDir().mkpath(r + "/etc/systemd/system/multi-user.target.wants");
    QFile::link(r + "/usr/lib/systemd/system/ssh.service", r + "/etc/systemd/system/sshd.service"); // alias
    QFile::link("/dev/null", r + home + "/systemd/user/masked.service");
    // Only regular files are read: opening a FIFO would wait for a writer for good.
    ASSERT_EQ(::mkfifo(QFile::encodeName(r + home + "/autostart/fifo.desktop").constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(r + home + "/systemd/user/fifo.service").constData(), 0600), 0);
    // A link has to be judged by its target, or opening this one would wait just as the FIFO does.
    QFile::link(r + home + "/autostart/fifo.desktop", r + home + "/autostart/to-fifo.desktop");

    LinuxLaunchRegistry reg({r, home, {QStringLiteral("/etc/xdg")}, QStringLiteral("GNOME")});
    using O = LaunchRegistry::Owner;
    // Rows are in scan order: the user's units and autostart entries, then /etc, then /usr/lib,
    // with names sorted inside a folder. Units keep their suffix, while autostart entries lose
    // .desktop. The same file name in two autostart folders gives two rows, of which the user's is
    // active.
    const struct {
        const char* name;
        const char* kind;
        O owner;
        const char* program;
        bool active;
    } want[] = {
        {"mine.service", "User Agent", O::user, "/usr/bin/mine", false},
        {"hidden", "User Agent", O::user, "/bin/true", false},
        {"override", "User Agent", O::user, "/bin/true", true},
        {"corp.service", "System Agent", O::installed, "/opt/corp", false},
        {"gone", "System Agent", O::installed, "x", false},
        {"kde", "System Agent", O::installed, "/bin/true", false},
        {"off", "System Agent", O::installed, "/bin/my tool", false},
        {"on", "System Agent", O::installed, "sh", true},
        {"override", "System Agent", O::installed, "/bin/true", false}, // the user's copy stands
        {"local.service", "System Daemon", O::installed, "", false},
        {"pipewire.service", "System Agent", O::system, "/usr/bin/pipewire", false},
        {"getty@.service", "System Daemon", O::system, "/sbin/agetty", false},
        {"ssh.service", "System Daemon", O::system, "/usr/sbin/sshd", false},
    };
    const auto got = reg.scan();
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i].path.toStdString());
        EXPECT_EQ(got[i].name, QString::fromUtf8(want[i].name));
        EXPECT_EQ(got[i].folderKind, QString::fromUtf8(want[i].kind));
        EXPECT_EQ(got[i].owner, want[i].owner);
        EXPECT_EQ(got[i].program, QString::fromUtf8(want[i].program));
        // The active column matters for autostart entries. For units the table just holds false,
        // as their state comes from systemctl.
        if (got[i].format == LaunchRegistry::Format::autostart) {
            EXPECT_EQ(got[i].autostartActive, want[i].active);
        }
    }
}

TEST(LaunchItems, ParsesSystemctlListings) {
    // The first column is the name and the second the state. The blank line and the closing count
    // line must not become units, or the size would be more than 2.
    const auto files = LaunchItemsManager::parseUnitFiles(
        "ssh.service                 enabled  enabled\nfoo@.service  static -\n\n0 unit files listed.\n");
    EXPECT_EQ(files.value("ssh.service"), "enabled");
    EXPECT_EQ(files.value("foo@.service"), "static");
    EXPECT_EQ(files.size(), 2);
    // The third column decides: active and activating count as active, inactive does not.
    const auto active = LaunchItemsManager::parseActiveUnits(
        "cron.service loaded active running Regular\nx.service loaded inactive dead X\ny.service loaded activating start Y\n");
    EXPECT_EQ(active, (QSet<QString>{"cron.service", "y.service"}));
}

TEST(LaunchItems, BuildsLoadedStateSortsAndCounts) {
    using O = LaunchRegistry::Owner;
    std::vector<LaunchRegistry::Entry> entries{
        entry("/u/b.service", "B.service", "User Agent", O::user),
        entry("/u/a.service", "a.service", "User Agent", O::user),
        entry("/s/cron.service", "cron.service", "System Daemon", O::system),
        entry("/s/ssh.service", "ssh.service", "System Daemon", O::system),
        entry("/e/x.desktop", "x", "System Agent", O::installed, LaunchRegistry::Format::autostart),
        entry("/e2/x.desktop", "x", "System Agent", O::installed, LaunchRegistry::Format::autostart),
    };
    entries[4].autostartActive = true;
    LaunchItemsManager::UnitStatus system, user;
    // A file state of enabled or linked makes a unit loaded, and so does running: cron.service is
    // disabled but active and gets a plus, while B.service is static and not active and gets a
    // minus. Daemons are looked up in system, user agents in user.
    system.fileStates = {{"ssh.service", "enabled"}, {"cron.service", "disabled"}};
    system.active = {"cron.service"};
    user.fileStates = {{"a.service", "linked"}, {"B.service", "static"}, {"ssh.service", "enabled"}};
    auto items = LaunchItemsManager::buildItems(entries, system, user);
    // Origins come in the order user, installed, system. Within one origin case does not matter,
    // so a.service goes before B.service.
    LaunchItemsManager::sortItems(items);
    QStringList order;
    for (const LaunchItem& i : items) order << i.id + (i.isLoaded ? "+" : "-");
    EXPECT_EQ(order, (QStringList{"/u/a.service+", "/u/b.service-", "/e/x.desktop+", "/e2/x.desktop-",
                                  "/s/cron.service+", "/s/ssh.service+"}));
}

TEST(LaunchItems, RefreshPublishesCountsWithoutEmptyOriginsAndCoalesces) {
    QTemporaryDir tmp;
    auto reg = std::make_shared<FixedRegistry>();
    reg->tool = writeFakeSystemctl(tmp.path());
    reg->entries = {entry("/u/mine.service", "mine.service", "User Agent", LaunchRegistry::Owner::user),
                    entry("/e/corp.service", "corp.service", "System Daemon", LaunchRegistry::Owner::installed)};
    ScopedPort<LaunchRegistry> port(reg);
    LaunchItemsManager m;
    QSignalSpy finished(&m, &LaunchItemsManager::refreshFinished);
    m.refresh();
    m.refresh(); // asked while running: runs once after
    m.refresh();
    ASSERT_TRUE(finished.wait(20000));
    // The second signal may have come during the first wait, so the test waits again just when one
    // is still due.
    if (finished.size() < 2) {
        ASSERT_TRUE(finished.wait(20000));
    }
    // Three requests give two runs: the first call starts one, and the two made meanwhile share
    // the next.
    EXPECT_EQ(finished.size(), 2);
    EXPECT_FALSE(m.isLoading());
    EXPECT_TRUE(m.lastError().isEmpty());
    ASSERT_EQ(m.items().size(), 2);
    EXPECT_TRUE(m.items()[0].isLoaded);
    EXPECT_EQ(m.counts().value(LaunchItemOrigin::user), 1);
    EXPECT_EQ(m.counts().value(LaunchItemOrigin::installed), 1);
    // An origin without items has no key at all, not a count of 0.
    EXPECT_FALSE(m.counts().contains(LaunchItemOrigin::system));

    // A failing listing keeps the last items and reports.
    reg->tool = tmp.path() + "/missing-systemctl";
    m.refresh();
    ASSERT_TRUE(waitForRefresh(m));
    EXPECT_EQ(m.items().size(), 2);
    EXPECT_FALSE(m.lastError().isEmpty());
}

TEST(LaunchItems, RefusesItemsThatAreNotTheUsers) {
    auto reg = std::make_shared<FixedRegistry>();
    ScopedPort<LaunchRegistry> port(reg);
    LaunchItemsManager m;
    for (LaunchItemOrigin o : {LaunchItemOrigin::installed, LaunchItemOrigin::system}) {
        LaunchItem item;
        item.label = "x.service";
        item.source = QUrl::fromLocalFile("/etc/systemd/user/x.service");
        item.origin = o;
        // The refusal is there as soon as the call returns, so there is no refresh to wait for.
        m.setEnabled(item, false);
        EXPECT_EQ(m.lastError(), "Only items in your own autostart and user-service folders can be changed from here.");
    }
    // The origin is allowed here, so the call gets as far as the source path, which is empty.
    LaunchItem noSource;
    noSource.label = "y.service";
    noSource.origin = LaunchItemOrigin::user;
    m.setEnabled(noSource, true);
    EXPECT_EQ(m.lastError(), "No source path for y.service.");
}

TEST(LaunchItems, SwitchesUnitsThroughSystemctlOnPath) {
    QTemporaryDir tmp;
    writeFakeSystemctl(tmp.path());
    const QByteArray oldPath = qgetenv("PATH");
    // The script's folder comes first so that the registry finds the script. The old value stays
    // behind it because the script itself needs dirname from PATH.
    qputenv("PATH", tmp.path().toUtf8() + ":" + oldPath);
    auto reg = std::make_shared<LinuxLaunchRegistry>(LinuxLaunchRegistry::Places{tmp.path() + "/root", "/c", {"/x"}, {}});
    // Stops the test before the switches below could reach the machine's own systemctl.
    ASSERT_EQ(reg->systemctl(), tmp.path() + "/systemctl");
    ScopedPort<LaunchRegistry> port(reg);
    LaunchItemsManager m;
    LaunchItem item;
    item.origin = LaunchItemOrigin::user;
    item.label = "mine.service";
    item.source = QUrl::fromLocalFile("/c/systemd/user/mine.service");
    m.setEnabled(item, true);
    ASSERT_TRUE(waitForRefresh(m));
    // A name that looks like an option stays a unit name.
    item.label = "-H.service";
    m.setEnabled(item, true);
    ASSERT_TRUE(waitForRefresh(m));
    item.label = "tmpl@.service";
    m.setEnabled(item, false);
    ASSERT_TRUE(waitForRefresh(m)); // a failed switch refreshes too
    qputenv("PATH", oldPath);
    // systemctl's own message, which it writes to standard error.
    EXPECT_EQ(m.lastError(), "Command exited with code 1. Failed to enable unit: Unit name is a template");
    // The record also holds the listing calls of the refreshes, so later switches are searched for
    // with contains. A switch runs before its refresh, which puts enable first. The -- ends the
    // options, so -H.service is taken as a name.
    const QList<QByteArray> calls = readAll(tmp.path() + "/calls").split('\n');
    ASSERT_GE(calls.size(), 2);
    EXPECT_EQ(calls.first(), "--user enable --now -- mine.service");
    EXPECT_TRUE(calls.contains("--user enable --now -- -H.service"));
    EXPECT_TRUE(calls.contains("--user disable --now -- tmpl@.service"));
}

// A file name is bytes: a unit and an autostart entry whose names hold 0xFF are listed, shown with a
// replacement character, and switched by their own names (systemctl gets the bytes, the entry itself is
// rewritten and no second file appears).
TEST(LaunchItems, NamesThatAreNotUtf8AreListedShownAndSwitchedByTheirBytes) {
    QTemporaryDir tmp;
    writeFakeSystemctl(tmp.path());
    // Paths are kept as bytes, because 0xFF is not valid UTF-8 and would be lost in a QString.
    const QByteArray root = QFile::encodeName(tmp.path() + "/root");
    const QByteArray units = root + "/c/systemd/user", autostart = root + "/c/autostart";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(units)) && QDir().mkpath(QFile::decodeName(autostart)));
    // Writes through stdio, which takes the bytes of the name as they are. A failed assertion
    // leaves the lambda, not the test.
    const auto writeRaw = [](const QByteArray& path, const QByteArray& body) {
        FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_NE(f, nullptr) << path.constData();
        std::fwrite(body.constData(), 1, size_t(body.size()), f);
        std::fclose(f);
    };
    // The hex escape ends at the dot; a hex digit right after ff would be read as part of it.
    writeRaw(units + "/agent\xff.service", "[Service]\nExecStart=/usr/bin/agent\n");
    writeRaw(autostart + "/bad\xff.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/true\n");

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", tmp.path().toUtf8() + ":" + oldPath);
    auto reg = std::make_shared<LinuxLaunchRegistry>(LinuxLaunchRegistry::Places{tmp.path() + "/root", "/c", {"/x"}, {}});
    ScopedPort<LaunchRegistry> port(reg);
    LaunchItemsManager m;
    m.refresh();
    ASSERT_TRUE(waitForRefresh(m));
    ASSERT_EQ(m.items().size(), 2);

    StartupModel rows;
    rows.setLaunchItems(&m);
    ASSERT_EQ(rows.count(), 2);
    QStringList labels;
    for (int i = 0; i < rows.count(); ++i) {
        labels << rows.data(rows.index(i), StartupModel::LabelRole).toString();
        EXPECT_TRUE(rows.data(rows.index(i), StartupModel::WritableRole).toBool()) << i;
    }
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("agent\uFFFD.service"), QStringLiteral("bad\uFFFD")}));

    // Searches by the readable start of the label, as a replacement character follows it. The
    // result is a copy, so it does not depend on the list that the next refresh brings in.
    const auto find = [&](const char* prefix) {
        for (const LaunchItem& item : m.items())
            if (item.label.startsWith(QLatin1String(prefix))) return item;
        return LaunchItem{};
    };
    // The unit is switched by running systemctl with the byte 0xFF in its argument, the autostart
    // entry by writing Hidden into its file.
    m.setEnabled(find("agent"), true);
    ASSERT_TRUE(waitForRefresh(m));
    m.setEnabled(find("bad"), false);
    ASSERT_TRUE(waitForRefresh(m));
    qputenv("PATH", oldPath);
    EXPECT_TRUE(m.lastError().isEmpty()) << qPrintable(m.lastError());
    EXPECT_TRUE(readAll(tmp.path() + "/calls").split('\n').contains("--user enable --now -- agent\xff.service"));

    QFile entry;
    // Opened by its bytes and then handed to QFile, which closes the descriptor because of
    // AutoCloseHandle.
    const int fd = ::open((autostart + "/bad\xff.desktop").constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(entry.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(entry.readAll(), "[Desktop Entry]\nType=Application\nExec=/bin/true\nHidden=true\n");
    QList<QByteArray> names; // by readdir: QDir itself drops a name that does not decode
    if (DIR* dir = ::opendir(autostart.constData())) {
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') names << e->d_name;
        ::closedir(dir);
    }
    // A single name means that the entry was rewritten under its own bytes. A file named with the
    // replacement character would be a second one.
    EXPECT_EQ(names, QList<QByteArray>{"bad\xff.desktop"});
    ASSERT_EQ(m.items().size(), 2);
    EXPECT_FALSE(find("bad").isLoaded);
    // QTemporaryDir cannot remove what it cannot name.
    ::unlink((autostart + "/bad\xff.desktop").constData());
    ::unlink((units + "/agent\xff.service").constData());
}

TEST(LaunchItems, AFailedSwitchStillRefreshesAndKeepsItsError) {
    // systemctl may enable a unit and then fail on --now: the row must show what really happened.
    QTemporaryDir tmp;
    auto reg = std::make_shared<FixedRegistry>();
    reg->tool = writeFakeSystemctl(tmp.path());
    reg->entries = {entry("/u/half.service", "half.service", "User Agent", LaunchRegistry::Owner::user)};
    ScopedPort<LaunchRegistry> port(reg);
    LaunchItemsManager m;
    // half-on does not exist yet, so the listing leaves the unit out and the item starts as not
    // loaded.
    m.refresh();
    ASSERT_TRUE(waitForRefresh(m));
    ASSERT_EQ(m.items().size(), 1);
    EXPECT_FALSE(m.items()[0].isLoaded);
    m.setEnabled(m.items()[0], true);
    ASSERT_TRUE(waitForRefresh(m));
    ASSERT_EQ(m.items().size(), 1);
    // The refresh after the failed switch finds the unit listed as enabled, because half-on now
    // exists. That refresh succeeds, yet the error from the switch stays.
    EXPECT_TRUE(m.items()[0].isLoaded);
    EXPECT_EQ(m.lastError(), "Command exited with code 1. Failed to connect to bus: No medium found");
    // The next refresh of its own clears it, as any successful refresh does.
    m.refresh();
    ASSERT_TRUE(waitForRefresh(m));
    EXPECT_TRUE(m.lastError().isEmpty());
}

TEST(LaunchItems, HiddenRewriteKeepsEveryOtherLine) {
    QTemporaryDir tmp;
    const QString auto_ = tmp.path() + "/autostart";
    // The cases cover a changed, a missing and a differently spaced Hidden line. The line is
    // looked for in [Desktop Entry] alone, so the one in [Desktop Action x] stays false, and a
    // missing line goes to the end of that group, before [Other]. Line endings stay as they were,
    // CRLF in the first case, and a last line without an ending gets one before Hidden is added.
    const struct {
        QByteArray before;
        bool hidden;
        QByteArray after;
    } cases[] = {
        {"# c\r\n[Desktop Entry]\r\nName=A\r\nHidden=false\r\nExec=a\r\n[Desktop Action x]\r\nHidden=false\r\n", true,
         "# c\r\n[Desktop Entry]\r\nName=A\r\nHidden=true\r\nExec=a\r\n[Desktop Action x]\r\nHidden=false\r\n"},
        {"[Desktop Entry]\nName=A\n[Other]\nk=v\n", true, "[Desktop Entry]\nName=A\nHidden=true\n[Other]\nk=v\n"},
        {"[Desktop Entry]\nName=A", false, "[Desktop Entry]\nName=A\nHidden=false\n"},
        {"garbage line\n[Desktop Entry]\nHidden = true\n", false, "garbage line\n[Desktop Entry]\nHidden=false\n"},
    };
    for (const auto& c : cases) {
        const QString path = auto_ + "/a.desktop";
        writeFile(path, c.before);
        EXPECT_EQ(LaunchItemsManager::writeHidden(path, c.hidden), std::nullopt);
        EXPECT_EQ(readAll(path), c.after);
    }

    // A link into a package's folder is replaced by the user's copy; the package's file is untouched.
    const QByteArray pkg = "[Desktop Entry]\nExec=p\n";
    writeFile(tmp.path() + "/pkg/p.desktop", pkg);
    ASSERT_TRUE(QFile::link(tmp.path() + "/pkg/p.desktop", auto_ + "/p.desktop"));
    auto reg = std::make_shared<FixedRegistry>();
    reg->autostartDir = auto_;
    // The switch itself rewrites the file; systemctl is needed for the refresh that follows.
    reg->tool = writeFakeSystemctl(tmp.path());
    ScopedPort<LaunchRegistry> port(reg);
    LaunchItemsManager m;
    LaunchItem item;
    item.origin = LaunchItemOrigin::user;
    item.label = "p";
    item.source = QUrl::fromLocalFile(auto_ + "/p.desktop");
    m.setEnabled(item, false);
    ASSERT_TRUE(waitForRefresh(m));
    EXPECT_FALSE(QFileInfo(auto_ + "/p.desktop").isSymLink());
    EXPECT_EQ(readAll(auto_ + "/p.desktop"), "[Desktop Entry]\nExec=p\nHidden=true\n");
    EXPECT_EQ(readAll(tmp.path() + "/pkg/p.desktop"), pkg);
}

TEST(LaunchItemsLive, SystemctlListsThisMachinesUnitFiles) {
    const QString systemctl = LinuxLaunchRegistry(LinuxLaunchRegistry::fromEnvironment()).systemctl();
    if (systemctl.isEmpty()) GTEST_SKIP() << "no systemctl";
    kestrova::core::Shell shell;
    const auto states = LaunchItemsManager::parseUnitFiles(
        shell.runBlocking(systemctl, {"list-unit-files", "--no-legend", "--no-pager"}, false, 30));
    LinuxLaunchRegistry reg(LinuxLaunchRegistry::fromEnvironment());
    int listed = 0, fromUsrLib = 0;
    // Compares two independent sources: unit files found by reading the folders and the names
    // systemctl reports.
    for (const auto& e : reg.scan())
        if (e.path.startsWith("/usr/lib/systemd/system/")) {
            ++fromUsrLib;
            if (states.contains(e.name)) ++listed;
        }
    EXPECT_GT(fromUsrLib, 0);
    // More than half of the names must match. With 5 units found, 5 / 2 is 2, so at least 3 have
    // to be listed.
    EXPECT_GT(listed, fromUsrLib / 2);
}
