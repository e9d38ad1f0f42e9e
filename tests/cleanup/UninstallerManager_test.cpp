/*
 * Exercises finding an app's leftovers, deciding what may be moved, and moving it to the trash.
 * The fixture fills a sandbox home and replaces the platform ports for folders, app paths, user
 * identity and mounts, so the static functions of UninstallerManager judge that home instead of
 * the real one. Early tests call those functions directly, while the last two run a manager
 * through its asynchronous scans and removals, which need the event loop pumped by await. Some
 * tests move files for real with GioTrash and others record the moves in a fake.
 */
#include "../storage/TrashSandbox.h"
#include "QtPrinters.h"
#include "TestEnv.h"
#include "cleanup/UninstallerManager.h"
#include "core/PathCanonical.h"
#include "platform/Port.h"
#include "platform/fake/FakeAppPaths.h"
#include "platform/fake/FakeInstalledApps.h"
#include "platform/fake/FakePackageOwnership.h"
#include "platform/fake/FakeTrash.h"
#include "platform/linux/GioTrash.h"
#include "platform/linux/XdgInstalledApps.h"
#include "platform/linux/XdgUserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kestrova;
using cleanup::LeftoverItem;
using cleanup::UninstallerManager;
using platform::AppKind;
using platform::InstalledApp;
using platform::ScopedPort;

