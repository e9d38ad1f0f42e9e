#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace kestrova::overview {

// One tile of the overview's resource grid, built afresh on every redraw. Colours are theme names
// ("cpuTint", "red", "primary"), resolved by the view.
struct ResourceCardModel {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString tint MEMBER tint)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(double fraction READ fillFraction)
    Q_PROPERTY(QString valueText READ shownValueText)
    Q_PROPERTY(QString valueColor READ valueColor)
    Q_PROPERTY(QString status READ statusText)
    Q_PROPERTY(bool hasStatus READ hasStatus)
    Q_PROPERTY(QVariant redline READ redlineVariant)
    Q_PROPERTY(QVariant peak READ peakVariant)
    Q_PROPERTY(QString accessibilityValue READ accessibilityValue)
public:
    QString title;
    double value = 0;
    double total = 0; // 0 or less: nothing measured yet
    std::optional<quint64> byteValue;
    QString tint;
    QString symbol;
    std::optional<QString> status;
    std::optional<QString> valueText;
    std::optional<double> redline;
    std::optional<double> peak;

    // min(1, value / total), 0 without a total.
    double fillFraction() const;
    // valueText, else the byte count (file style) when given, else "%.1f%%" of value.
    QString shownValueText() const;
    // With a redline and a total: below 60 % primary, up to 85 % yellow, from 85 % red.
    QString valueColor() const;
    QString accessibilityValue() const;

    QString statusText() const { return status.value_or(QString()); }
    bool hasStatus() const { return status.has_value(); }
    QVariant redlineVariant() const { return redline ? QVariant(*redline) : QVariant(); }
    QVariant peakVariant() const { return peak ? QVariant(*peak) : QVariant(); }
    bool operator==(const ResourceCardModel&) const = default;
};

} // namespace kestrova::overview

Q_DECLARE_METATYPE(kestrova::overview::ResourceCardModel)
