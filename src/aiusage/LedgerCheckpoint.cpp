/*
 * Keeps token tallies per model, day, project and source, and turns them into a JSON state file
 * and back. Transcript lines enter through recordLine, which uses each transcript's last message
 * and the set of counted ids to tell a new message from growth of the previous one or a repeat;
 * what counts is filed into the tallies by one shared helper. encode and decode mirror each other
 * member by member, so a key changed in one has to change in the other. load decodes, checks the
 * version and, after partial damage, rebuilds what it can before handing the state out.
 */
#include "aiusage/LedgerCheckpoint.h"

#include "aiusage/Saturating.h"
#include "core/Iso8601.h"
#include "core/Log.h"
#include "core/MoveAside.h"
#include "core/StateFileRead.h"
#include "core/StateFileWrite.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

namespace kestrova::aiusage {

using nlohmann::json;

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}
QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

// nlohmann keeps a parsed non-negative integer as unsigned, so that case is range-checked before
// the cast: 9223372036854775808 is one above INT64_MAX and is refused instead of turning negative.
// A number written as 5.0 is a float to the library and is refused too.
std::optional<std::int64_t> signedInt(const json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    return value.get<std::int64_t>();
}

std::optional<std::int64_t> intMember(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : signedInt(*it);
}

std::optional<QString> textMember(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return qtext(it->get<std::string>());
}

// Only the form the writer produces: UTC, whole seconds, "Z".
std::optional<QDateTime> writerDate(const json& value) {
    if (!value.is_string()) return std::nullopt;
    const QString text = qtext(value.get<std::string>());
    auto date = core::parseIso8601(text);
    if (!date || core::formatIso8601(*date) != text) return std::nullopt;
    return date;
}

// All six counts are required, so a tally lacking one is refused whole instead of being filled up
// with zeros and passing for complete. `lastActivity` may be absent, but when the key is there it
// has to parse, or the entry is refused as well.
std::optional<TokenCounts> decodeCounts(const json& value) {
    if (!value.is_object()) return std::nullopt;
    TokenCounts c;
    const auto input = intMember(value, "input"), output = intMember(value, "output"),
               cacheRead = intMember(value, "cacheRead"), w5 = intMember(value, "cacheWrite5m"),
               w1 = intMember(value, "cacheWrite1h"), turns = intMember(value, "turns");
    if (!input || !output || !cacheRead || !w5 || !w1 || !turns) return std::nullopt;
    c = {*input, *output, *cacheRead, *w5, *w1, *turns, std::nullopt};
    if (const auto it = value.find("lastActivity"); it != value.end()) {
        c.lastActivity = writerDate(*it);
        if (!c.lastActivity) return std::nullopt;
    }
    return c;
}

json encodeCounts(const TokenCounts& c) {
    json out = {{"input", c.input},
                {"output", c.output},
                {"cacheRead", c.cacheRead},
                {"cacheWrite5m", c.cacheWrite5m},
                {"cacheWrite1h", c.cacheWrite1h},
                {"turns", c.turns}};
    if (c.lastActivity) out["lastActivity"] = utf8(core::formatIso8601(*c.lastActivity));
    return out;
}

// Each entry on its own: a bad one is dropped and noted in `damaged`, and the rest of its member is
// kept. A member that is there but not an object counts as damaged too.
template <typename T, typename Decode>
QMap<QString, T> decodeMap(const json& doc, const char* key, Decode decodeEntry, bool& damaged,
                           QStringList* dropped = nullptr) {
    const auto it = doc.find(key);
    if (it == doc.end()) return {};
    if (!it->is_object()) {
        damaged = true;
        return {};
    }
    QMap<QString, T> out;
    for (const auto& [name, value] : it->items()) {
        auto entry = decodeEntry(value, damaged);
        if (!entry) {
            damaged = true;
            if (dropped) *dropped << qtext(name);
            continue;
        }
        out.insert(qtext(name), std::move(*entry));
    }
    return out;
}

