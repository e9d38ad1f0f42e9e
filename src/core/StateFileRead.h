#pragma once

#include "core/StateFiles.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace kestrova::core {

// A state file as its store finds it at load.
struct StateFileRead {
    enum class Status { read, absent, unreadable };
    Status status = Status::absent;
    QByteArray bytes; // the whole file when read
    QString reason;   // why it was unreadable: "it is a named pipe, not a file", …
};

// Reads the file whole, never waiting on it and never past `maxBytes`: anything but a regular file (or a
// link to one) and anything larger is unreadable, with the reason.
StateFileRead readStateFile(const QString& path, qint64 maxBytes);

// What a store's decoder made of the bytes.
enum class Decoded {
    whole,      // everything was read
    partly,     // some entries were damaged and dropped; the rest is used
    unreadable, // nothing usable
};

// The load every store does at start. The file is read through readStateFile and handed to `decode`,
// which keeps what it reads and may say why it failed (else the JSON's own trouble is named). A file that
// cannot be read or decoded is moved aside, one read in part is copied aside (moveAside, copyAside),
// each with its reason under `category`; the store then starts from what it could keep.
struct StateLoad {
    enum class Outcome { absent, read, partlyRead, setAside, stuck };
    Outcome outcome = Outcome::absent;
    std::optional<QString> keptAside;                        // where the damaged file, or its copy, now is
    bool stuck() const { return outcome == Outcome::stuck; } // unreadable and still in place
};
using StateDecoder = std::function<Decoded(const QByteArray& bytes, QString& reason)>;
StateLoad loadStateFile(const QString& path, qint64 maxBytes, const QString& category,
                        const StateDecoder& decode);

// Far deeper than any record of ours nests. Deeper JSON is refused while it is read: building, copying
// or writing out such a value recurses once per level, and a hundred thousand brackets end the program.
constexpr int maxStateJsonDepth = 256;

// JSON text as a store reads it: a number no double holds (1e999) becomes null, which costs the field
// that holds it and not the whole record, and a value nested deeper than maxStateJsonDepth is refused
// whole. `damaged` (when given) is set when anything was replaced; `reason` says why nothing came back.
std::optional<nlohmann::json> parseStateJson(const QByteArray& bytes, QString* reason = nullptr,
                                             bool* damaged = nullptr);
std::optional<nlohmann::ordered_json>
parseStateOrderedJson(const QByteArray& bytes, QString* reason = nullptr, bool* damaged = nullptr);

// Why `bytes` do not make a record of the expected shape, for the journal: what parseStateJson says,
// or that the top level or a field is not what the store writes.
QString jsonTrouble(const QByteArray& bytes);

// The settings' lenient read: each member of the top-level object parsed on its own, so a value that
// does not fit (a number out of range, a value nested too deep) drops only its own key. `dropped`
// names the keys lost; absent when the text is no object at all (then `reason` says why).
std::optional<nlohmann::json> parseStateJsonMembers(const QByteArray& bytes, QStringList& dropped,
                                                    QString* reason = nullptr);

} // namespace kestrova::core
