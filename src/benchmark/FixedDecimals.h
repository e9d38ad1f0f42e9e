#pragma once

#include <QString>
#include <charconv>

namespace kestrova::benchmark {

// printf's "%.Nf" without the locale: std::to_chars rounds exactly as printf does (ties on the exact
// binary value) and never writes a decimal comma, whatever the user's locale.
inline QString fixedDecimals(double value, int decimals) {
    char buffer[400];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, end.ec == std::errc{} ? end.ptr - buffer : 0);
}

} // namespace kestrova::benchmark
