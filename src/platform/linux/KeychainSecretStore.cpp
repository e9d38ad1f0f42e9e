#include "platform/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace kestrova::platform {
namespace {

// QtKeychain over the Secret Service (gnome-keyring, KWallet's bridge). Its plaintext fallback stays off:
// without a secret service a call fails instead of writing the secret into a settings file.
class KeychainSecretStore final : public SecretStore {
public:
    SecretStatus save(const QString& service, const QString& account, const QByteArray& value) override {
        QKeychain::WritePasswordJob job(service);
        prepare(job, account);
        job.setBinaryData(value);
        return finish(job);
    }

    SecretStatus read(const QString& service, const QString& account, QByteArray* value) override {
        QKeychain::ReadPasswordJob job(service);
        prepare(job, account);
        SecretStatus status = finish(job);
        if (status.ok() && value) *value = job.binaryData();
        return status;
    }

    SecretStatus remove(const QString& service, const QString& account) override {
        QKeychain::DeletePasswordJob job(service);
        prepare(job, account);
        return finish(job);
    }

private:
    static void prepare(QKeychain::Job& job, const QString& account) {
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        job.setKey(account);
    }

    static SecretStatus finish(QKeychain::Job& job) {
        // Completion is the job's own signal: a quit while the keyring is slow ends the nested loop too,
        // and the job's error then still reads NoError although nothing was done.
        bool finished = false;
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
            finished = true;
            loop.quit();
        });
        job.start();
        if (!finished) loop.exec();
        if (!finished)
            return {static_cast<int>(QKeychain::OtherError),
                    QStringLiteral("The keyring did not answer before the call was given up.")};
        if (job.error() == QKeychain::NoError) return {};
        if (job.error() == QKeychain::EntryNotFound) return {notFound, job.errorString()};
        QString message = job.errorString();
        // libsecret's own words ("Could not connect: …") do not say what is missing.
        if (!secretServiceRunning())
            message =
                QStringLiteral("No keyring is running (the Secret Service is not available): ") + message;
        return {static_cast<int>(job.error()), message};
    }

    static bool secretServiceRunning() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected() && bus.interface() &&
               bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
    }
};

} // namespace

std::shared_ptr<SecretStore> SecretStore::makeDefault() {
    return std::make_shared<KeychainSecretStore>();
}

} // namespace kestrova::platform
