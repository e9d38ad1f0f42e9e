/*
 * Checks which files loadAll() accepts as licences, what name and text it takes from them and how
 * it sorts them. Two tests write small files under the test root and pass their paths in; the last
 * one loads the files bundled with the program. Sorting ignores case, and equal names stay in the
 * order of the paths given.
 */
#include "app/ThirdPartyLicense.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

using kestrova::app::ThirdPartyLicense;

TEST(ThirdPartyLicense, KeepsQualifyingFilesSortedByName) {
    const QString dir = kestrova::test::tempRoot() + "/licences";
    // Nine files go in and four come out. The name is what stands between "LICENSE-" and the final
    // ".txt", so the dotted file is named a.b, and the text is trimmed at both ends.
    const struct {
        const char* file;
        QByteArray contents;
    } files[] = {
        {"LICENSE-b.txt", "\n  b text \n\n"},
        {"LICENSE-C.txt", "c text"},
        {"LICENSE-A.txt", "a text"},
        {"LICENSE-a.b.txt", "dotted"},
        {"LICENSE-.txt", "no name"},
        {"LICENSE-x.txt", "\n \n\t\n"},
        {"license-y.txt", "lower-case prefix"},
        {"LICENSE-bad.txt", "caf\xe9 is not UTF-8"},
        {"NOTICE-z.txt", "other prefix"},
    };
    QStringList paths;
    for (const auto& f : files) {
        const QString path = dir + "/" + f.file;
        ASSERT_TRUE(kestrova::test::writeFile(path, f.contents));
        paths.append(path);
    }
    // Never written: an unreadable path is skipped and the others still load.
    paths.append(dir + "/LICENSE-missing.txt");

    const QList<ThirdPartyLicense> licences = ThirdPartyLicense::loadAll(paths);
    // Plain byte order would put C second, before a.b.
    const QList<ThirdPartyLicense> expected{{"A", "a text"}, {"a.b", "dotted"}, {"b", "b text"}, {"C", "c text"}};
    EXPECT_EQ(licences, expected);
    EXPECT_TRUE(ThirdPartyLicense::loadAll({}).isEmpty());
}

TEST(ThirdPartyLicense, EqualNamesKeepTheirOrder) {
    const QString dir = kestrova::test::tempRoot() + "/licences-stable";
    ASSERT_TRUE(kestrova::test::writeFile(dir + "/one/LICENSE-Same.txt", "first"));
    ASSERT_TRUE(kestrova::test::writeFile(dir + "/two/LICENSE-same.txt", "second"));
    ASSERT_TRUE(kestrova::test::writeFile(dir + "/three/LICENSE-SAME.txt", "third"));
    // The paths come in neither the order of writing nor that of the directories, so the result
    // can only follow this list.
    const auto licences = ThirdPartyLicense::loadAll(
        {dir + "/two/LICENSE-same.txt", dir + "/one/LICENSE-Same.txt", dir + "/three/LICENSE-SAME.txt"});
    ASSERT_EQ(licences.size(), 3);
    EXPECT_EQ(licences[0].text, "second");
    EXPECT_EQ(licences[1].text, "first");
    EXPECT_EQ(licences[2].text, "third");
}

TEST(ThirdPartyLicense, TheProgramCarriesTheTextsOfItsComponents) {
    QStringList names;
    const QStringList files = ThirdPartyLicense::bundledFiles();
    for (const ThirdPartyLicense& l : ThirdPartyLicense::loadAll(files)) names.append(l.name);
    EXPECT_EQ(names.size(), files.size()) << qPrintable(files.join(", ")); // every file the program carries loads
    // The libraries the program links, each with the text of its Debian copyright file.
    for (const char* component : {"nlohmann-json", "Qt", "QtKeychain", "GLib", "PulseAudio", "libxcb", "OpenSSL", "zstd",
                                  "OpenCL-ICD-Loader", "simdjson", "Avahi", "Bootstrap-Icons"})
        EXPECT_TRUE(names.contains(component)) << component;
}
