#pragma once

#include <QString>
#include <cstdint>
#include <exception>

namespace kestrova::core {

// Why a command run through Shell failed. `description()` is the text a caller shows or logs.
class ShellError : public std::exception {
public:
    enum class Kind {
        exitCode,         // status, output
        notExecutable,    // path
        tooManyArguments, // count
        timedOut,         // path, seconds
        outputTooLarge,   // path, limit in bytes
        launchFailed,     // path, system message
    };

    static ShellError exitCode(std::int64_t status, QString output);
    static ShellError notExecutable(QString path);
    static ShellError tooManyArguments(std::int64_t count);
    static ShellError timedOut(QString command, double seconds);
    static ShellError outputTooLarge(QString command, std::int64_t limitBytes);
    static ShellError launchFailed(QString command, QString systemMessage);

    Kind kind() const { return kind_; }
    std::int64_t status() const { return number_; } // exitCode
    std::int64_t count() const { return number_; }  // tooManyArguments; the limit for outputTooLarge
    QString output() const { return text_; }        // exitCode
    QString path() const { return path_; }          // notExecutable, timedOut, outputTooLarge, launchFailed
    double seconds() const { return seconds_; }     // timedOut

    QString description() const;
    const char* what() const noexcept override { return what_.constData(); }

    bool operator==(const ShellError& other) const;

private:
    ShellError(Kind kind, std::int64_t number, QString text, QString path, double seconds);

    Kind kind_;
    std::int64_t number_ = 0;
    QString text_;
    QString path_;
    double seconds_ = 0;
    QByteArray what_;
};

} // namespace kestrova::core
