// kestrova-shot: renders a page offscreen into a PNG and prints the PNG's path.
//   kestrova-shot --gallery --out FILE.png
//   kestrova-shot --section NAME --out FILE.png [--size WxH] [--scheme light|dark] [--settings key=value ...]
#include "LayoutWalk.h"
#include "ShotPages.h"

#include "app/QmlPlugins.h" // generated: every QML module of src/
#include "core/UserDefaults.h"
#include "ui/DesktopSettings.h"
#include "ui/Theme.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// "true"/"false" are booleans, whole numbers integers, other numbers doubles, anything else text.
QVariant parseSettingValue(const QString& text) {
    // The order of the tests decides the type: "1" becomes an integer and not a boolean, while
    // "2.5" and "1e3" fail as whole numbers and become doubles. A whole number too large for 64
    // bits also ends up a double. The match is case-sensitive, so "True" stays text, and so does
    // an empty value.
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok) return n;
    const double d = text.toDouble(&ok);
    if (ok) return d;
    return text;
}

// "WxH" with both above zero, or an invalid size.
QSize parseSize(const QString& text) {
    const auto match = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(text);
    // toInt() gives 0 for digits that overflow an int, so "99999999999x800" is turned down by the
    // same test as "0x800".
    if (!match.hasMatch() || match.captured(1).toInt() <= 0 || match.captured(2).toInt() <= 0) return {};
    return {match.captured(1).toInt(), match.captured(2).toInt()};
}

// Returns the exit status so that a caller can report and leave in one statement. Messages go to
// stderr, which keeps stdout for the PNG's path or the page list.
int fail(const QString& message) {
    std::fprintf(stderr, "kestrova-shot: %s\n", qPrintable(message));
    return 1;
}

} // namespace

