#include "core/PathCanonical.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrova::core;

namespace {

// root/cache/{kept,link -> ../elsewhere/sub}, root/elsewhere/{sub,victim}, root/dangling -> root/nowhere
class PathCanonicalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The temporary folder may itself sit behind a link; compare against its resolved form.
        root_ = QDir(dir_.path()).canonicalPath();
        QDir d(root_);
        ASSERT_TRUE(d.mkpath("cache/kept"));
        ASSERT_TRUE(d.mkpath("elsewhere/sub"));
        QFile victim(root_ + "/elsewhere/victim");
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFile::link(root_ + "/elsewhere/sub", root_ + "/cache/link"));
        ASSERT_TRUE(QFile::link(root_ + "/nowhere", root_ + "/dangling"));
    }
    QString canon(const QString& relative) { return canonicalPath(QUrl::fromLocalFile(root_ + relative)); }

    QTemporaryDir dir_;
    QString root_;
};

} // namespace

TEST_F(PathCanonicalTest, LinksAreFollowedBeforeDotDot) {
    // Lexically this would be cache/victim, inside the cache; the kernel acts on elsewhere/victim.
    EXPECT_EQ(canon("/cache/link/../victim"), root_ + "/elsewhere/victim");
    EXPECT_FALSE(isPathStrictlyInside(canon("/cache/link/../victim"), canon("/cache")));
    EXPECT_EQ(canon("/cache/link"), root_ + "/elsewhere/sub");
    EXPECT_EQ(canon("/cache/./kept/"), root_ + "/cache/kept");
    EXPECT_EQ(canon("/cache/kept/../kept"), root_ + "/cache/kept");
}

TEST_F(PathCanonicalTest, MissingTailsKeepTheirNamesBelowTheResolvedPart) {
    EXPECT_EQ(canon("/cache/link/new/file"), root_ + "/elsewhere/sub/new/file");
    EXPECT_EQ(canon("/cache/gone/../kept"), root_ + "/cache/kept");
    // After a lexical "..", a link that comes back into view is still resolved.
    EXPECT_EQ(canon("/cache/gone/../link/x"), root_ + "/elsewhere/sub/x");
    // A link to nothing stays the link's own path.
    EXPECT_EQ(canon("/dangling"), root_ + "/dangling");
    EXPECT_EQ(canon("/dangling/x"), root_ + "/dangling/x");
}

TEST_F(PathCanonicalTest, NothingBeyondTheKernelsAnswerIsRewritten) {
    // /private is an ordinary folder name here: it is never mapped onto /tmp, /var or /etc.
    EXPECT_EQ(canonicalPath(QUrl::fromLocalFile("/private/tmp/x")), QStringLiteral("/private/tmp/x"));
    EXPECT_EQ(canonicalPath(QUrl::fromLocalFile("/")), QStringLiteral("/"));
    EXPECT_EQ(canonicalPath(QUrl("https://example.com/a")), QString());
    EXPECT_EQ(canonicalPath(QUrl()), QString());
}

TEST(PathStrictlyInside, Table) {
    const struct {
        const char* path;
        const char* root;
        bool inside;
    } cases[] = {
        {"/a/b", "/a", true},
        {"/a/b", "/a/", true},
        {"/a/b/", "/a", true},
        {"/a", "/a", false},
        {"/a/", "/a", false}, // the root itself, written with a slash
        {"/a", "/a/", false},
        {"/a//", "/a", false},
        {"/ab", "/a", false},
        {"", "/a", false},
        {"/a", "", false},
        {"/x", "/", true},
        {"/", "/", false},
        {"//", "/", false},
        {"/A/b", "/a", false}, // case-sensitive
        // A precomposed and a decomposed "é" are different names on Linux.
        {"/caf\xc3\xa9/x", "/cafe\xcc\x81", false},
        {"/caf\xc3\xa9/x", "/caf\xc3\xa9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPathStrictlyInside(QString::fromUtf8(c.path), QString::fromUtf8(c.root)), c.inside)
            << c.path << " in " << c.root;
}
