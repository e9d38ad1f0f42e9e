/*
 * Stores, reads and removes secrets through the platform's SecretStore port, and supplies the two
 * thread hops behind later(). The three calls block their caller until the store answers; post()
 * queues a job on one long-lived thread, and deliver() queues the result on the application's
 * thread.
 */
#include "core/Keychain.h"

#include "platform/Port.h"
#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringDecoder>
#include <QThread>

namespace kestrova::core {

// what_ is built from errorDescription(), which reads the other two members, so it must stay
// declared after them.
Keychain::Failure::Failure(int status, QString systemMessage)
    : status_(status), message_(std::move(systemMessage)), what_(errorDescription().toUtf8()) {}

QString Keychain::Failure::errorDescription() const {
    if (!message_.isEmpty()) return message_;
    return QStringLiteral("Keyring error %1").arg(status_);
}

void Keychain::save(const QString& value, const QString& account) {
    const platform::SecretStatus status =
        platform::port<platform::SecretStore>().save(service, account, value.toUtf8());
    if (!status.ok()) throw Failure(status.status, status.message);
}

std::optional<QString> Keychain::read(const QString& account) {
    QByteArray bytes;
    if (!platform::port<platform::SecretStore>().read(service, account, &bytes).ok()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() returns a lazy result; assigning it to a QString runs the conversion, so hasError()
    // means something only after this line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> Keychain::remove(const QString& account) {
    const platform::SecretStatus status = platform::port<platform::SecretStore>().remove(service, account);
    // An item that was never there counts as removed, so repeating a removal reports no error.
    if (status.ok() || status.status == platform::SecretStore::notFound) return std::nullopt;
    return Failure(status.status, status.message).errorDescription();
}

namespace {

// The one thread every job of later() runs on, so jobs keep their order (a save before the read that
// follows it). Never deleted: a job may still wait on the keyring when the process ends.
QObject* secretsThreadAnchor() {
    static QObject* const anchor = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("Kestrova.secrets"));
        auto* object = new QObject;
        // The object is moved before the thread starts; calls queued to it then run in that
        // thread's event loop.
        object->moveToThread(thread);
        thread->start();
        qAddPostRoutine([] {
            QThread* running = secretsThreadAnchor()->thread();
            running->quit();
            // quit() takes effect only once the running job returns, so the bounded wait keeps a
            // stuck keyring from holding up exit for more than a second.
            running->wait(QDeadlineTimer(1000));
        });
        return object;
    }();
    return anchor;
}

} // namespace

void Keychain::post(std::function<void()> job) {
    QMetaObject::invokeMethod(secretsThreadAnchor(), std::move(job), Qt::QueuedConnection);
}

void Keychain::deliver(std::function<void()> job) {
    // Without an application object there is no event loop to deliver to, and the result is
    // dropped.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(job), Qt::QueuedConnection);
}

} // namespace kestrova::core
