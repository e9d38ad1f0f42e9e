/*
 * Starts the program at login by writing a desktop entry into the user's autostart folder, and
 * stops that by deleting it. The file is the only record: status() reads it afresh on each call,
 * so changes made by the desktop's own settings are seen. Registering replaces the whole entry,
 * including one that had been switched off. Both changing methods return nothing on success and an
 * error text on failure.
 */
#include "platform/linux/XdgLoginItems.h"

#include "platform/AppPaths.h"
#include "platform/Port.h"
#include "platform/linux/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kestrova::platform {

XdgLoginItems::XdgLoginItems(QString configHome, QString executable, QString icon)
    : configHome_(std::move(configHome)), executable_(std::move(executable)), icon_(std::move(icon)) {}

QString XdgLoginItems::entryPath() const {
    return configHome_ + QStringLiteral("/autostart/com.vond.Kestrova.desktop");
}

LoginItems::Status XdgLoginItems::status() const {
    const auto entry = linux_::DesktopEntry::read(entryPath());
    if (!entry) return Status::notRegistered;
    // A session skips entries that are hidden or switched off; they are not "enabled".
    const QString autostart = entry->string(QStringLiteral("X-GNOME-Autostart-enabled"));
    // Only the exact text "false" switches the entry off; a missing key leaves it enabled.
    if (entry->hidden() || autostart == QLatin1String("false")) return Status::notRegistered;
    return Status::enabled;
}

QString XdgLoginItems::execArgument(const QString& path) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped;
    bool quote = false;
    for (const QChar c : path) {
        if (reserved.contains(c)) quote = true;
        // These four characters keep a meaning inside double quotes and need a backslash; each is
        // also in `reserved`, so the argument is sure to be quoted.
        if (c == QChar('"') || c == QChar('`') || c == QChar('$') || c == QChar('\\')) escaped += QChar('\\');
        escaped += c;
    }
    // A single % would start a field code such as %f, so "50%" is written "50%%".
    escaped.replace(QChar('%'), QStringLiteral("%%"));
    // The outer quotes are added after the loop, which would otherwise have escaped them too.
    if (quote) escaped = QChar('"') + escaped + QChar('"');
    // The Exec value is itself a string value, whose backslashes are escaped once more.
    escaped.replace(QChar('\\'), QStringLiteral("\\\\"));
    return escaped;
}

std::optional<QString> XdgLoginItems::registerMain() {
    if (!QDir().mkpath(configHome_ + QStringLiteral("/autostart")))
        return QStringLiteral("Could not create the folder %1/autostart.").arg(configHome_);
    // QSaveFile writes to a temporary file and renames it on commit, so a failure leaves any
    // earlier entry as it was.
    QSaveFile entry(entryPath());
    if (!entry.open(QIODevice::WriteOnly)) return entry.errorString();
    QByteArray text = QByteArrayLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Kestrova\n"
                                        "Exec=") +
                      execArgument(executable_).toUtf8() + '\n';
    if (!icon_.isEmpty()) text += QByteArrayLiteral("Icon=") + icon_.toUtf8() + '\n';
    text += QByteArrayLiteral("X-GNOME-Autostart-enabled=true\n");
    entry.write(text);
    // A failed write above also makes commit() fail, which is why its result isn't tested there.
    if (!entry.commit()) return entry.errorString();
    return std::nullopt;
}

std::optional<QString> XdgLoginItems::unregisterMain() {
    // An entry that is already gone is reported as an error as well.
    if (::unlink(QFile::encodeName(entryPath()).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

std::shared_ptr<LoginItems> LoginItems::makeDefault() {
    const AppPaths& paths = port<AppPaths>();
    // Installed, the entry starts the installed program and shows its icon; from a build folder, that build.
    QString executable = paths.launchProgram();
    if (executable.isEmpty()) executable = QCoreApplication::applicationFilePath();
    return std::make_shared<XdgLoginItems>(
        paths.configHome().value_or(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)),
        executable, paths.installedPrefix() ? QStringLiteral("com.vond.Kestrova") : QString());
}

} // namespace kestrova::platform
