/*
 * Each test writes desktop entries, package records and program files, points an XdgInstalledApps
 * layout at them and checks the apps that list() returns; the last one reads this machine's own
 * entries instead. A layout carries the entry folders in order of precedence, the AppImage folder,
 * the home folder and a root that stands in for "/". Expected values therefore join the temporary
 * root with ordinary system paths. The trees have to be complete before list() runs, and each test
 * has its own folder below the shared temporary root, so none sees another's files.
 */
#include "platform/linux/XdgInstalledApps.h"
#include "platform/linux/DesktopEntry.h"

#include "TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace kestrova;
using platform::linux_::XdgInstalledApps;

namespace {

// The body lands in the main group until it opens another one, as pkg.desktop does. It has to
// bring its own final newline.
QByteArray entry(const QByteArray& body) { return "[Desktop Entry]\nType=Application\n" + body; }

// A small system: a user folder overriding one system entry, packaged, Flatpak and AppImage apps.
XdgInstalledApps::Layout writeTree(const QString& root) {
    using test::writeFile;
    const QString local = root + "/home/.local/share/applications";
    const QString system = root + "/usr/share/applications";
    // The Exec program does not exist, yet the entry is still expected in the list. Only a TryExec
    // that finds nothing, as in gone.desktop, takes an entry out.
    writeFile(local + "/editor.desktop", entry("Name=Editor\nName[de]=Bearbeiter\nExec=/nonexistent/editor\n"));
    writeFile(local + "/hidden.desktop", entry("Name=Hidden\nNoDisplay=true\n"));
    writeFile(local + "/web.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n");
    // Shares its Name with tool.desktop below, so a reader that accepted this suffix would list
    // Tool twice.
    writeFile(local + "/Tool.DESKTOP", entry("Name=Tool\n"));
    writeFile(local + "/sub/nested.desktop", entry("Name=Nested\n"));
    writeFile(system + "/editor.desktop", entry("Name=System Editor\n"));
    // The second group has a Name of its own, which must not replace "Packaged".
    writeFile(system + "/pkg.desktop", entry("Name=Packaged\nExec=pkgapp\n[Desktop Action new]\nName=New Window\n"));
    writeFile(system + "/flat.desktop", entry("Name=Flat\nX-Flatpak=org.example.Flat\n"));
    // Without a Name the app is listed under the file's base name, "noname".
    writeFile(system + "/noname.desktop", entry("Exec=/nonexistent/noname\n"));
    // The path is quoted and followed by a field code. Both have to come off before it can match
    // the measurePath expected below.
    writeFile(system + "/thing.desktop", entry("Name=Thing\nExec=\"" + root.toUtf8() + "/opt/Thing.AppImage\" %U\n"));
    const QString tool = root + "/opt/tool/run";
    // The -u option takes a value, so the reader has to step over env, -u and GTK_MODULES to reach
    // the real program.
    writeFile(system + "/tool.desktop", entry("Name=Tool\nExec=env -u GTK_MODULES " + tool.toUtf8() + "\n"));
    writeFile(tool, "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    writeFile(system + "/gone.desktop", entry("Name=Gone\nTryExec=/nonexistent/gone\n"));
    writeFile(root + "/opt/Thing.AppImage", QByteArray(100'000, 't'));
    writeFile(root + "/var/lib/flatpak/app/org.example.Flat/current/files/blob", QByteArray(300'000, 'f'));
    writeFile(root + "/home/Applications/Loose.AppImage", QByteArray(50'000, 'l'));
    // Another package comes first with a different size, so taking the first Installed-Size in the
    // file would give 7 instead of 2048.
    writeFile(root + "/var/lib/dpkg/status",
              "Package: other\nStatus: install ok installed\nInstalled-Size: 7\n\n"
              "Package: pkgapp\nStatus: install ok installed\nArchitecture: amd64\nInstalled-Size: 2048\n\n");
    // The list's file name carries the architecture, while the status record names the package
    // without it; the two still have to be matched.
    writeFile(root + "/var/lib/dpkg/info/pkgapp:amd64.list", ("/.\n/usr/bin/pkgapp\n" + system + "/pkg.desktop\n").toUtf8());

    XdgInstalledApps::Layout layout;
    // Order decides precedence: local comes before system, so the user's editor.desktop hides the
    // system file of the same name. The last folder does not exist and must simply add nothing.
    layout.applicationDirs = {local, system, root + "/missing/applications"};
    layout.appImageDir = root + "/home/Applications";
    layout.home = root + "/home";
    layout.root = root;
    return layout;
}

} // namespace

TEST(XdgInstalledApps, DesktopEntriesNamedAndSizedByWhatInstalledThem) {
    const QString root = test::tempRoot() + "/apps-tree";
    const QByteArray lcAll = qgetenv("LC_ALL");
    // Set before the reader is built and kept until list() has returned, so that Name[de] is
    // chosen and the editor appears as "Bearbeiter".
    qputenv("LC_ALL", "de_DE.UTF-8");
    XdgInstalledApps apps(writeTree(root));
    const auto list = apps.list();
    qputenv("LC_ALL", lcAll);
    // The order is checked as well: entries are sorted without regard to case, which puts "noname"
    // between "Flat" and "Packaged", and the loose AppImage follows after all of them.
    QStringList names;
    for (const auto& a : list) names << a.name;
    // Hidden, link, upper-case suffix, nested and not installed (TryExec) entries are not applications
    // here; the user's editor entry replaces the system one.
    EXPECT_EQ(names, (QStringList{"Bearbeiter", "Flat", "noname", "Packaged", "Thing", "Tool", "Loose"}));
    auto find = [&](const QString& n) { return *std::find_if(list.begin(), list.end(), [&](auto& a) { return a.name == n; }); };
    // dpkg counts in KiB, so 2048 becomes 2,097,152 bytes.
    EXPECT_EQ(find("Packaged").knownBytes, 2048u * 1024);
    // The whole app folder is measured, not just the files below current.
    EXPECT_EQ(find("Flat").measurePath, root + "/var/lib/flatpak/app/org.example.Flat");
    EXPECT_EQ(find("Thing").measurePath, root + "/opt/Thing.AppImage");
    EXPECT_EQ(find("Tool").measurePath, root + "/opt/tool/run"); // the program behind the env launcher
    EXPECT_EQ(find("Loose").entryPath, root + "/home/Applications/Loose.AppImage");
    // Nothing on disk and no package record gives a size here, so the path is empty and the byte
    // count is absent rather than zero.
    EXPECT_TRUE(find("noname").measurePath.isEmpty());
    EXPECT_FALSE(find("noname").knownBytes);

    // A description's continuation line is text, not a field.
    EXPECT_EQ(XdgInstalledApps::parseDpkgStatus("Package: a\nInstalled-Size: 12\n\nPackage: b\nDescription: b\n"
                                                " Installed-Size: 99\n Package: d\n\nPackage: c\nInstalled-Size: x\n"),
              (QHash<QString, quint64>{{"a", 12}}));
}

// What installed each app and the names its files go by: dpkg's owner, a user Flatpak, a snap, an
// AppImage an entry starts (not listed twice), and launchers or interpreters never taken as names.
TEST(XdgInstalledApps, KindsIdentifiersAndAliases) {
    using test::writeFile;
    const QString root = test::tempRoot() + "/apps-kinds";
    const QString home = root + "/home";
    const QString local = home + "/.local/share/applications";
    const QString system = root + "/usr/share/applications";
    const QString flatExports = home + "/.local/share/flatpak/exports/share/applications";
    const QString snaps = root + "/var/lib/snapd/desktop/applications";
    // The command, the window class and the package name differ only in case, so the alias check
    // below expects a single name from them.
    writeFile(system + "/org.gnome.gedit.desktop", entry("Name=Text Editor\nExec=gedit %U\nStartupWMClass=Gedit\n"));
    writeFile(root + "/var/lib/dpkg/status", "Package: gedit\nInstalled-Size: 10\n\n");
    // This path has no test root in front, unlike the list written for pkgapp, though the entry
    // itself lies below the root. The owner has to be found all the same.
    writeFile(root + "/var/lib/dpkg/info/gedit.list", "/usr/share/applications/org.gnome.gedit.desktop\n");
    writeFile(flatExports + "/org.x.Flat.desktop",
              entry("Name=Flat\nExec=/usr/bin/flatpak run --branch=stable org.x.Flat\nX-Flatpak=org.x.Flat\n"));
    writeFile(home + "/.local/share/flatpak/app/org.x.Flat/current/blob", "f");
    writeFile(snaps + "/spotify_spotify.desktop", entry("Name=Spotify\nExec=/snap/bin/spotify %U\n"));
    writeFile(home + "/Applications/Tool-2.1.0-x86_64.AppImage", "t");
    // Permissions come after the write because the new set has no write bit.
    QFile::setPermissions(home + "/Applications/Tool-2.1.0-x86_64.AppImage", QFile::ReadOwner | QFile::ExeOwner);
    writeFile(local + "/appimagekit_1-Tool.desktop",
              entry("Name=Tool\nExec=" + home.toUtf8() + "/Applications/Tool-2.1.0-x86_64.AppImage\n"));
    writeFile(local + "/script.desktop", entry("Name=Script\nExec=python3 " + home.toUtf8() + "/bin/script.py\n"));

    XdgInstalledApps::Layout layout;
    // These folders hold five entries: two in local and one in each of the others. An AppImage
    // listed again from its own folder would make six.
    layout.applicationDirs = {local, system, flatExports, snaps};
    layout.appImageDir = home + "/Applications";
    layout.home = home;
    layout.root = root;
    const auto list = XdgInstalledApps(layout).list();
    ASSERT_EQ(list.size(), 5u); // the AppImage once, through its entry
    auto find = [&](const QString& n) { return *std::find_if(list.begin(), list.end(), [&](auto& a) { return a.name == n; }); };
    using platform::AppKind;
    const auto gedit = find("Text Editor");
    EXPECT_EQ(gedit.kind, AppKind::dpkg);
    EXPECT_EQ(gedit.packageId, "gedit");
    // The desktop id is the entry's file name without its suffix.
    EXPECT_EQ(gedit.desktopId, "org.gnome.gedit");
    EXPECT_EQ(gedit.aliases, QStringList{"gedit"}); // one name however it is spelt
    const auto flat = find("Flat");
    EXPECT_EQ(flat.kind, AppKind::flatpak);
    EXPECT_EQ(flat.packageId, "org.x.Flat");
    // The entry and the app folder both lie in the home folder's Flatpak tree, not below
    // /var/lib/flatpak.
    EXPECT_TRUE(flat.userInstall);
    EXPECT_TRUE(flat.aliases.isEmpty());
    // The Exec line starts flatpak, which is not the app's own program, so none is reported.
    EXPECT_TRUE(flat.executable.isEmpty());
    const auto spotify = find("Spotify");
    EXPECT_EQ(spotify.kind, AppKind::snap);
    EXPECT_EQ(spotify.packageId, "spotify");
    const auto tool = find("Tool");
    EXPECT_EQ(tool.kind, AppKind::appImage);
    EXPECT_EQ(tool.executable, home + "/Applications/Tool-2.1.0-x86_64.AppImage");
    EXPECT_EQ(tool.aliases, QStringList{"Tool"});
    const auto script = find("Script");
    // No package, snap, Flatpak or AppImage accounts for this entry, which leaves the plain kind.
    EXPECT_EQ(script.kind, AppKind::desktop);
    EXPECT_TRUE(script.aliases.isEmpty()); // python3 is nobody's name
    // The program is what Exec starts; whether it is this app's alone is the uninstaller's decision.
    EXPECT_EQ(script.executable, platform::linux_::DesktopEntry::findExecutable("python3"));

    // Case and version suffixes do not get a name past the check, as the capital letter and
    // python3.11 show. An empty name or one with a slash cannot be a file name and is refused too.
    for (const char* refused : {"sh", "bash", "env", "python3.11", "Electron", "wine64", "flatpak", "snap", "java",
                                "node", "gjs", "mono", "xdg-open", "appimagelauncherd", "", "a/b"})
        EXPECT_FALSE(XdgInstalledApps::isUsableAlias(refused)) << refused;
    EXPECT_TRUE(XdgInstalledApps::isUsableAlias("gimp"));
    EXPECT_EQ(XdgInstalledApps::appImageStem("Obsidian-1.4.16.AppImage"), "Obsidian");
    // An underscore can start the version part as well as a hyphen, and the architecture goes with
    // it: "_v23-x86_64" is cut off whole.
    EXPECT_EQ(XdgInstalledApps::appImageStem("kdenlive_v23-x86_64.AppImage"), "kdenlive");
    EXPECT_EQ(XdgInstalledApps::appImageStem("Plain.AppImage"), "Plain");
}

// The program an entry names is whatever its Exec starts, found on PATH: an interpreter, a launcher and a
// binary several entries start included (the uninstaller decides which of them may go).
TEST(XdgInstalledApps, TheProgramIsWhatExecStarts) {
    using test::writeFile;
    const QString root = test::tempRoot() + "/apps-programs";
    const QString home = root + "/home";
    const QString local = home + "/.local/share/applications";
    auto program = [](const QString& path) {
        writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    };
    // The suite lies inside the AppImage folder without being an AppImage, and python3 has a full
    // path that must win over one found on PATH.
    for (const char* p : {"miniconda3/bin/python3", "opt/helper", "Applications/Suite/suite"}) program(home + "/" + p);
    struct Row {
        const char* id;
        QByteArray exec;
        QString target;
    };
    const QByteArray h = home.toUtf8();
    // Each id serves as file name, Name and lookup key. Two rows share one helper, and both must
    // report it. Where bash lives depends on the machine, so its target is looked up rather than
    // written out.
    const Row rows[] = {
        {"pytool", h + "/miniconda3/bin/python3 " + h + "/pytool/main.py", home + "/miniconda3/bin/python3"},
        {"bash", "bash -c 'echo hi'", platform::linux_::DesktopEntry::findExecutable("bash")},
        {"one", h + "/opt/helper --one", home + "/opt/helper"},
        {"two", h + "/opt/helper --two", home + "/opt/helper"},
        {"suite-a", h + "/Applications/Suite/suite --writer", home + "/Applications/Suite/suite"},
    };
    for (const Row& r : rows) writeFile(local + "/" + r.id + ".desktop", entry("Name=" + QByteArray(r.id) + "\nExec=" + r.exec + "\n"));
    XdgInstalledApps::Layout layout;
    layout.applicationDirs = {local};
    layout.appImageDir = home + "/Applications";
    layout.home = home;
    layout.root = root;
    const auto list = XdgInstalledApps(layout).list();
    for (const Row& r : rows) {
        const auto it = std::find_if(list.begin(), list.end(), [&](auto& a) { return a.desktopId == r.id; });
        // Stops the test before a missing entry's iterator is read.
        ASSERT_NE(it, list.end()) << r.id;
        EXPECT_EQ(it->executable, r.target) << r.id;
    }
}

// This machine's own entries and dpkg database, read once: every entry said to be dpkg's is the one
// `dpkg -S` names as its owner.
TEST(XdgInstalledApps, ThisMachinesPackagesAgreeWithDpkg) {
    if (!QFile::exists("/var/lib/dpkg/status") || QStandardPaths::findExecutable("dpkg").isEmpty())
        GTEST_SKIP() << "no dpkg here";
    // The root keeps its default so that the machine's real package records are used, while home
    // points to the temporary folder.
    XdgInstalledApps::Layout layout;
    layout.applicationDirs = {"/usr/share/applications"};
    layout.home = test::tempRoot();
    const auto list = XdgInstalledApps(layout).list();
    int checked = 0;
    for (const auto& app : list) {
        // Three packaged entries are enough, since each one starts a dpkg process.
        if (app.kind != platform::AppKind::dpkg || checked >= 3) continue;
        QProcess dpkg;
        dpkg.start("dpkg", {"-S", app.entryPath});
        ASSERT_TRUE(dpkg.waitForFinished(30000));
        // dpkg answers "package: /path" or "package:arch: /path"; the text before the first colon
        // is the package name in both.
        const QString owner = QString::fromUtf8(dpkg.readAllStandardOutput()).section(':', 0, 0).trimmed();
        EXPECT_EQ(owner, app.packageId) << qPrintable(app.entryPath);
        EXPECT_TRUE(app.knownBytes.has_value());
        ++checked;
    }
    // With nothing compared the test reports a skip instead of a pass.
    if (checked == 0) GTEST_SKIP() << "no packaged desktop entries here";
}
