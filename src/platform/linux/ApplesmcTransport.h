#pragma once

#include "platform/SmcTransport.h"

#include <QHash>
#include <QString>
#include <mutex>
#include <string>

namespace kestrova::platform::linux_ {

// The applesmc driver of Intel Macs (/sys/devices/platform/applesmc.768): the controller's keys are
// reached by writing an index to key_at_index and reading key_at_index_name, _type, _data_length and
// _data. The structure call is answered from these for the two commands the client sends (key
// information, read bytes). Return codes are negative errno values; selecting a key needs write access
// to key_at_index, which the driver gives to root only unless the system grants it.
class ApplesmcTransport : public SmcTransport {
public:
    explicit ApplesmcTransport(QString root = QStringLiteral("/"));

    Opened open() override;
    std::int32_t call(std::uint32_t selector, const Block& input, Block& output) override;
    void close() override {}
    QString errorText(std::int32_t code) const override;

protected:
    // Points the key_at_index_* files at key number `index`; false (errno set) when that fails.
    virtual bool selectIndex(int index);
    // The folder whose key_at_index_* files describe the selected key.
    std::string selected_;
    const std::string& device() const { return device_; }

private:
    std::int32_t keyIndex(const QString& key, int& index);

    std::string device_;
    std::mutex mutex_;
    QHash<QString, int> indexByKey_; // the controller's key list does not change while it runs
    bool indexed_ = false;
};

} // namespace kestrova::platform::linux_
