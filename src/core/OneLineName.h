#pragma once

#include <QString>

namespace kestrova::core {

// An outside name as one line of plain text: control characters (a line break, an escape) become U+FFFD and
// the bidirectional embeddings, overrides and isolates, which would reorder the text around them, are dropped.
QString oneLineName(const QString& name);

} // namespace kestrova::core
