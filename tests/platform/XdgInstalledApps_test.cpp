#include "platform/linux/XdgInstalledApps.h"

#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kestrova;
using platform::linux_::XdgInstalledApps;

namespace {

QByteArray entry(const QByteArray& body) { return "[Desktop Entry]\nType=Application\n" + body; }

// A small system: a user folder overriding one system entry, packaged, Flatpak and AppImage apps.
XdgInstalledApps::Layout writeTree(const QString& root) {
    using test::writeFile;
    const QString local = root + "/home/.local/share/applications";
    const QString system = root + "/usr/share/applications";
    writeFile(local + "/editor.desktop", entry("Name=Editor\nName[de]=Bearbeiter\nExec=/nonexistent/editor\n"));
    writeFile(local + "/hidden.desktop", entry("Name=Hidden\nNoDisplay=true\n"));
    writeFile(local + "/web.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n");
    writeFile(local + "/Tool.DESKTOP", entry("Name=Tool\n"));
    writeFile(local + "/sub/nested.desktop", entry("Name=Nested\n"));
    writeFile(system + "/editor.desktop", entry("Name=System Editor\n"));
    writeFile(system + "/pkg.desktop", entry("Name=Packaged\nExec=pkgapp\n[Desktop Action new]\nName=New Window\n"));
    writeFile(system + "/flat.desktop", entry("Name=Flat\nX-Flatpak=org.example.Flat\n"));
    writeFile(system + "/noname.desktop", entry("Exec=/nonexistent/noname\n"));
    writeFile(system + "/thing.desktop", entry("Name=Thing\nExec=\"" + root.toUtf8() + "/opt/Thing.AppImage\" %U\n"));
    const QString tool = root + "/opt/tool/run";
    writeFile(system + "/tool.desktop", entry("Name=Tool\nExec=env -u GTK_MODULES " + tool.toUtf8() + "\n"));
    writeFile(tool, "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::ExeOwner);
    writeFile(system + "/gone.desktop", entry("Name=Gone\nTryExec=/nonexistent/gone\n"));
    writeFile(root + "/opt/Thing.AppImage", QByteArray(100'000, 't'));
    writeFile(root + "/var/lib/flatpak/app/org.example.Flat/current/files/blob", QByteArray(300'000, 'f'));
    writeFile(root + "/home/Applications/Loose.AppImage", QByteArray(50'000, 'l'));
    writeFile(root + "/var/lib/dpkg/status",
              "Package: other\nStatus: install ok installed\nInstalled-Size: 7\n\n"
              "Package: pkgapp\nStatus: install ok installed\nArchitecture: amd64\nInstalled-Size: 2048\n\n");
    writeFile(root + "/var/lib/dpkg/info/pkgapp:amd64.list", ("/.\n/usr/bin/pkgapp\n" + system + "/pkg.desktop\n").toUtf8());

    XdgInstalledApps::Layout layout;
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
    qputenv("LC_ALL", "de_DE.UTF-8");
    XdgInstalledApps apps(writeTree(root));
    const auto list = apps.list();
    qputenv("LC_ALL", lcAll);
    QStringList names;
    for (const auto& a : list) names << a.name;
    // Hidden, link, upper-case suffix, nested and not installed (TryExec) entries are not applications
    // here; the user's editor entry replaces the system one.
    EXPECT_EQ(names, (QStringList{"Bearbeiter", "Flat", "noname", "Packaged", "Thing", "Tool", "Loose"}));
    auto find = [&](const QString& n) { return *std::find_if(list.begin(), list.end(), [&](auto& a) { return a.name == n; }); };
    EXPECT_EQ(find("Packaged").knownBytes, 2048u * 1024);
    EXPECT_EQ(find("Flat").measurePath, root + "/var/lib/flatpak/app/org.example.Flat");
    EXPECT_EQ(find("Thing").measurePath, root + "/opt/Thing.AppImage");
    EXPECT_EQ(find("Tool").measurePath, root + "/opt/tool/run"); // the program behind the env launcher
    EXPECT_EQ(find("Loose").entryPath, root + "/home/Applications/Loose.AppImage");
    EXPECT_TRUE(find("noname").measurePath.isEmpty());
    EXPECT_FALSE(find("noname").knownBytes);

    EXPECT_EQ(XdgInstalledApps::parseDpkgStatus("Package: a\nInstalled-Size: 12\n\nPackage: b\n\nPackage: c\nInstalled-Size: x\n"),
              (QHash<QString, quint64>{{"a", 12}}));
}
