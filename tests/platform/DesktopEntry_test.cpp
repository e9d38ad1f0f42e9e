/*
 * Checks how desktop entry files are read: which lines count, how escapes are undone, which
 * translation is picked, and how Exec is split and its real program found. Most cases are tables
 * of short texts parsed from memory, each row traced so that a failure names it. The TryExec cases
 * also need real files with and without execute permission. One check ties the reader to the
 * autostart writer by reading back what that writer quotes.
 */
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/XdgLoginItems.h"

#include "QtPrinters.h"
#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

using kestrova::platform::XdgLoginItems;
using kestrova::platform::linux_::DesktopEntry;

namespace {

// Takes key lines only, as the group header is added here. Calling value() on a text that does not
// parse throws, so use this just for bodies that must be valid.
DesktopEntry entry(const QByteArray& body) {
    return DesktopEntry::parse("[Desktop Entry]\n" + body).value();
}

} // namespace

TEST(DesktopEntry, OnlyTheMainGroupWithItsEscapesUndone) {
    // Three outcomes are kept apart: nullptr for a text without the main group, an empty string
    // for an entry without a Name, and otherwise the value. In "ends at the next group" the Name
    // belongs to the action, so parsing succeeds and Name reads as empty.
    const struct {
        const char* what;
        QByteArray text;
        const char* want; // Name, or nullptr when the file is no desktop entry
    } cases[] = {
        {"escapes", "[Desktop Entry]\nName=a\\sb\\tc\\nd\\re\\\\f\n", "a b\tc\nd\re\\f"},
        {"unknown escape kept", "[Desktop Entry]\nName=50\\%\n", "50\\%"},
        {"spaces around =", "[Desktop Entry]\nName =  Spaced  \n", "Spaced"},
        {"first key wins", "[Desktop Entry]\nName=First\nName=Second\n", "First"},
        {"comments, CRLF", "# c\r\n[Desktop Entry]\r\n# Name=Comment\r\nName=Crlf\r\n", "Crlf"},
        {"after an action group", "[Desktop Action new]\nName=New\n[Desktop Entry]\nName=Main\n", "Main"},
        {"ends at the next group", "[Desktop Entry]\nType=Application\n[Desktop Action new]\nName=New\n", ""},
        {"no main group", "[Desktop Action new]\nName=New\n", nullptr},
        {"no group at all", "Name=Loose\n", nullptr},
        {"empty file", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto e = DesktopEntry::parse(c.text);
        ASSERT_EQ(e.has_value(), c.want != nullptr);
        if (e) {
            EXPECT_EQ(e->string("Name"), QString::fromUtf8(c.want));
        }
    }
}

TEST(DesktopEntry, LocalisedNamesByTheLocaleMatchingOrder) {
    // The French name starts with an escaped space because plain blanks after the = are trimmed;
    // it also shows that translations are unescaped like other strings.
    const DesktopEntry e = entry("Name=Default\nName[sr]=sr\nName[sr_RS]=sr_RS\nName[sr@latin]=sr@latin\n"
                                 "Name[sr_RS@latin]=sr_RS@latin\nName[pt_BR]=pt_BR\nName[de]=\n"
                                 "Name[fr]=\\sÉditeur\n");
    // For sr_ME@latin no key names that country, so the modifier decides and sr@latin wins over
    // sr. For sr@ijekavian no key has that modifier, so plain sr is used.
    const struct {
        const char* locale;
        const char* want;
    } cases[] = {
        {"sr_RS.UTF-8@latin", "sr_RS@latin"}, // the encoding never takes part
        {"sr_RS.UTF-8", "sr_RS"},
        {"sr_ME@latin", "sr@latin"},
        {"sr_ME.UTF-8", "sr"},
        {"sr@latin", "sr@latin"},
        {"sr@ijekavian", "sr"},
        {"pt_BR", "pt_BR"},
        {"pt", "Default"},          // a country's translation is not the language's
        {"de_DE.UTF-8", "Default"}, // an empty translation is none
        {"fr_FR", " Éditeur"},
        {"C", "Default"},
        {"C.UTF-8", "Default"},
        {"POSIX", "Default"},
        {"", "Default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(e.localeString("Name", QString::fromUtf8(c.locale)), QString::fromUtf8(c.want));
    }

    const QByteArray saved = qgetenv("LC_ALL");
    // name() takes its locale from the environment. LC_ALL outranks the other locale variables, so
    // the settings of the machine running the test do not matter. The check below is an EXPECT, so
    // the old value is put back even when it fails.
    qputenv("LC_ALL", "sr_RS.UTF-8@latin");
    EXPECT_EQ(e.name(), "sr_RS@latin");
    qputenv("LC_ALL", saved);
}

TEST(DesktopEntry, ExecSplitByTheQuotingRulesAndEnvUnwrapped) {
    // Exec is unescaped twice, first as a string value and then by the quoting rules. In the sh
    // row, two backslashes and a quote in the file become one backslash and a quote, then just a
    // quote; four backslashes end up as one. Field codes such as %F vanish, %% becomes %, and a
    // quoted empty string stays as an argument.
    const struct {
        const char* exec; // as written in the file
        QStringList args;
        const char* program;
    } cases[] = {
        {R"("/opt/Example Editor/bin/editor" %F)",
         {"/opt/Example Editor/bin/editor"},
         "/opt/Example Editor/bin/editor"},
        {R"("/opt/My\sApp/run" --new-window)", {"/opt/My App/run", "--new-window"}, "/opt/My App/run"},
        {R"(sh -c "echo \\"hi\\" \\$HOME \\`x\\` \\\\")", {"sh", "-c", R"(echo "hi" $HOME `x` \)"}, "sh"},
        {R"(app --title=100%% %u "" last)", {"app", "--title=100%", "", "last"}, "app"},
        {"app\t --a   --b", {"app", "--a", "--b"}, "app"},
        {"env -u GTK_MODULES /usr/bin/app %U", {"env", "-u", "GTK_MODULES", "/usr/bin/app"}, "/usr/bin/app"},
        {"env QT_SCALE_FACTOR=1 LANG=C viewer --x",
         {"env", "QT_SCALE_FACTOR=1", "LANG=C", "viewer", "--x"},
         "viewer"},
        {"/usr/bin/env -i --unset=A -uB -C /tmp --chdir /srv prog",
         {"/usr/bin/env", "-i", "--unset=A", "-uB", "-C", "/tmp", "--chdir", "/srv", "prog"},
         "prog"},
        {"env -- -prog", {"env", "--", "-prog"}, "-prog"},
        {"env -u", {"env", "-u"}, ""},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exec);
        const DesktopEntry e = entry(QByteArray("Exec=") + c.exec + "\n");
        EXPECT_EQ(e.execArguments(), c.args);
        // A leading env is looked through, past its options and NAME=value words. -u, -C and
        // --chdir also use up the next word, while -uB and --unset=A carry their value with them.
        // After -- the next word is the program even if it starts with a dash. When nothing is
        // left, as in "env -u", the program is empty.
        EXPECT_EQ(e.execProgram(), QString::fromUtf8(c.program));
    }

    // What the autostart entry writes reads back as the one program it names.
    const QString awkward = QStringLiteral(R"(/opt/Kestrova 100%/a"b$c\d`e)");
    // The path holds a space, a percent sign, a quote, a dollar sign, a backslash and a backtick,
    // which all mean something in Exec. It comes back whole only if the writer's escaping mirrors
    // both rounds of unescaping.
    EXPECT_EQ(entry(("Exec=" + XdgLoginItems::execArgument(awkward)).toUtf8()).execArguments(),
              QStringList{awkward});
}

TEST(DesktopEntry, HiddenNoDisplayAndTryExec) {
    const QString plainFile = kestrova::test::tempRoot() + "/tryexec/not-executable";
    ASSERT_TRUE(kestrova::test::writeFile(plainFile, "data"));
    const QString program = kestrova::test::tempRoot() + "/tryexec/program";
    ASSERT_TRUE(kestrova::test::writeFile(program, "#!/bin/sh\n"));
    // The execute permission set here is what the TryExec rows depend on: this program counts as
    // installed, while the plain data file counts as missing although it exists.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

    // The three flags are independent of each other. An empty TryExec sets no condition, so it
    // does not count as a missing program.
    const struct {
        QByteArray body;
        bool hidden, noDisplay, tryExecMissing;
    } cases[] = {
        {"Hidden=true\n", true, false, false},
        {"Hidden=false\nNoDisplay=true\n", false, true, false},
        {"Hidden=True\nNoDisplay=1\n", false, false, false}, // booleans are "true" or "false"
        {"TryExec=/nonexistent/program\n", false, false, true},
        {"TryExec=" + plainFile.toUtf8() + "\n", false, false, true},
        {"TryExec=" + program.toUtf8() + "\n", false, false, false},
        {"TryExec=sh\n", false, false, false}, // looked up in PATH
        {"TryExec=kestrova-no-such-program\n", false, false, true},
        {"TryExec=\n", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.constData());
        const DesktopEntry e = entry(c.body);
        EXPECT_EQ(e.hidden(), c.hidden);
        EXPECT_EQ(e.noDisplay(), c.noDisplay);
        EXPECT_EQ(e.tryExecMissing(), c.tryExecMissing);
    }
    // A file that cannot be read gives no entry at all, not an empty one.
    EXPECT_FALSE(DesktopEntry::read(kestrova::test::tempRoot() + "/tryexec/missing.desktop"));
}
