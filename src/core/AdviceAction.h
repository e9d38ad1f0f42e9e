#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <variant>

namespace kestrova::core {

// What an advice button does; the advisor carries it out when the button is pressed.
struct AdviceAction {
    // Selects a dashboard section by its name.
    struct OpenSection {
        QString section;
        friend bool operator==(const OpenSection&, const OpenSection&) = default;
    };
    // Shows the item selected in a file manager window.
    struct Reveal {
        QUrl url;
        friend bool operator==(const Reveal&, const Reveal&) = default;
    };
    // After the user confirms, moves the items to the Trash under the advisor's own safety test.
    struct Trash {
        QList<QUrl> urls;
        friend bool operator==(const Trash&, const Trash&) = default;
    };
    // Quits an application by name and process identifiers. Beside each pid, the start time its sweep
    // read, so a process that took the id over later is never signalled.
    struct Quit {
        QString name;
        QList<qint64> pids;
        QList<quint64> startTimes;
        friend bool operator==(const Quit&, const Quit&) = default;
    };
    // Hands an application to the uninstaller by its bundle path.
    struct Uninstall {
        QString bundlePath;
        friend bool operator==(const Uninstall&, const Uninstall&) = default;
    };

    std::variant<OpenSection, Reveal, Trash, Quit, Uninstall> value;

    static AdviceAction openSection(QString section) { return {OpenSection{std::move(section)}}; }
    static AdviceAction reveal(QUrl url) { return {Reveal{std::move(url)}}; }
    static AdviceAction trash(QList<QUrl> urls) { return {Trash{std::move(urls)}}; }
    static AdviceAction quit(QString name, QList<qint64> pids, QList<quint64> startTimes = {}) {
        return {Quit{std::move(name), std::move(pids), std::move(startTimes)}};
    }
    static AdviceAction uninstall(QString bundlePath) { return {Uninstall{std::move(bundlePath)}}; }

    friend bool operator==(const AdviceAction&, const AdviceAction&) = default;
};

} // namespace kestrova::core
