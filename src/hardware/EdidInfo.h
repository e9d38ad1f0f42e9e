#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kestrova::hardware {

// What a panel's EDID says of itself: enough to name it, tell whether it can show HDR and match it to
// the screen the window system reports.
struct EdidInfo {
    QString manufacturer;    // the three-letter maker id, "DEL"
    quint16 productCode = 0;
    quint32 serialNumber = 0;
    QString name;            // the monitor-name descriptor; empty when the panel gives none
    QString serialText;      // the serial-number descriptor; empty when none
    int widthCm = 0;
    int heightCm = 0;
    bool isHDR = false;      // a CTA-861 HDR static metadata block that offers SMPTE ST 2084

    // The base block must be whole, begin with the EDID header and sum to 0; otherwise none. An extension
    // block that is cut short or does not sum to 0 is skipped.
    static std::optional<EdidInfo> parse(const QByteArray& bytes);
};

} // namespace kestrova::hardware