namespace {

// An ASSERT in a helper returns from the helper and not from the calling test, so a failed write
// is reported while the test runs on. Callers also rely on writeFile making missing parent
// folders: opt/Own, for one, is created nowhere else.
void touch(const QString& path, const QByteArray& body = "x") { ASSERT_TRUE(test::writeFile(path, body)); }

// The target comes first, as in symlink itself. It is stored as given and need not exist, but the
// call fails if something already stands at the link's own path.
void link(const QString& target, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << qPrintable(at);
}

template <class T>
void await(const QFuture<T>& f) {
    // Events are processed while waiting because work queued to this thread could not run if the
    // test simply blocked. The 6000 rounds sleep 5 ms each, so a future that hangs fails the test
    // after at least 30 seconds instead of stalling it for good.
    for (int i = 0; i < 6000 && !f.isFinished(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // One more pass delivers what was posted to this thread just before the future finished.
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.isFinished());
}

// Leaves kind, packageId and executable at their defaults. A test about a Flatpak, a snap or a
// program file must set those itself.
InstalledApp desktopApp(const QString& name, const QString& entry, const QString& id, QStringList aliases = {}) {
    InstalledApp a;
    a.name = name;
    a.entryPath = entry;
    a.desktopId = id;
    a.aliases = std::move(aliases);
    return a;
}

// A sandbox home with leftovers of Foo (com.example.foo), a Flatpak and a snap, the program installed in
// ~/bin, and the user's folders as the session names them. The process's own XDG variables do not count.
class Uninstaller : public ::testing::Test {
protected:
    void SetUp() override {
        // Everything below is built under this folder, and the expected paths are compared with it
        // as text.
        h = test::trashSandboxFolder(QStringLiteral("uninstall"));
        for (const char* dir : {".local/share/foo", ".local/share/foobar", ".local/share/flatpak/app/org.x.Y",
                                ".cache/FOO", ".cache/COM.EXAMPLE.FOO", ".cache/com.example.foo", ".config/foo",
                                ".config/autostart", ".config/systemd/user", ".local/state/foo", ".var/app/com.example.Flat",
                                ".var/app/com.example.Flat.Extra", ".var/app/com.example.flat", "snap/thing", "snap/thing2",
                                "Documents", "Downloads", "bin", "Applications"})
            ASSERT_TRUE(QDir().mkpath(h + "/" + dir));
        // These files pair true matches with near misses. For an app called Foo, Foo.data has to
        // be found by its stem, while Foobar and the dated crash file have to be left out.
        touch(h + "/.local/share/Foo.data");
        touch(h + "/.local/share/com.example.foo.agent");
        touch(h + "/.local/share/applications/com.example.foo.desktop");
        touch(h + "/.local/share/applications/other.desktop");
        touch(h + "/.cache/Foobar");
        touch(h + "/.config/com.example.foo.conf");
        touch(h + "/.config/autostart/foo.desktop");
        touch(h + "/.config/systemd/user/foo.service");
        touch(h + "/.config/Foo_2024-05-01-101010.crash");
        touch(h + "/bin/kestrova");
        // The 4096 bytes agree with the size the removal tests state for this app.
        touch(h + "/Applications/Foo.AppImage", QByteArray(4096, 'a'));

        // HOME is the one variable set, so a lookup of any XDG name gives an empty value and the
        // folders have to be derived from the home. The lambda reads env at the time of the call,
        // so a test can still change it later.
        env = {{"HOME", QFile::encodeName(h)}};
        folders.emplace(std::make_shared<platform::linux_::XdgUserFolders>(
            [this](const char* name) { return env.value(QByteArray(name)); }, QStringLiteral("/nonexistent")));
        auto paths = std::make_shared<platform::fake::FakeAppPaths>(h);
        // Makes ~/bin/kestrova the running program, which the guard must then refuse to move,
        // together with the folder that holds it.
        paths->executable = h + "/bin/kestrova";
        appPaths.emplace(paths);
        // An ordinary user id. With id 0 the guard refuses everything, and the tests that expect
        // an approval would fail.
        user.emplace(std::make_shared<platform::fake::FakeUserIdentity>(1000));
        mounts.emplace(std::make_shared<platform::fake::FakeMountPoints>());
    }

    // The leftovers as "category: path below home", one a line.
    std::string found(const QString& name, const std::optional<InstalledApp>& record) {
        // The app's address is a mere tag here: no file exists at that path, and the search has to
        // copy it into the appPath of what it finds.
        const auto list = UninstallerManager::findLeftovers(QUrl::fromLocalFile(h + "/app"), name, record,
                                                            UninstallerManager::leftoverFolders(platform::port<platform::UserFolders>().folders()));
        QStringList out;
        for (const LeftoverItem& i : list) {
            // Cuts off the home and the slash after it, so h + "/.cache/FOO" becomes ".cache/FOO".
            out << i.category + ": " + i.id.mid(h.size() + 1);
            EXPECT_EQ(i.appPath, h + "/app");
        }
        // Character 10 is the line feed. An empty string therefore means that nothing was found,
        // which some tests check with empty().
        return out.join(QLatin1Char(10)).toStdString();
    }

    QString h;
    // Declared before the ports because members are destroyed in reverse order: the folders port
    // holds a lambda that reads env, so env has to outlive it.
    QHash<QByteArray, QByteArray> env;
    // The ports are optional because they can be built only in SetUp, once the sandbox path is
    // known. Destroying them after each test ends the replacement.
    std::optional<ScopedPort<platform::UserFolders>> folders;
    std::optional<ScopedPort<platform::AppPaths>> appPaths;
    std::optional<ScopedPort<platform::UserIdentity>> user;
    std::optional<ScopedPort<platform::MountPoints>> mounts;
};

TEST_F(Uninstaller, MatchesNamesWithoutCaseAndIdentifiersExactly) {
    const auto foo = desktopApp("Foo", h + "/.local/share/applications/com.example.foo.desktop", "com.example.foo");
    // Names whole and without case (never as a prefix: foobar, Foobar); the identifier exactly, as a stem
    // or before a dot (COM.EXAMPLE.FOO is not it). A crash file merely starting with the name is not.
    EXPECT_EQ(found("Foo", foo), (QStringList{"Application Support: .local/share/Foo.data",
                                              "Application Support: .local/share/com.example.foo.agent",
                                              "Application Support: .local/share/foo",
                                              "Caches: .cache/FOO", "Caches: .cache/com.example.foo",
                                              "Preferences: .config/com.example.foo.conf", "Preferences: .config/foo",
                                              "Saved Application State: .local/state/foo",
                                              "Launch Agents: .config/autostart/foo.desktop",
                                              "Launch Agents: .config/systemd/user/foo.service",
                                              "Launchers: .local/share/applications/com.example.foo.desktop"}).join('\n').toStdString());
    // Without a record only the name counts.
    EXPECT_EQ(found("Foo", std::nullopt).find("com.example"), std::string::npos);
}

TEST_F(Uninstaller, ContainersOnlyByTheExactIdAndNeverAStore) {
    // The sandbox also holds com.example.Flat.Extra and com.example.flat. Neither may appear, so
    // both a longer id and one differing in case are ruled out.
    InstalledApp flat = desktopApp("Flat", h + "/x.desktop", "com.example.Flat");
    flat.kind = AppKind::flatpak;
    flat.packageId = "com.example.Flat";
    EXPECT_EQ(found("Flat", flat), "Containers: .var/app/com.example.Flat");
    // The desktop id thing_thing differs from the package id. The folder below ~/snap is found by
    // the package id, and snap/thing2 must not come along.
    InstalledApp snap = desktopApp("Thing", h + "/t.desktop", "thing_thing");
    snap.kind = AppKind::snap;
    snap.packageId = "thing";
    snap.aliases = {"thing"};
    EXPECT_EQ(found("Thing", snap), "Containers: snap/thing");
    // A plain app named like a container child gets nothing there.
    EXPECT_TRUE(found("thing", desktopApp("thing", h + "/u.desktop", "thing")).empty());

    // An entry whose Exec is "flatpak run …" never takes flatpak's name, so its store is never a leftover;
    // even a record that carried the name would not reach the store.
    const QString entries = h + "/.local/share/applications";
    touch(entries + "/org.x.Y.desktop", "[Desktop Entry]\nType=Application\nName=Y\nExec=/usr/bin/flatpak run org.x.Y\n");
    // The root names a folder that is never created, so anything looked up beneath it is absent
    // and the machine's own applications stay out of the result.
    platform::linux_::XdgInstalledApps::Layout layout;
    layout.applicationDirs = {entries};
    layout.home = h;
    layout.root = h + "/no-root";
    const auto records = platform::linux_::XdgInstalledApps(layout).list();
    const auto y = std::find_if(records.begin(), records.end(), [](const InstalledApp& a) { return a.name == "Y"; });
    // This has to be an ASSERT, because the lines below dereference y.
    ASSERT_NE(y, records.end());
    EXPECT_FALSE(y->aliases.contains("flatpak"));
    EXPECT_EQ(found("Y", *y), "Launchers: .local/share/applications/org.x.Y.desktop");
    // The folder ~/.local/share/flatpak exists and matches this record's name, id and alias, and
    // still it must not be listed.
    EXPECT_TRUE(found("Flatpak", desktopApp("Flatpak", h + "/f.desktop", "flatpak", {"flatpak"})).empty());
}

TEST_F(Uninstaller, GuardTable) {
    // Three links for three outcomes: one leads out of the home, one to a folder that never moves,
    // and one to a cache folder that may go. The table below refuses the first two and allows the
    // third.
    link("/etc", h + "/.config/toEtc");
    link(h + "/Documents", h + "/.config/toDocs");
    link(h + "/.cache/FOO", h + "/.config/toCache");
    struct Case {
        QString path;
        bool allowed;
    };
    // The table judges where a path leads, not how it is spelled: .cache/FOO/../../Documents comes
    // down to ~/Documents and is refused. Existence plays no part, so ~/Music is refused and
    // .cache/not-there-yet allowed although neither was created.
    const QList<Case> cases = {
        {"", false}, {"/", false}, {h, false}, {h + "/.config", false}, {h + "/.local", false},
        {h + "/.local/share", false}, {h + "/.local/state", false}, {h + "/.cache", false},
        {h + "/Documents", false}, {h + "/Downloads", false}, {h + "/Music", false}, {h + "/.var", false},
        {h + "/.var/app", false}, {h + "/snap", false}, {h + "/.config/autostart", false},
        {h + "/.config/systemd/user", false}, {h + "/.local/share/applications", false},
        {h + "/.local/share/flatpak", false}, {h + "/.local/share/flatpak/app/org.x.Y", false},
        {"/usr/share/applications/x.desktop", false}, {"/etc/passwd", false}, {"/opt/x", false}, {"/var/tmp/x", false},
        {"/boot", false}, {"/lib64/x", false}, {"/sbin/x", false}, {"/tmp/elsewhere", false},
        {h + "/bin/kestrova", false}, {h + "/bin", false}, // the program's own files
        {h + "/.config/toEtc", false}, {h + "/.config/toDocs", false}, // links leading out of what may go
        {h + "/.cache/FOO/../../Documents", false},
        {h + "/.cache/FOO", true}, {h + "/.config/foo", true}, {h + "/.var/app/com.example.Flat", true},
        {h + "/snap/thing", true}, {h + "/Applications/Foo.AppImage", true}, {h + "/.config/toCache", true},
        {h + "/.cache/not-there-yet", true},
    };
    // The empty path is turned into a default QUrl, so its row tests an address that is missing
    // altogether.
    for (const Case& c : cases)
        EXPECT_EQ(UninstallerManager::canTrash(c.path.isEmpty() ? QUrl() : QUrl::fromLocalFile(c.path)), c.allowed)
            << qPrintable(c.path);
    // A link moves as the link: the path to move is the link itself, never its target.
    EXPECT_EQ(UninstallerManager::trashPath(QUrl::fromLocalFile(h + "/.config/toCache"), core::TrashSafety::current()),
              h + "/.config/toCache");
    // As the superuser nothing moves.
    ScopedPort<platform::UserIdentity> root(std::make_shared<platform::fake::FakeUserIdentity>(0));
    // The table has just allowed this same path for user 1000, so the changed user id alone
    // explains the refusal. The inner port holds until the end of the test.
    EXPECT_FALSE(UninstallerManager::canTrash(QUrl::fromLocalFile(h + "/.cache/FOO")));
}

// Random paths under the home against the guard; whatever it approves must, by an independent realpath,
// lie inside the home and be none of the folders that never move, and really moving it leaves them and
// the program's own file in place.
TEST_F(Uninstaller, RandomPathsNeverEscape) {
    // Each run draws a new seed, so different runs try different paths. To repeat a failure, put
    // the printed number in place of the drawn one.
    const quint32 seed = QRandomGenerator::global()->generate();
    std::printf("uninstall guard seed: %u\n", seed);
    QRandomGenerator random(seed);
    // These links lead to the root, to the home itself and to a protected folder. A random path
    // can end in one or pass through it, as in ~/.config/toRoot/bin.
    link("/", h + "/.config/toRoot");
    link(h, h + "/.cache/toHome");
    link(h + "/Documents", h + "/.local/share/toDocs");
    // The empty part yields a doubled slash and ".." climbs, so one target can be reached under
    // many spellings. The last name tests that a non-ASCII name survives the conversion to file
    // name bytes and back.
    const QStringList parts{"..", ".", "", ".config", ".cache", ".local", "share", "state", "foo", "FOO", "toRoot",
                            "toHome", "toDocs", "Documents", ".var", "app", "snap", "thing", "flatpak",
                            "autostart", "bin", "kestrova", QFile::decodeName("caf\xc3\xa9")};
    // Taken once, so all 3000 paths are judged by the same value even though the loop changes the
    // tree.
    const core::TrashSafety safety = core::TrashSafety::current();
    platform::linux_::GioTrash trash;
    char resolved[PATH_MAX];
    int approved = 0;
    for (int i = 0; i < 3000; ++i) {
        QString path = h;
        // bounded(4) gives 0 to 3, so a path has one to four parts below the home.
        const int depth = 1 + random.bounded(4);
        for (int d = 0; d < depth; ++d) path += "/" + parts[random.bounded(parts.size())];
        const auto moved = UninstallerManager::trashPath(QUrl::fromLocalFile(path), safety);
        if (!moved) continue;
        ++approved;
        // The parent is resolved separately because a link moves as itself: what counts is the
        // folder the entry sits in, not where the link points. For ~/.cache/FOO that folder is
        // ~/.cache.
        const QByteArray bytes = QFile::encodeName(*moved);
        const QByteArray parent = bytes.left(bytes.lastIndexOf('/'));
        // A path that does not exist yet may be approved; moving it then fails.
        if (::realpath(parent.constData(), resolved) == nullptr) continue;
        const QString realParent = QFile::decodeName(resolved);
        // The slash after h keeps a sibling such as h + "2" from passing as inside. Because
        // realpath output is compared with h as text, the sandbox path must itself be free of
        // links.
        EXPECT_TRUE(realParent == h || realParent.startsWith(h + "/")) << "seed " << seed << ": " << qPrintable(path);
        // This time the last part is followed as well. An approved link must not lead to the home
        // itself or to one of the folders listed, even though moving it would take the link alone.
        if (::realpath(bytes.constData(), resolved) != nullptr) {
            const QString target = QFile::decodeName(resolved);
            EXPECT_TRUE(target.startsWith(h + "/")) << qPrintable(path);
            for (const char* kept : {"/.config", "/.cache", "/.local/share", "/Documents", "/.var/app", "/snap", "/bin"})
                EXPECT_NE(target, h + kept) << qPrintable(path);
        }
        struct stat st {};
        // lstat looks at the entry itself, so a link counts as present even if its target is gone.
        // The move is real, and later rounds therefore meet a tree that has already lost some
        // entries.
        if (::lstat(bytes.constData(), &st) == 0) trash.moveToTrash(*moved);
    }
    // Without this, a guard that refused everything would pass the test.
    EXPECT_GT(approved, 0);
    EXPECT_TRUE(QFileInfo::exists(h + "/bin/kestrova"));
    for (const char* kept : {".config", ".cache", ".local/share", ".local/state", "Documents", ".var/app", "snap"})
        EXPECT_TRUE(QFileInfo(h + "/" + kept).isDir()) << kept;
}

// A program file goes with its app only when it is that app's alone; otherwise it stays, with the reason.
TEST_F(Uninstaller, ProgramFilesGoOnlyWhenTheyAreTheAppsAlone) {
    // Where a file lies is what matters here: shared tool folders such as ~/bin, a folder named
    // after its app such as opt/Own, and the top of ~/Applications. The contents are never looked
    // at.
    for (const char* p : {"miniconda3/bin/python3", ".deno/bin/deno", "bin/mytool", "opt/helper", "opt/Own/own",
                          "Applications/plain", "Applications/Suite/suite", "tools/Packed/packed"})
        touch(h + "/" + p);
    // Gives the record its name as an alias and the lower-case name as its id, so opt/Own can be
    // recognised as the folder of the app Own.
    auto app = [&](const char* name, const QString& program, AppKind kind = AppKind::desktop) {
        InstalledApp a = desktopApp(name, h + "/.local/share/applications/" + QString(name) + ".desktop",
                                    QString(name).toLower(), {name});
        a.kind = kind;
        a.executable = program;
        return a;
    };
    // The whole list is passed with each query because an app's file may be started by another:
    // One and Two share opt/helper, Writer and Calc share the suite. The order matters too, since
    // all[9] below has to be Packed.
    const std::vector<InstalledApp> all{
        app("PyTool", h + "/miniconda3/bin/python3"), app("DenoApp", h + "/.deno/bin/deno"),
        app("MyTool", h + "/bin/mytool"),              app("One", h + "/opt/helper"),
        app("Two", h + "/opt/helper"),                 app("Own", h + "/opt/Own/own"),
        app("Plain", h + "/Applications/plain"),       app("Image", h + "/Applications/Foo.AppImage", AppKind::appImage),
        app("System", "/usr/bin/python3"),             app("Packed", h + "/tools/Packed/packed"),
        app("Writer", h + "/Applications/Suite/suite"), app("Calc", h + "/Applications/Suite/suite")};
    platform::fake::FakePackageOwnership packages;
    // owners maps a file to its package, and dependents maps a package to those that need it. The
    // package packed is needed by suite alone, hence the "1 other installed package" in the
    // expected reason.
    packages.owners = {{"/usr/bin/python3", "python3-minimal"}, {h + "/tools/Packed/packed", "packed"}};
    packages.dependents = {{"python3-minimal", {"python3", "tool"}}, {"packed", {"suite"}}};
    const core::TrashSafety safety = core::TrashSafety::current();
    struct Row {
        const char* name;
        const char* reason; // empty: the file moves
    };
    // System's file belongs to a package with two dependents, yet the reason expected is the one
    // about the folder. Packed lies in a folder of its own, so there the package is what holds it
    // back.
    const Row rows[] = {
        {"PyTool", "“~/miniconda3/bin/python3” stays: it is not in a folder of this app's own"},
        {"DenoApp", "“~/.deno/bin/deno” stays: it is not in a folder of this app's own"},
        {"MyTool", "“~/bin/mytool” stays: it is not in a folder of this app's own"},
        {"One", "“~/opt/helper” stays: “Two” starts it too."},
        {"Writer", "“~/Applications/Suite/suite” stays: “Calc” starts it too."},
        {"System", "“/usr/bin/python3” stays: it is not in a folder of this app's own"},
        {"Packed", "“~/tools/Packed/packed” stays: it belongs to the package “packed”, which 1 other installed "
                   "package needs."},
        {"Own", ""},
        {"Plain", ""},
        {"Image", ""},
    };
    for (const Row& r : rows) {
        // The iterator is used unchecked, so a name added to rows must also be in all.
        const auto it = std::find_if(all.begin(), all.end(), [&](const InstalledApp& a) { return a.name == r.name; });
        const auto v = UninstallerManager::appFileVerdict(*it, all, packages, safety);
        // The program is reported whether the file goes or stays.
        EXPECT_EQ(v.program, it->executable) << r.name;
        if (QString(r.reason).isEmpty()) {
            EXPECT_EQ(v.url, QUrl::fromLocalFile(it->executable)) << r.name;
            EXPECT_EQ(v.moved, it->executable) << r.name;
            EXPECT_TRUE(v.keptReason.isEmpty()) << r.name << ": " << qPrintable(v.keptReason);
        } else {
            EXPECT_FALSE(v.url) << r.name;
            // Compares the beginning only, because some of the expected reasons are cut short
            // here.
            EXPECT_TRUE(v.keptReason.startsWith("The program file " + QString(r.reason))) << qPrintable(v.keptReason);
        }
    }
    // A package whose file nothing needs is no reason to keep it; a packaged app has no file of its own.
    packages.dependents.clear();
    // The owner is still recorded. Dropping the dependents alone is enough to release the file, as
    // it lies in the app's own folder.
    EXPECT_TRUE(UninstallerManager::appFileVerdict(all[9], all, packages, safety).url);
    EXPECT_EQ(UninstallerManager::appFileVerdict(app("Deb", "/usr/bin/deb", AppKind::dpkg), all, packages, safety),
              cleanup::AppFileVerdict{});
}

TEST_F(Uninstaller, VerdictsByCategory) {
    using core::ReclaimRank;
    // The verdict is chosen by the category text alone, so the strings here must be spelled as the
    // search writes them.
    EXPECT_EQ(UninstallerManager::leftoverVerdict("Caches").rank, ReclaimRank::rebuilds);
    EXPECT_EQ(UninstallerManager::leftoverVerdict("Saved Application State").rank, ReclaimRank::rebuilds);
    EXPECT_EQ(UninstallerManager::leftoverVerdict("WebKit Data").rank, ReclaimRank::rebuildsSlowly);
    EXPECT_EQ(UninstallerManager::leftoverVerdict("Preferences").reason,
              "Your settings for this app. Reinstalling gives you the defaults, not these.");
    EXPECT_EQ(UninstallerManager::leftoverVerdict("Launch Agents").reason,
              "A background job this app registered. Removing it stops the app starting itself.");
    EXPECT_EQ(UninstallerManager::leftoverVerdict("Launchers").reason,
              "Real app state — documents, licences, accounts. Reinstalling will not bring it back.");
}

TEST_F(Uninstaller, OwnAppAndRemovalCommands) {
    // Recognised by its desktop entry, although the running program in this fixture is
    // ~/bin/kestrova.
    EXPECT_TRUE(UninstallerManager::isOwnApp(QUrl::fromLocalFile("/usr/share/applications/com.vond.Kestrova.desktop")));
    EXPECT_TRUE(UninstallerManager::isOwnApp(QUrl::fromLocalFile(h + "/bin/kestrova")));
    // The entry's path says nothing about the program, so the record's executable has to give it
    // away. It is spelled with bin/../bin, which means the paths must be normalised before they
    // are compared.
    InstalledApp copy = desktopApp("K", h + "/.local/share/applications/k.desktop", "k");
    copy.executable = h + "/bin/../bin/kestrova";
    EXPECT_TRUE(UninstallerManager::isOwnApp(QUrl::fromLocalFile(copy.entryPath), copy));
    EXPECT_FALSE(UninstallerManager::isOwnApp(QUrl::fromLocalFile(h + "/Applications/Foo.AppImage")));
    EXPECT_FALSE(UninstallerManager::isOwnApp(QUrl()));

    // Turns a missing command into the text "none", so both outcomes can be compared as strings.
    auto command = [](AppKind kind, const QString& id, bool user = false) {
        InstalledApp a;
        a.kind = kind;
        a.packageId = id;
        a.userInstall = user;
        return UninstallerManager::removalCommand(a).value_or("none");
    };
    EXPECT_EQ(command(AppKind::dpkg, "gimp"), "sudo apt remove gimp");
    EXPECT_EQ(command(AppKind::flatpak, "org.gimp.GIMP", true), "flatpak uninstall --user org.gimp.GIMP");
    EXPECT_EQ(command(AppKind::flatpak, "org.gimp.GIMP"), "flatpak uninstall org.gimp.GIMP");
    EXPECT_EQ(command(AppKind::snap, "spotify"), "sudo snap remove spotify");
    EXPECT_EQ(command(AppKind::appImage, "x"), "none");
    // An id that would do more than name a package in a pasted line gives no command.
    EXPECT_EQ(command(AppKind::flatpak, "org.x.Y; rm -rf ~", true), "none");
    EXPECT_EQ(command(AppKind::dpkg, "gimp $(id)"), "none");
    EXPECT_EQ(command(AppKind::snap, "a\nb"), "none");
}

// The removal's tallies, over a stand-in trash that fails one item.
TEST_F(Uninstaller, RemovalTallyTexts) {
    // The test keeps its own pointer to the fake, to plant a failure beforehand and to read the
    // moved paths afterwards.
    auto trash = std::make_shared<platform::fake::FakeTrash>();
    ScopedPort<platform::Trash> trashPort(trash);
    link("/etc", h + "/.config/toEtc");
    trash->failures.insert(h + "/.config/foo", "Permission denied");
    // For an AppImage the entry and the executable are the same file, so moving the app means
    // moving this one path.
    InstalledApp image;
    image.name = "Foo";
    image.entryPath = h + "/Applications/Foo.AppImage";
    image.kind = AppKind::appImage;
    image.executable = image.entryPath;
    InstalledApp packaged = desktopApp("Pkg", "/usr/share/applications/pkg.desktop", "pkg");
    packaged.kind = AppKind::dpkg;
    packaged.packageId = "pkg";
    auto records = std::make_shared<platform::fake::FakeInstalledApps>();
    records->apps = {image, packaged};
    ScopedPort<platform::InstalledApps> recordPort(records);

    UninstallerManager m;
    // Collects bytes freed, items moved and whether the app itself went. A removal adds one entry
    // even if it moved nothing, which is why the later checks read indexes 1 and 2.
    QList<std::tuple<quint64, qint64, bool>> told;
    m.onUninstalled = [&](quint64 b, qint64 n, bool app) { told << std::tuple{b, n, app}; };
    m.loadApps();
    // Loading finishes through the event loop, so the test polls for the record, with at least ten
    // seconds of sleep before giving up. The removals below then start with the records in place.
    for (int i = 0; i < 2000 && !m.record(image.entryPath); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    ASSERT_TRUE(m.record(image.entryPath));

    const core::AppDiskUsage foo{"Foo", QUrl::fromLocalFile(image.entryPath), 4096};
    // A null app stands for the AppImage. Passing another path makes the leftover belong to a
    // different app.
    auto item = [&](const QString& rel, quint64 size, const QString& app = {}) {
        return LeftoverItem{h + "/" + rel, QUrl::fromLocalFile(h + "/" + rel), "Caches", size,
                            app.isNull() ? image.entryPath : app};
    };
    // Nothing moved: the zero line, no chip, and still the callback.
    await(m.remove(foo, {}, false));
    EXPECT_EQ(m.lastMessageText(), "Moved 0 items to the Trash.");
    EXPECT_FALSE(m.lastResult().isValid());
    EXPECT_EQ(told.value(0), (std::tuple<quint64, qint64, bool>{0, 0, false}));

    // One item for each outcome: refused by the guard, failed in the trash, and moved. Only the
    // last counts, so the callback reports 30 bytes and not 33.
    await(m.remove(foo, {item(".config/toEtc", 1), item(".config/foo", 2), item(".cache/FOO", 30)}, false));
    EXPECT_EQ(m.lastMessageText(), "Moved 1 item to the Trash. Refused (protected location): toEtc failed: foo: Permission denied");
    EXPECT_EQ(m.lastResult().label(), "Leftovers cleared");
    EXPECT_EQ(m.lastResult().detail(), "1 leftover moved to the Trash");
    EXPECT_EQ(told.value(1), (std::tuple<quint64, qint64, bool>{30, 1, false}));

    // The app and two leftovers; a leftover found for another app is not taken along.
    await(m.remove(foo, {item(".cache/com.example.foo", 5), item(".local/share/foo", 6),
                         item(".local/state/foo", 7, h + "/other.desktop")}, true));
    EXPECT_EQ(m.lastMessageText(), "Moved 3 items to the Trash.");
    EXPECT_EQ(m.lastResult().label(), "App removed");
    EXPECT_EQ(m.lastResult().detail(), "Foo and 2 leftovers, to the Trash");
    // 4096 for the app plus 5 and 6 for its leftovers makes 4107 bytes in 3 items. The other app's
    // 7 bytes are left out, and the message does not list that item as refused.
    EXPECT_EQ(told.value(2), (std::tuple<quint64, qint64, bool>{4096 + 11, 3, true}));
    EXPECT_FALSE(trash->movedPaths().contains(h + "/.local/state/foo"));

    // A packaged app itself is refused by name; the chip of the last removal that moved anything stays.
    const QString before = m.lastResult().idText();
    await(m.remove({"Pkg", QUrl::fromLocalFile(packaged.entryPath), 100}, {}, true));
    EXPECT_EQ(m.lastMessageText(), "Moved 0 items to the Trash. Refused (protected location): Pkg");
    EXPECT_EQ(m.lastResult().idText(), before);
    EXPECT_FALSE(trash->movedPaths().contains("/usr/share/applications/pkg.desktop"));

    // The program itself is refused by name while its leftovers go.
    ScopedPort<platform::AppPaths> own([&] {
        auto p = std::make_shared<platform::fake::FakeAppPaths>(h);
        p->executable = image.entryPath;
        return p;
    }());
    await(m.remove(foo, {item(".cache/Foobar", 1)}, true));
    EXPECT_EQ(m.lastMessageText(), "Moved 1 item to the Trash. Refused (protected location): Foo");
    // The label follows what moved: the app was asked for but stayed, so this counts as a clearing
    // of leftovers.
    EXPECT_EQ(m.lastResult().label(), "Leftovers cleared");
}

// The real trash in the sandbox: the scan finds, sizes and tags, a removal moves and drops what moved,
// and a second call of either kind while one runs changes nothing.
TEST_F(Uninstaller, ScanAndRemoveWithTheDesktopTrash) {
    ScopedPort<platform::Trash> trashPort(std::make_shared<platform::linux_::GioTrash>());
    // The other leftovers hold a byte or so each. These 64 KiB make .cache/FOO the largest, so the
    // check on the first entry below has a definite answer.
    touch(h + "/.cache/FOO/blob", QByteArray(64 * 1024, 'b'));
    UninstallerManager m;
    int scans = 0;
    m.onScanCompleted = [&] { ++scans; };
    const core::AppDiskUsage foo{"Foo", QUrl::fromLocalFile(h + "/Applications/Foo.AppImage"), 4096};
    const core::AppDiskUsage bar{"Bar", QUrl::fromLocalFile(h + "/Applications/Bar.AppImage"), 1};
    // isScanning is checked before any events are processed, so the flag has to be set within the
    // call itself. That is what lets the second call see a scan under way.
    const QFuture<void> first = m.scanLeftovers(foo);
    EXPECT_TRUE(m.isScanning());
    // The refused call returns a finished future, so a caller waiting on it does not hang. It must
    // neither raise the scan count nor change which app the leftovers belong to.
    const QFuture<void> second = m.scanLeftovers(bar);
    EXPECT_TRUE(second.isFinished());
    await(first);
    EXPECT_EQ(scans, 1);
    EXPECT_FALSE(m.isScanning());
    EXPECT_EQ(m.leftoversFor(), foo.bundleURL.path());
    ASSERT_FALSE(m.leftovers().isEmpty());
    EXPECT_EQ(m.leftovers().first().id, h + "/.cache/FOO"); // measured, so the largest comes first
    // A lower bound, because the measured size may include more than the blob, such as the folder
    // itself.
    EXPECT_GE(m.leftovers().first().sizeBytes, 64u * 1024);
    for (const LeftoverItem& i : m.leftovers()) EXPECT_EQ(i.appPath, foo.bundleURL.path());

    // Copied, along with the count, because the removal drops the moved entry from the manager's
    // list.
    const LeftoverItem cache = m.leftovers().first();
    const qsizetype count = m.leftovers().size();
    const QFuture<void> removal = m.remove(foo, {cache}, false);
    // Asks for the app and all leftovers while the first removal runs. Had it been carried out,
    // the AppImage would be gone and the list shorter by more than one.
    EXPECT_TRUE(m.remove(foo, m.leftovers(), true).isFinished());
    await(removal);
    EXPECT_EQ(m.lastMessageText(), "Moved 1 item to the Trash.");
    EXPECT_FALSE(QFileInfo::exists(h + "/.cache/FOO"));
    EXPECT_TRUE(QFileInfo::exists(h + "/Applications/Foo.AppImage"));
    EXPECT_EQ(m.leftovers().size(), count - 1);
    // The desktop trash follows the process's own XDG_DATA_HOME, not the variables given to the
    // fixture's folders port.
    const QString trashed = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
    bool inTrash = false;
    // The name is compared by its beginning because the trash may rename an entry that clashes
    // with one already there. Finding blob inside shows that the folder moved with its contents.
    for (const QString& name : QDir(trashed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (name.startsWith("FOO") && QFileInfo::exists(trashed + "/" + name + "/blob")) inTrash = true;
    EXPECT_TRUE(inTrash);
}

} // namespace