// A model that can't be decoded costs only itself: a day with three models, one of them without
// `turns`, comes back with two and `damaged` set. Only a value that isn't an object makes
// decodeMap drop the whole day, project or source.
std::optional<QMap<QString, TokenCounts>> decodeInner(const json& value, bool& damaged) {
    if (!value.is_object()) return std::nullopt;
    QMap<QString, TokenCounts> out;
    for (const auto& [name, counts] : value.items()) {
        auto c = decodeCounts(counts);
        if (!c) {
            damaged = true;
            continue;
        }
        out.insert(qtext(name), *c);
    }
    return out;
}

json encodeNested(const QMap<QString, QMap<QString, TokenCounts>>& map) {
    // Starting from an object matters for an empty map: a default json value is null, which
    // decodeMap would report as damage on the next load.
    json out = json::object();
    for (auto it = map.begin(); it != map.end(); ++it) {
        json inner = json::object();
        for (auto m = it->begin(); m != it->end(); ++m)
            inner[utf8(m.key())] = encodeCounts(*m);
        out[utf8(it.key())] = std::move(inner);
    }
    return out;
}

// Every member is required because recordLine measures growth against these counts. If a held
// output of 500 were lost and read as 0, the next line showing 520 would add 520 instead of 20.
std::optional<LastMessage> decodeLastMessage(const json& value) {
    if (!value.is_object()) return std::nullopt;
    LastMessage m;
    const auto messageId = textMember(value, "messageId"), requestId = textMember(value, "requestId"),
               day = textMember(value, "day"), model = textMember(value, "model"),
               project = textMember(value, "project"), source = textMember(value, "source");
    const auto input = intMember(value, "input"), output = intMember(value, "output"),
               cacheRead = intMember(value, "cacheRead"), w5 = intMember(value, "cacheWrite5m"),
               w1 = intMember(value, "cacheWrite1h");
    if (!messageId || !requestId || !day || !model || !project || !source || !input || !output ||
        !cacheRead || !w5 || !w1)
        return std::nullopt;
    return LastMessage{
        {*messageId, *requestId}, *day, *model, *project, *source, *input, *output, *cacheRead, *w5, *w1};
}

CountedMessages decodeCounted(const json& doc, bool& damaged) {
    const auto it = doc.find("countedMessages");
    if (it == doc.end()) return {};
    if (!it->is_object()) {
        damaged = true;
        return {};
    }
    CountedMessages out;
    for (const auto& [day, list] : it->items()) {
        if (!list.is_array()) {
            damaged = true;
            continue;
        }
        for (const auto& pair : list) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                damaged = true;
                continue;
            }
            // Ids listed under two days belong to the later one, as the days are read in order.
            out.set({qtext(pair[0].get<std::string>()), qtext(pair[1].get<std::string>())}, qtext(day));
        }
    }
    return out;
}

// Each entry on its own: a missing fingerprint only means that its offset is trusted as it is.
QMap<QString, std::uint64_t> decodeTails(const json& doc) {
    // Takes no `damaged` flag: an unusable fingerprint is left out quietly and doesn't by itself
    // make load treat the file as partly read.
    const auto it = doc.find("tails");
    if (it == doc.end() || !it->is_object()) return {};
    QMap<QString, std::uint64_t> out;
    for (const auto& [path, value] : it->items())
        if (value.is_number_unsigned()) out.insert(qtext(path), value.get<std::uint64_t>());
    return out;
}

TokenCounts& cell(QMap<QString, QMap<QString, TokenCounts>>& map, const QString& outer,
                  const QString& model) {
    return map[outer][model];
}

} // namespace

// `addedTurns` is 0 when the record only carries the growth of a message whose turn is already in
// the tally. The latest activity moves forward only, so an older record read late leaves it alone.
void TokenCounts::add(const TokenUsageRecord& r, std::int64_t addedTurns) {
    input = saturatingAdd(input, r.inputTokens);
    output = saturatingAdd(output, r.outputTokens);
    cacheRead = saturatingAdd(cacheRead, r.cacheReadTokens);
    cacheWrite5m = saturatingAdd(cacheWrite5m, r.cacheWrite5mTokens);
    cacheWrite1h = saturatingAdd(cacheWrite1h, r.cacheWrite1hTokens);
    turns = saturatingAdd(turns, addedTurns);
    if (!lastActivity || r.timestamp > *lastActivity) lastActivity = r.timestamp;
}

