/*
 * Leaves a last line in the errors journal when the process dies, along two paths. A fatal signal
 * writes a prebuilt line to a descriptor opened in advance, while an uncaught exception is
 * formatted with its call stack and goes through the journal. Installing comes first, since it
 * opens the descriptor and sets both hooks. When a journal trim replaces the file, the descriptor
 * has to follow it.
 */
#include "core/CrashCapture.h"

#include "core/DiagnosticsJournal.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>

namespace kestrova::core {
namespace {

// Read inside the signal handler, hence a plain atomic number; negative means no journal is open
// and the hook writes nothing.
std::atomic<int> signalFd{-1};
std::atomic<std::terminate_handler> previousTerminate{nullptr};
std::atomic<bool> terminateInstalled{false};

constexpr int capturedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP};

// Built at compile time, because a signal handler must not allocate or format text.
#define KESTROVA_FATAL_LINE(name, what)                                                                      \
    "FATAL signal " name " (" what ") \u2014 see the system crash report\n"
constexpr char segvLine[] = KESTROVA_FATAL_LINE("SIGSEGV", "bad memory access");
constexpr char busLine[] = KESTROVA_FATAL_LINE("SIGBUS", "bad memory alignment");
constexpr char illLine[] = KESTROVA_FATAL_LINE("SIGILL", "illegal instruction / C++ runtime trap");
constexpr char abrtLine[] = KESTROVA_FATAL_LINE("SIGABRT", "abort");
constexpr char fpeLine[] = KESTROVA_FATAL_LINE("SIGFPE", "arithmetic error");
constexpr char trapLine[] = KESTROVA_FATAL_LINE("SIGTRAP", "C++ runtime trap");
#undef KESTROVA_FATAL_LINE

void onFatalSignal(int signal) {
    writeFatalSignalLine(signal);
}

QString demangled(const char* name) {
    int status = 0;
    // The demangler returns a malloc'd buffer, so it is released with free; on failure the mangled
    // name is used.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : name);
}

QStringList callStack() {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    // One malloc'd block holds the array and its strings, so a single free releases both; null
    // gives an empty list.
    std::unique_ptr<char*, decltype(&std::free)> names(::backtrace_symbols(frames, count), &std::free);
    QStringList symbols;
    for (int i = 0; names && i < count; ++i)
        symbols << QString::fromUtf8(names.get()[i]);
    return symbols;
}

} // namespace

const char* fatalSignalLine(int signal) {
    switch (signal) {
    case SIGSEGV:
        return segvLine;
    case SIGBUS:
        return busLine;
    case SIGILL:
        return illLine;
    case SIGABRT:
        return abrtLine;
    case SIGFPE:
        return fpeLine;
    case SIGTRAP:
        return trapLine;
    default:
        return "";
    }
}

void writeFatalSignalLine(int signal) {
    // Only a raw write and the signal calls: this runs inside the signal handler.
    const char* line = fatalSignalLine(signal);
    const int fd = signalFd.load(std::memory_order_relaxed);
    if (fd >= 0 && line[0] != '\0') {
        const ssize_t ignored = ::write(fd, line, std::strlen(line));
        (void)ignored;
    }
    // With the hook still in place the raised signal would enter it again. Inside the handler the
    // signal is blocked, so the default action strikes once the handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

QString uncaughtExceptionMessage(const QString& typeName, const QString& reason, const QStringList& symbols) {
    return typeName + QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("no reason") : reason) +
           QStringLiteral(" \u2014 ") + symbols.mid(0, 12).join(QStringLiteral(" | "));
}

void logUncaughtException() {
    QString typeName = QStringLiteral("unknown exception");
    QString reason;
    // Also names values that are no std::exception: after throw 42 the type is "int" and the
    // reason stays empty.
    if (const std::type_info* type = abi::__cxa_current_exception_type()) typeName = demangled(type->name());
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is the way to reach the text of an exception held only by pointer.
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
        } catch (...) {
        }
    }
    writeJournal(static_cast<int>(JournalLevel::fatal), QStringLiteral("exception"),
                 uncaughtExceptionMessage(typeName, reason, callStack()));
    if (const std::terminate_handler previous = previousTerminate.load()) previous();
    // Covers a missing previous handler and one that returns. Abort raises SIGABRT, so the signal
    // hook adds its own line.
    std::abort();
}

void installCrashCapture() {
    installCrashCapture(DiagnosticsJournal::shared().errorsLogPath());
}

void followReplacedJournal(const QString& path, dev_t device, ino_t inode) {
    const int fd = signalFd.load();
    struct stat info {};
    // Compared by file identity, so trimming a different journal leaves the hook's descriptor
    // alone.
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_dev != device || info.st_ino != inode) return;
    platform::RegularFileRead refused;
    const int next = platform::openRegularForAppend(path, refused);
    if (next < 0) return;
    // Swapped before the old one is closed, so a signal arriving in between finds an open
    // descriptor.
    const int old = signalFd.exchange(next);
    if (old >= 0) ::close(old);
}

void installCrashCapture(const QString& errorsLogPath) {
    // Never a FIFO's writer: that open would wait for a reader that never comes.
    platform::RegularFileRead refused;
    // A failed open stores a negative number, and the hooks are installed all the same.
    const int fd = platform::openRegularForAppend(errorsLogPath, refused);
    const int old = signalFd.exchange(fd);
    if (old >= 0) ::close(old);

    // Only once: a second call would get our own handler back as the previous one, and
    // logUncaughtException would then call itself without end.
    if (!terminateInstalled.exchange(true))
        previousTerminate.store(std::set_terminate([] { logUncaughtException(); }));

    for (const int signal : capturedSignals) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace kestrova::core
