/*
 * Builds the error values for failed commands and words their messages. Each factory fills just
 * the fields its kind uses and leaves the rest empty or zero, and the constructor then renders the
 * message once. One number field serves as exit status, argument count or byte limit, so it has
 * meaning only together with the kind.
 */
#include "core/ShellError.h"

#include <QFileInfo>
#include <cmath>

namespace kestrova::core {

// description() reads the other fields, so what_ has to stay declared last in the class. Storing
// the UTF-8 bytes gives what() a pointer that lasts as long as the object.
ShellError::ShellError(Kind kind, std::int64_t number, QString text, QString path, double seconds)
    : kind_(kind), number_(number), text_(std::move(text)), path_(std::move(path)), seconds_(seconds),
      what_(description().toUtf8()) {}

ShellError ShellError::exitCode(std::int64_t status, QString output) {
    return ShellError(Kind::exitCode, status, std::move(output), {}, 0);
}
ShellError ShellError::notExecutable(QString path) {
    return ShellError(Kind::notExecutable, 0, {}, std::move(path), 0);
}
ShellError ShellError::tooManyArguments(std::int64_t count) {
    return ShellError(Kind::tooManyArguments, count, {}, {}, 0);
}
ShellError ShellError::timedOut(QString command, double seconds) {
    return ShellError(Kind::timedOut, 0, {}, std::move(command), seconds);
}
ShellError ShellError::outputTooLarge(QString command, std::int64_t limitBytes) {
    return ShellError(Kind::outputTooLarge, limitBytes, {}, std::move(command), 0);
}
ShellError ShellError::launchFailed(QString command, QString systemMessage) {
    return ShellError(Kind::launchFailed, 0, std::move(systemMessage), std::move(command), 0);
}

QString ShellError::description() const {
    // The last path component, so /usr/bin/du shows as du.
    const QString tool = QFileInfo(path_).fileName();
    switch (kind_) {
    case Kind::exitCode:
        return QStringLiteral("Command exited with code %1. ").arg(number_) + text_;
    case Kind::notExecutable:
        return QStringLiteral("Not an executable: ") + path_;
    case Kind::tooManyArguments:
        return QStringLiteral("Too many arguments (%1); batch the call.").arg(number_);
    case Kind::timedOut:
        // Part seconds are cut off, not rounded: 2.9 shows as 2s.
        return tool + QStringLiteral(" timed out after %1s.").arg(static_cast<qint64>(std::trunc(seconds_)));
    case Kind::outputTooLarge:
        // Whole MiB by integer division: 67108864 bytes show as 64.
        return tool + QStringLiteral(" wrote more than %1 MiB of output and was stopped.")
                          .arg(number_ / (1024 * 1024));
    case Kind::launchFailed:
        return QStringLiteral("Could not start ") + path_ + QStringLiteral(": ") + text_;
    }
    return {};
}

// what_ is left out because it follows from the fields compared here.
bool ShellError::operator==(const ShellError& other) const {
    return kind_ == other.kind_ && number_ == other.number_ && text_ == other.text_ && path_ == other.path_ &&
           seconds_ == other.seconds_;
}

} // namespace kestrova::core