void TokenCounts::add(const TokenCounts& o) {
    input = saturatingAdd(input, o.input);
    output = saturatingAdd(output, o.output);
    cacheRead = saturatingAdd(cacheRead, o.cacheRead);
    cacheWrite5m = saturatingAdd(cacheWrite5m, o.cacheWrite5m);
    cacheWrite1h = saturatingAdd(cacheWrite1h, o.cacheWrite1h);
    turns = saturatingAdd(turns, o.turns);
    if (o.lastActivity && (!lastActivity || *o.lastActivity > *lastActivity)) lastActivity = o.lastActivity;
}

QString LedgerCheckpoint::fileURL() {
    return core::stateFilePath(core::StateFile::tokenLedger);
}

namespace {
// Records reach the tallies through here, which keeps the maps in step: for each model the
// projects' tallies add up to the one in `byModel`, and repairDamage relies on that. `bySource`
// can add up to less, since a record without a source is left out of it.
void file(LedgerCheckpoint& c, const TokenUsageRecord& r, const QString& day, std::int64_t turns) {
    c.byModel[r.model].add(r, turns);
    cell(c.byDay, day, r.model).add(r, turns);
    cell(c.byProject, r.project, r.model).add(r, turns);
    if (!r.source.isEmpty()) cell(c.bySource, r.source, r.model).add(r, turns);
}
} // namespace

void LedgerCheckpoint::record(const TokenUsageRecord& r, const QString& dayKey) {
    file(*this, r, dayKey, 1);
}

LedgerCheckpoint::Filing LedgerCheckpoint::recordLine(const QString& path, const MessageIds& ids,
                                                      const TokenUsageRecord& r, const QString& dayKey) {
    // Without ids there is nothing to recognise a repeat by, so the record is counted each time it
    // is passed in. `lastMessage` stays as it was, and a later line can still continue the message
    // held there.
    if (ids.isEmpty()) {
        record(r, dayKey);
        return Filing::counted;
    }
    const auto last = lastMessage.find(path);
    // The message id decides when the line has one, and a differing request id is then ignored.
    // The request id is compared only for a line without a message id, and an empty one matches
    // nothing.
    const bool continues =
        last != lastMessage.end() &&
        (!ids.messageId.isEmpty() ? ids.messageId == last->ids.messageId
                                  : !ids.requestId.isEmpty() && ids.requestId == last->ids.requestId);
    if (continues) {
        // Usage repeated or grown on a later line of the same message: only the growth counts, filed
        // where the message was counted.
        TokenUsageRecord growth;
        // The growth takes its time from the new line but its model, project, source and day from
        // the message as first counted. A message counted before midnight that grows after it
        // still adds to the earlier day, not to `dayKey`.
        growth.timestamp = r.timestamp;
        growth.model = last->model;
        growth.project = last->project;
        growth.source = last->source;
        // With 100 held, a line showing 140 yields 40 and raises the held count to 140; a
        // following line showing 120 yields 0 and leaves 140. Each count therefore ends at the
        // largest value seen, whatever order the lines come in.
        auto grow = [](std::int64_t& held, std::int64_t seen, std::int64_t& into) {
            into = seen > held ? seen - held : 0;
            held = std::max(held, seen);
        };
        grow(last->input, r.inputTokens, growth.inputTokens);
        grow(last->output, r.outputTokens, growth.outputTokens);
        grow(last->cacheRead, r.cacheReadTokens, growth.cacheReadTokens);
        grow(last->cacheWrite5m, r.cacheWrite5mTokens, growth.cacheWrite5mTokens);
        grow(last->cacheWrite1h, r.cacheWrite1hTokens, growth.cacheWrite1hTokens);
        // Zero turns, as the message's one turn was filed with its first line.
        file(*this, growth, last->day, 0);
        return Filing::merged;
    }
    // The ids have to be registered before anything is tallied, since the answer decides whether
    // the line counts at all. On a repeat `lastMessage` is left alone too, so it keeps naming the
    // last message this transcript really counted.
    if (!countedMessages.add(ids, dayKey)) return Filing::alreadyCounted;
    record(r, dayKey);
    LastMessage counted{ids, dayKey, r.model, r.project, r.source, r.inputTokens, r.outputTokens,
                        r.cacheReadTokens, r.cacheWrite5mTokens, r.cacheWrite1hTokens};
    if (last != lastMessage.end())
        *last = std::move(counted);
    else
        lastMessage.insert(path, std::move(counted));
    return Filing::counted;
}

