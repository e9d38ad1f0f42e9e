#include "platform/DirectoryListing.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrova::platform;

namespace {

// find's one-letter kind for what lstat reports.
char kindOf(const EntryFacts& f) {
    if (f.isSymlink) return 'l';
    if (f.isDirectory) return 'd';
    if (f.isRegular) return 'f';
    return '?';
}

} // namespace

// Every kind of entry is listed, hidden ones only when asked, in name order; links are never folders.
TEST(DirectoryListing, KeepsEveryKindOfEntry) {
    QTemporaryDir dir(QDir::currentPath() + "/listing-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QByteArray d = QFile::encodeName(dir.path());
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/folder"));
    QFile(dir.path() + "/.hidden").open(QIODevice::WriteOnly);
    QFile(dir.path() + "/file").open(QIODevice::WriteOnly);
    ASSERT_EQ(::mkfifo(d + "/fifo", 0600), 0);
    ASSERT_EQ(::symlink(d + "/folder", d + "/toFolder"), 0);
    ASSERT_EQ(::symlink(d + "/nowhere", d + "/broken"), 0);

    const auto all = listDirectory(dir.path(), true);
    ASSERT_TRUE(all.has_value());
    QStringList names;
    QString kinds;
    for (const ListedEntry& e : *all) {
        names << e.name;
        ASSERT_TRUE(e.facts.has_value()) << qPrintable(e.name);
        kinds += QLatin1Char(kindOf(*e.facts));
        EXPECT_EQ(e.path, dir.path() + "/" + e.name);
    }
    EXPECT_EQ(names, (QStringList{".hidden", "broken", "fifo", "file", "folder", "toFolder"}));
    EXPECT_EQ(kinds, "fl?fdl");
    const auto folder = entryFacts(dir.path() + "/folder");
    // A folder reports no access time; a file does.
    EXPECT_FALSE(folder->accessed.has_value());
    EXPECT_TRUE(entryFacts(dir.path() + "/file")->accessed.has_value());
    EXPECT_EQ(listDirectory(dir.path(), false)->size(), 5);
    EXPECT_EQ(directoryNameCount(dir.path()), 6);
    EXPECT_EQ(directoryNameCount(dir.path() + "/missing"), 0);
    EXPECT_FALSE(listDirectory(dir.path() + "/missing", true).has_value());
    EXPECT_FALSE(listDirectory(dir.path() + "/file", true).has_value());
    EXPECT_FALSE(entryFacts(dir.path() + "/missing").has_value());
}

// The live agreement: /dev as find sees it, names and kinds.
TEST(DirectoryListing, AgreesWithFindOnDev) {
    QProcess find;
    find.start("find", {"/dev", "-mindepth", "1", "-maxdepth", "1", "-printf", "%f %y\\n"});
    ASSERT_TRUE(find.waitForFinished(30000));
    QStringList expected = QString::fromLocal8Bit(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (QString& line : expected) {
        const QChar k = line.back();
        line.chop(1);
        line += (k == 'l' || k == 'd' || k == 'f') ? k : QChar('?');
    }
    expected.sort();
    const auto listed = listDirectory("/dev", true);
    ASSERT_TRUE(listed.has_value());
    QStringList got;
    for (const ListedEntry& e : *listed)
        if (e.facts) got << e.name + " " + QLatin1Char(kindOf(*e.facts));
    got.sort();
    EXPECT_EQ(got, expected);
}

// Names as bytes: each one comes back from its text unchanged, valid UTF-8 reads as usual, and the
// bytes that do not decode read as replacement characters only where the user reads them.
TEST(NativePath, EveryNameComesBackAsItsOwnBytes) {
    const struct {
        QByteArray bytes;
        QString display;
    } cases[] = {
        {"plain.cache", "plain.cache"},
        {"caf\xc3\xa9", QString::fromUtf8("caf\xc3\xa9")},
        {"bad-\xff\xfe.cache", QString::fromUtf8("bad-\xef\xbf\xbd\xef\xbf\xbd.cache")},
        {"lead-\xc3", QString::fromUtf8("lead-\xef\xbf\xbd")},
        {"overlong-\xc0\xaf", QString::fromUtf8("overlong-\xef\xbf\xbd\xef\xbf\xbd")},
        {"surrogate-\xed\xa0\x80", QString::fromUtf8("surrogate-\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd")},
        // A valid name holding a character of the escape range is escaped too, so it cannot pass for one.
        {"pua-\xef\x9f\xbf", QString::fromUtf8("pua-\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd")},
        {"\xf0\x9f\x98\x80-\xfe", QString::fromUtf8("\xf0\x9f\x98\x80-\xef\xbf\xbd")},
    };
    for (const auto& c : cases) {
        const QString text = pathFromNative(c.bytes);
        EXPECT_EQ(nativePath(text), c.bytes) << c.bytes.toHex().constData();
        EXPECT_EQ(displayPath(text), c.display) << c.bytes.toHex().constData();
        if (QString::fromUtf8(c.bytes).toUtf8() == c.bytes && !c.bytes.startsWith("pua")) {
            EXPECT_EQ(text, QFile::decodeName(c.bytes));
        }
    }
    // Two names that differ only in bytes that do not decode stay two names.
    EXPECT_NE(pathFromNative("a\xff"), pathFromNative("a\xfe"));
}

// A name that is not UTF-8 is listed under a path that reaches the file.
TEST(DirectoryListing, ListsANameThatIsNotUtf8) {
    QTemporaryDir dir(QDir::currentPath() + "/listing-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QByteArray file = QFile::encodeName(dir.path()) + "/bad-\xff\xfe.cache";
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);
    const auto listed = listDirectory(dir.path(), false);
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1);
    const ListedEntry& e = listed->first();
    EXPECT_EQ(nativePath(e.path), file);
    ASSERT_TRUE(e.facts.has_value());
    EXPECT_TRUE(e.facts->isRegular);
    ::unlink(file.constData()); // QTemporaryDir cannot remove what it cannot name
}
