#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

// Strict number and white-space readers for the sampler's text: no locale, no exponents, no spaces inside.
namespace kestrova::network::text_scan {

// Without spaces and tabs at either end; line breaks stay.
QStringView trimBlanks(QStringView text);

// Decimal digits with an optional leading sign; empty, out of range or any other character: absent.
std::optional<qint64> signedInteger(QStringView text);
std::optional<qint32> signedInteger32(QStringView text);

// Decimal digits with an optional leading "+"; a leading "-" only for a value of zero.
std::optional<quint64> unsignedCounter(QStringView text);

} // namespace kestrova::network::text_scan