void LedgerCheckpoint::pruneDays(const std::optional<QString>& latestDay) {
    // Ascending text order, which for day keys is chronological.
    if (latestDay)
        while (!byDay.isEmpty() && byDay.lastKey() > *latestDay) byDay.erase(std::prev(byDay.end()));
    if (byDay.size() <= maxDays) return;
    // With 403 days held, `drop` is 3: the three smallest keys go and the fourth becomes
    // `earliest`. `byModel`, `byProject` and `bySource` aren't reduced, so they go on holding the
    // tokens of days removed here.
    const qsizetype drop = byDay.size() - maxDays;
    auto it = byDay.begin();
    for (qsizetype i = 0; i < drop; ++i)
        it = byDay.erase(it);
    const QString earliest = byDay.firstKey();
    countedMessages.removeBefore(earliest);
    // A last message from a removed day has to go as well: a line continuing it would file its
    // growth under that day and bring the day back into `byDay`.
    lastMessage.removeIf([&earliest](const auto& entry) { return entry.value().day < earliest; });
}

std::optional<LedgerCheckpoint> LedgerCheckpoint::decode(const QByteArray& bytes, bool* damaged,
                                                         QStringList* badOffsets) {
    // One flag gathers the damage found by the parse and by the member decoders. It is copied out
    // only at the end, so `*damaged` stays untouched when the text isn't an object.
    bool bad = false;
    const json doc = core::parseStateJson(bytes, nullptr, &bad).value_or(json());
    if (!doc.is_object()) return std::nullopt;
    LedgerCheckpoint c;
    // A missing or non-integer version becomes 0, which differs from `currentVersion`, so load
    // refuses the file. decode itself doesn't judge the version and returns whatever it could
    // read.
    c.version = doc.contains("version") ? signedInt(doc["version"]).value_or(0) : 0;
    // A byte offset is never negative; a negative one would have the file read again and counted twice.
    c.offsets = decodeMap<std::uint64_t>(
        doc, "offsets",
        [](const json& v, bool&) -> std::optional<std::uint64_t> {
            if (!v.is_number_unsigned()) return std::nullopt;
            return v.get<std::uint64_t>();
        },
        bad, badOffsets);
    c.byModel = decodeMap<TokenCounts>(
        doc, "byModel", [](const json& v, bool&) { return decodeCounts(v); }, bad);
    c.byDay = decodeMap<QMap<QString, TokenCounts>>(doc, "byDay", decodeInner, bad);
    c.byProject = decodeMap<QMap<QString, TokenCounts>>(doc, "byProject", decodeInner, bad);
    c.bySource = decodeMap<QMap<QString, TokenCounts>>(doc, "bySource", decodeInner, bad);
    c.lastMessage = decodeMap<LastMessage>(
        doc, "lastMessage", [](const json& v, bool&) { return decodeLastMessage(v); }, bad);
    c.countedMessages = decodeCounted(doc, bad);
    c.tails = decodeTails(doc);
    if (damaged) *damaged = bad;
    return c;
}

