#pragma once

#include "core/FanReading.h"
#include "hardware/SMCError.h"
#include "platform/SmcTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrova::hardware {

struct SMCKeyInfo {
    std::uint32_t dataSize = 0;
    std::uint32_t dataType = 0; // four characters, the first in the most significant byte
    std::uint8_t attributes = 0;
};

struct SMCRawValue {
    QString key;
    std::uint32_t dataSize = 0;
    QString dataType;
    QByteArray bytes; // at most 32
};

// A read-only client of the system management controller, for one poll: the constructor opens the
// connection (throwing SMCError), the destructor closes it. Every read costs two driver calls (key
// information, then bytes); nothing is cached. Not shared between threads.
class AppleSMC {
public:
    explicit AppleSMC(platform::SmcTransport& transport);
    ~AppleSMC();
    AppleSMC(const AppleSMC&) = delete;
    AppleSMC& operator=(const AppleSMC&) = delete;

    static std::uint32_t keyCode(const QString& key);
    SMCKeyInfo keyInfo(const QString& key);
    SMCRawValue readBytes(const QString& key, std::optional<SMCKeyInfo> info = std::nullopt);
    // The decoded value; absent for a type outside ui8, ui16, flt and fpe2, or too few bytes.
    std::optional<double> readValue(const QString& key);
    std::uint8_t fanCount();
    QList<core::FanReading> readFans();

    // The decoding rules alone, by the type text.
    static std::optional<double> decode(const QString& type, const QByteArray& bytes);

private:
    platform::SmcTransport& transport_;
    bool connected_ = false;
};

} // namespace kestrova::hardware
