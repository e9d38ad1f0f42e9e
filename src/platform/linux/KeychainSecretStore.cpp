#include "platform/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace kestrova::platform {
namespace {

// QtKeychain over the Secret Service (gnome-keyring, KWallet's bridge). Its plaintext fallback stays off:
// without a secret service a call fails instead of writing the secret into a settings file.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(std::chrono::milliseconds wait) : wait_(wait) {}

    SecretStatus save(const QString& service, const QString& account, const QByteArray& value) override {
        auto* job = new QKeychain::WritePasswordJob(service);
        prepare(*job, account);
        job->setBinaryData(value);
        return finish(job, [](QKeychain::Job&) {});
    }

    SecretStatus read(const QString& service, const QString& account, QByteArray* value) override {
        auto* job = new QKeychain::ReadPasswordJob(service);
        prepare(*job, account);
        return finish(job, [job, value](QKeychain::Job&) {
            if (value) *value = job->binaryData();
        });
    }

    SecretStatus remove(const QString& service, const QString& account) override {
        auto* job = new QKeychain::DeletePasswordJob(service);
        prepare(*job, account);
        return finish(job, [](QKeychain::Job&) {});
    }

private:
    static void prepare(QKeychain::Job& job, const QString& account) {
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(account);
    }

    // Waits for the job at most `wait_`: a keyring that does not answer (a locked one showing its prompt,
    // a hung daemon) must not hold the caller for ever. A job given up on still runs to its end and then
    // deletes itself; it cannot be deleted earlier, as the keyring's answer is delivered to it.
    template <typename OnSuccess>
    SecretStatus finish(QKeychain::Job* job, OnSuccess onSuccess) const {
        // Completion is the job's own signal: a quit while the keyring is slow ends the nested loop too,
        // and the job's error then still reads NoError although nothing was done.
        bool finished = false;
        {
            QEventLoop loop;
            QTimer deadline;
            deadline.setSingleShot(true);
            QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
                finished = true;
                loop.quit();
            });
            QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
            job->start();
            if (!finished) {
                deadline.start(wait_);
                loop.exec();
            }
        }
        if (!finished) {
            QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
            return {static_cast<int>(QKeychain::OtherError),
                    QStringLiteral("The keyring did not answer before the call was given up.")};
        }
        const std::unique_ptr<QKeychain::Job> owned(job);
        if (job->error() == QKeychain::NoError) {
            onSuccess(*job);
            return {};
        }
        if (job->error() == QKeychain::EntryNotFound) return {notFound, job->errorString()};
        QString message = job->errorString();
        // libsecret's own words ("Could not connect: …") do not say what is missing.
        if (!secretServiceRunning())
            message =
                QStringLiteral("No keyring is running (the Secret Service is not available): ") + message;
        return {static_cast<int>(job->error()), message};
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