// Exit status: 0 for success, 1 for bad arguments or a picture that could not be rendered or
// saved, 2 for QML warnings, 3 for walk findings that count. Since home is declared before app,
// the folder is removed only after the application object is gone.
int main(int argc, char** argv) {
    // Everything the program would write goes to a temporary home, never the user's.
    QTemporaryDir home;
    if (!home.isValid()) return fail(QStringLiteral("cannot create a temporary home"));
    // The three folders must stay siblings: seedStorageHome() takes the parent of the data folder
    // and expects the cache beside it.
    for (const char* sub : {"config", "data", "cache"}) QDir(home.path()).mkpath(QString::fromLatin1(sub));
    ::setenv("XDG_CONFIG_HOME", qPrintable(home.path() + QStringLiteral("/config")), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(home.path() + QStringLiteral("/data")), 1);
    ::setenv("XDG_CACHE_HOME", qPrintable(home.path() + QStringLiteral("/cache")), 1);
    // Has to be set before QGuiApplication is constructed, which is when Qt picks its platform
    // plugin. A value already in the environment wins.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QGuiApplication app(argc, argv);
    // Qt builds its default settings and data locations from these two names, so they are set
    // before anything below opens settings.
    QGuiApplication::setOrganizationName(QStringLiteral("vond"));
    QGuiApplication::setApplicationName(QStringLiteral("Kestrova"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a page of Kestrova offscreen into a PNG."));
    parser.addHelpOption();
    const QCommandLineOption galleryOption(QStringLiteral("gallery"), QStringLiteral("Render the interface kit gallery."));
    const QCommandLineOption sectionOption(QStringLiteral("section"), QStringLiteral("Render the page NAME."),
                                           QStringLiteral("NAME"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Write the PNG to FILE."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Window size, WxH."),
                                        QStringLiteral("WxH"));
    const QCommandLineOption settingsOption(QStringLiteral("settings"),
                                            QStringLiteral("Store a setting first (repeatable)."),
                                            QStringLiteral("key=value"));
    const QCommandLineOption schemeOption(
        QStringLiteral("scheme"), QStringLiteral("The desktop's colour scheme the program sees: light or dark."),
        QStringLiteral("light|dark"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the pages."));
    const QCommandLineOption walkOption(
        QStringLiteral("walk"),
        QStringLiteral("Before the picture, resize the window to each size and check every visible item there; "
                       "print each finding and exit 3 on any."),
        QStringLiteral("WxH,WxH,..."));
    const QCommandLineOption lenientOption(
        QStringLiteral("walk-lenient"),
        QStringLiteral("Print the walk's findings of these rules (cut, off-screen, cramped, overlap, contrast, disabled, "
                       "click) without failing on them."),
        QStringLiteral("RULE,RULE,..."));
    parser.addOptions({galleryOption, sectionOption, outOption, sizeOption, schemeOption, settingsOption, listOption,
                       walkOption, lenientOption});
    // Ends the process itself for --help and for unknown options, so the code below sees only
    // options that parsed.
    parser.process(app);

    // Handled before the other checks, so --list needs neither a page nor --out.
    if (parser.isSet(listOption)) {
        for (const auto& page : kestrova::shot::shotPages())
            std::printf("%s\t%s\n", qPrintable(page.name), qPrintable(page.description));
        return 0;
    }

    QString pageName;
    // --gallery is shorthand for the page of that name; "--section gallery" selects the same one.
    // Giving both options is refused even when they agree.
    if (parser.isSet(galleryOption)) pageName = QStringLiteral("gallery");
    if (parser.isSet(sectionOption)) {
        if (!pageName.isEmpty()) return fail(QStringLiteral("give either --gallery or --section"));
        pageName = parser.value(sectionOption);
    }
    if (pageName.isEmpty()) return fail(QStringLiteral("give --gallery or --section NAME (--list shows the pages)"));
    const auto* page = kestrova::shot::findPage(pageName);
    if (!page) return fail(QStringLiteral("no page named \"%1\" (--list shows the pages)").arg(pageName));
    if (!parser.isSet(outOption)) return fail(QStringLiteral("give --out FILE.png"));

    kestrova::shot::ShotOptions options;
    // Without --size the size stays invalid, which stands for the page's own size.
    if (parser.isSet(sizeOption)) {
        options.size = parseSize(parser.value(sizeOption));
        if (!options.size.isValid()) return fail(QStringLiteral("--size takes WxH, for example 1280x800"));
    }
    QList<QSize> walkSizes;
    if (parser.isSet(walkOption))
        for (const QString& size : parser.value(walkOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // Empty parts were dropped by the split: "800x600,,1280x800" gives two sizes, and ","
            // gives none, which means no walk. One malformed size rejects the whole list.
            const QSize parsed = parseSize(size);
            if (!parsed.isValid()) return fail(QStringLiteral("--walk takes sizes WxH,WxH"));
            walkSizes.append(parsed);
        }
    if (parser.isSet(schemeOption)) {
        const QString scheme = parser.value(schemeOption);
        if (scheme != QLatin1String("light") && scheme != QLatin1String("dark"))
            return fail(QStringLiteral("--scheme takes light or dark"));
        // As the desktop's settings portal would say it, so the program's own theme follows it.
        kestrova::ui::DesktopSettings::instance().pinColorScheme(scheme == QLatin1String("dark") ? 1 : 2);
    }
    // Read after the pin above, so that --scheme decides it; without the option it is whatever the
    // theme reports.
    options.dark = kestrova::ui::Theme::instance().dark();
    for (const QString& setting : parser.values(settingsOption)) {
        const auto eq = setting.indexOf(QLatin1Char('='));
        // Catches a missing "=" (-1) as well as an empty key (0). Only the first "=" splits, so
        // "a=b=c" stores "b=c" under "a", and "a=" stores empty text.
        if (eq <= 0) return fail(QStringLiteral("--settings takes key=value, not \"%1\"").arg(setting));
        // Stored before the page is rendered. The popover pages write "uiDensity" themselves for
        // each picture, so a value given here for that key does not last there.
        kestrova::core::UserDefaults::standard().setValue(setting.left(eq), parseSettingValue(setting.mid(eq + 1)));
    }

    QStringList findings;
    if (!walkSizes.isEmpty()) {
        const kestrova::shot::WalkPlan plan{pageName, options.dark ? QStringLiteral("dark") : QStringLiteral("light"), walkSizes};
        options.inspect = [&findings, &plan](QQuickWindow* window) { findings += kestrova::shot::walkWindow(window, plan); };
    }
    // Rendering also fills options.qmlWarnings, and findings when a walk was asked for, so both
    // are read only after this call.
    const QImage image = page->render(options);
    // Without --walk-lenient the value is empty and so is the list, which makes every finding
    // count.
    const QStringList lenient = parser.value(lenientOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    qsizetype failing = 0;
    for (const QString& finding : findings) {
        // "page at WxH, scheme: rule: item (detail)"
        const bool counts = !lenient.contains(finding.section(QStringLiteral(": "), 1, 1));
        // The rule is the second field between ": " marks: "gallery at 800x600, dark: cut: title
        // (detail)" yields "cut". Lenient findings are still printed, with a prefix, but do not
        // raise the total.
        failing += counts ? 1 : 0;
        std::fprintf(stderr, "%s%s\n", counts ? "" : "not enforced: ", qPrintable(finding));
    }
    // Printed before the null check, so a page that failed to load still shows its QML messages.
    for (const QString& warning : options.qmlWarnings) std::fprintf(stderr, "%s\n", qPrintable(warning));
    if (image.isNull()) return fail(QStringLiteral("the page did not render"));
    // A relative FILE is resolved against the working directory, and the path printed at the end
    // is absolute.
    const QString out = QFileInfo(parser.value(outOption)).absoluteFilePath();
    // The format is fixed to PNG whatever the file's extension says.
    if (!image.save(out, "PNG")) return fail(QStringLiteral("cannot write %1").arg(out));
    // Printed once the file is saved, even if the status below is 2 or 3, so a caller has to check
    // the exit status too.
    std::printf("%s\n", qPrintable(out));
    // A page that draws with warnings is a broken page, even when a PNG came out.
    if (!options.qmlWarnings.isEmpty()) return 2;
    // Reached only without QML warnings: a run with both warnings and counted findings has already
    // returned 2.
    return failing == 0 ? 0 : 3;
}