QByteArray LedgerCheckpoint::encode() const {
    json doc = json::object();
    doc["version"] = version;
    json offs = json::object();
    for (auto it = offsets.begin(); it != offsets.end(); ++it)
        offs[utf8(it.key())] = *it;
    doc["offsets"] = std::move(offs);
    json models = json::object();
    for (auto it = byModel.begin(); it != byModel.end(); ++it)
        models[utf8(it.key())] = encodeCounts(*it);
    doc["byModel"] = std::move(models);
    doc["byDay"] = encodeNested(byDay);
    doc["byProject"] = encodeNested(byProject);
    doc["bySource"] = encodeNested(bySource);
    json last = json::object();
    for (auto it = lastMessage.begin(); it != lastMessage.end(); ++it)
        last[utf8(it.key())] = {{"messageId", utf8(it->ids.messageId)},
                                {"requestId", utf8(it->ids.requestId)},
                                {"day", utf8(it->day)},
                                {"model", utf8(it->model)},
                                {"project", utf8(it->project)},
                                {"source", utf8(it->source)},
                                {"input", it->input},
                                {"output", it->output},
                                {"cacheRead", it->cacheRead},
                                {"cacheWrite5m", it->cacheWrite5m},
                                {"cacheWrite1h", it->cacheWrite1h}};
    doc["lastMessage"] = std::move(last);
    json counted = json::object();
    // Memory maps ids to a day, while the file lists pairs under each day, as in {"d1": [["m1",
    // "r1"], ["m2", ""]]}, so a day key is written once instead of with every message. push_back
    // turns the null that a first access creates into an array.
    countedMessages.forEach([&counted](QStringView messageId, QStringView requestId, const QString& day) {
        counted[utf8(day)].push_back(json::array({messageId.toUtf8().toStdString(), requestId.toUtf8().toStdString()}));
    });
    doc["countedMessages"] = std::move(counted);
    json tailsDoc = json::object();
    for (auto it = tails.begin(); it != tails.end(); ++it)
        tailsDoc[utf8(it.key())] = *it;
    doc["tails"] = std::move(tailsDoc);
    // Texts from transcripts are not trusted to be valid UTF-8 once they went through QString.
    return QByteArray::fromStdString(doc.dump(-1, ' ', false, json::error_handler_t::replace));
}

LoadedCheckpoint LedgerCheckpoint::load(const QString& path) {
    LoadedCheckpoint out;
    if (path.isEmpty()) return out;
    QStringList badOffsets;
    // A newer version's file, too, is kept instead of letting the next save overwrite it. When some
    // entries are bad, what could be read is used and the file as it was is copied aside once; the next
    // save replaces the file with what was read.
    const core::StateLoad loaded =
        core::loadStateFile(path, core::stateFileEntry(core::StateFile::tokenLedger).maxBytes,
                            QStringLiteral("ledger"), [&](const QByteArray& bytes, QString& reason) {
                                bool damaged = false;
                                auto decoded = decode(bytes, &damaged, &badOffsets);
                                if (decoded && decoded->version != currentVersion)
                                    reason = QStringLiteral("it was written by another version");
                                if (!decoded || decoded->version != currentVersion)
                                    return core::Decoded::unreadable;
                                // Moved out only after the version check, so a refused file leaves
                                // the default, empty checkpoint in `out`.
                                out.checkpoint = std::move(*decoded);
                                if (damaged) reason = QStringLiteral("some of its entries could not be read");
                                return damaged ? core::Decoded::partly : core::Decoded::whole;
                            });
    out.keptAside = loaded.keptAside;
    out.partlyRead = loaded.outcome == core::StateLoad::Outcome::partlyRead;
    if (out.partlyRead) out.checkpoint.repairDamage(badOffsets);
    return out;
}

void LedgerCheckpoint::repairDamage(const QStringList& badOffsets) {
    for (const QString& transcript : badOffsets) {
        // lstat doesn't follow a symbolic link, so only a regular file at the path itself gets a
        // new offset. A transcript that is gone stays without one.
        struct stat st {};
        if (::lstat(platform::nativePath(transcript).constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        offsets.insert(transcript, static_cast<std::uint64_t>(st.st_size));
        // Taken at the old offset, it would not match at the new one and have the file read from its
        // start; without it the offset is trusted until the next read stores a fresh one.
        tails.remove(transcript);
    }
    // Gathered apart from `byModel` because the contains check must see only what was read from
    // the file. With 3 turns of a model in one project and 5 in another, inserting directly would
    // make the second project be skipped and leave 3 instead of 8.
    QMap<QString, TokenCounts> fromProjects;
    for (const auto& models : std::as_const(byProject))
        for (auto it = models.cbegin(); it != models.cend(); ++it)
            if (!byModel.contains(it.key())) fromProjects[it.key()].add(*it);
    byModel.insert(fromProjects);
}

bool LedgerCheckpoint::write(const QString& path) const {
    if (const auto error = core::writeStateFile(path, encode())) {
        core::logLedgerCheckpointFailed(*error);
        return false;
    }
    return true;
}

} // namespace kestrova::aiusage
