#include "platform/SecretStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <qt6keychain/keychain.h>

namespace kestrova::platform {
namespace {

// What a finished job left behind, handed from the keyring thread to the waiting caller.
struct JobOutcome {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    QByteArray data;
};

// The one thread every keyring job runs on, with its own event loop (and GLib context, where libsecret's
// answers arrive). Callers block on the outcome instead of spinning their own event loop, so nothing else
// queued for the caller's thread runs inside a keyring call. It is shared by every store for the whole
// process: QtKeychain runs its jobs one at a time through an executor that lives on the thread of the
// first job, and would never hear of later jobs' ends on another thread.
struct KeyringThread {
    QThread* thread;
    QObject* anchor; // lives on `thread`: jobs are created from calls queued to it
};

const KeyringThread& keyringThread() {
    static const KeyringThread keyring = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("Kestrova.keyring"));
        auto* anchor = new QObject;
        anchor->moveToThread(thread);
        thread->start();
        // Ends the thread with the application; a job still waiting on the keyring is left behind, since
        // the process is going.
        qAddPostRoutine([] {
            QThread* running = keyringThread().thread;
            running->quit();
            running->wait(QDeadlineTimer(1000));
        });
        return KeyringThread{thread, anchor};
    }();
    return keyring;
}

// QtKeychain over the Secret Service (gnome-keyring, KWallet's bridge). Its plaintext fallback stays off:
// without a secret service a call fails instead of writing the secret into a settings file.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(std::chrono::milliseconds wait) : wait_(wait) {}

    SecretStatus save(const QString& service, const QString& account, const QByteArray& value) override {
        return run([service, account, value]() -> QKeychain::Job* {
            auto* job = new QKeychain::WritePasswordJob(service);
            job->setBinaryData(value);
            return prepare(job, account);
        });
    }

    SecretStatus read(const QString& service, const QString& account, QByteArray* value) override {
        QByteArray data;
        const SecretStatus status = run(
            [service, account] { return prepare(new QKeychain::ReadPasswordJob(service), account); }, &data);
        if (status.ok() && value) *value = data;
        return status;
    }

    SecretStatus remove(const QString& service, const QString& account) override {
        return run(
            [service, account] { return prepare(new QKeychain::DeletePasswordJob(service), account); });
    }

private:
    static QKeychain::Job* prepare(QKeychain::Job* job, const QString& account) {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        job->setKey(account);
        return job;
    }

    // Creates and starts the job on the keyring thread and waits at most `wait_` for its end: a keyring
    // that does not answer (a locked one showing its prompt, a hung daemon) must not hold the caller for
    // ever. A job given up on still runs to its end on that thread and then deletes itself.
    template <typename MakeJob> SecretStatus run(MakeJob makeJob, QByteArray* data = nullptr) const {
        auto outcome = std::make_shared<JobOutcome>();
        const KeyringThread& keyring = keyringThread();
        if (keyring.thread->isFinished())
            return {static_cast<int>(QKeychain::OtherError),
                    QStringLiteral("The keyring is no longer reachable.")};
        const bool posted = QMetaObject::invokeMethod(keyring.anchor, [makeJob, outcome] {
            QKeychain::Job* job = makeJob();
            QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* ended) {
                std::lock_guard guard(outcome->lock);
                outcome->finished = true;
                outcome->error = ended->error();
                outcome->message = ended->errorString();
                if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(ended))
                    outcome->data = read->binaryData();
                outcome->done.notify_all();
            });
            job->start();
        });
        if (!posted)
            return {static_cast<int>(QKeychain::OtherError),
                    QStringLiteral("The keyring is no longer reachable.")};

        std::unique_lock guard(outcome->lock);
        if (!outcome->done.wait_for(guard, wait_, [&] { return outcome->finished; }))
            return {static_cast<int>(QKeychain::OtherError),
                    QStringLiteral("The keyring did not answer before the call was given up.")};
        if (outcome->error == QKeychain::NoError) {
            if (data) *data = outcome->data;
            return {};
        }
        if (outcome->error == QKeychain::EntryNotFound) return {notFound, outcome->message};
        QString message = outcome->message;
        const auto error = outcome->error;
        guard.unlock();
        // libsecret's own words ("Could not connect: …") do not say what is missing.
        if (!secretServiceRunning())
            message =
                QStringLiteral("No keyring is running (the Secret Service is not available): ") + message;
        return {static_cast<int>(error), message};
    }

    static bool secretServiceRunning() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected() && bus.interface() &&
               bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
    }

    std::chrono::milliseconds wait_;
};

} // namespace

std::shared_ptr<SecretStore> SecretStore::makeDefault(std::chrono::milliseconds wait) {
    return std::make_shared<KeychainSecretStore>(wait);
}

} // namespace kestrova::platform
