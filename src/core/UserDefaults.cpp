#include "core/UserDefaults.h"

#include "core/Iso8601.h"
#include "core/Log.h"
#include "core/MoveAside.h"
#include "core/StateFileRead.h"
#include "core/StateFileWrite.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLockFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>

namespace kestrova::core {
namespace {

using json = nlohmann::json;

// Dates and data keep their type in JSON as one-key objects: {"$date": "2026-12-21T18:54:20Z"} (UTC,
// milliseconds only when present) and {"$data": "<base64>"}.
const char* const kDateKey = "$date";
const char* const kDataKey = "$data";

std::string dateText(const QDateTime& date) {
    const bool wholeSecond = date.toUTC().time().msec() == 0;
    return (wholeSecond ? formatIso8601(date) : formatIso8601WithMilliseconds(date)).toStdString();
}

QVariant parseDate(const std::string& text) {
    const auto date = parseIso8601(QString::fromStdString(text));
    if (!date) return {};
    return *date;
}

QVariant fromTypedObject(const json& j) {
    if (j.size() != 1) return {};
    if (const auto it = j.find(kDateKey); it != j.end() && it->is_string()) return parseDate(it->get<std::string>());
    if (const auto it = j.find(kDataKey); it != j.end() && it->is_string()) {
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(it->get<std::string>()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) return *decoded;
    }
    return {};
}

QVariant fromJson(const json& j) {
    switch (j.type()) {
    case json::value_t::boolean: return j.get<bool>();
    case json::value_t::number_integer: return QVariant::fromValue<qlonglong>(j.get<qint64>());
    case json::value_t::number_unsigned: {
        const auto u = j.get<quint64>();
        if (u <= static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qlonglong>(static_cast<qint64>(u));
        return QVariant::fromValue<qulonglong>(u);
    }
    case json::value_t::number_float: return j.get<double>();
    case json::value_t::string: return QString::fromStdString(j.get<std::string>());
    case json::value_t::null: return {};
    case json::value_t::object:
        if (QVariant typed = fromTypedObject(j); typed.isValid()) return typed;
        return QVariant::fromValue(StoredJson{QString::fromStdString(j.dump())});
    default: return QVariant::fromValue(StoredJson{QString::fromStdString(j.dump())});
    }
}

json toJson(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<StoredJson>()) {
        const QString& text = v.value<StoredJson>().text;
        return parseStateJson(text.toUtf8()).value_or(json(text.toStdString()));
    }
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long: return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong: return v.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return nullptr; // JSON has no NaN or infinity
        return d;
    }
    case QMetaType::QDateTime: return json{{kDateKey, dateText(v.toDateTime())}};
    case QMetaType::QByteArray: return json{{kDataKey, v.toByteArray().toBase64().toStdString()}};
    default: return v.toString().toStdString();
    }
}

// Files whose last read lost values: the store copies each aside and writes the rest back.
std::mutex damagedReadsLock;
QSet<QString>& damagedReads() {
    static QSet<QString> paths;
    return paths;
}

// QSettings opens the file itself, with a plain blocking open: before it does, anything at the path that
// is no settings file is moved aside, so the store starts from its defaults instead of waiting on it.
void keepNonFileAside(const QString& path) {
    const platform::RegularFileRead found =
        platform::checkRegularFile(path, stateFileEntry(StateFile::settings).maxBytes);
    if (found.outcome == platform::RegularFileRead::Outcome::notRegular ||
        found.outcome == platform::RegularFileRead::Outcome::tooLarge)
        moveAside(path, QStringLiteral("settings"), found.reason());
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty()) return true;
    const auto* file = qobject_cast<const QFile*>(&device);
    QStringList dropped;
    QString reason;
    const auto doc = parseStateJsonMembers(bytes, dropped, &reason);
    if (!doc) {
        // QSettings writes its next change over a file it could not read, with that change alone; this
        // is the last moment to keep it. The store then starts from the defaults.
        return file && moveAside(file->fileName(), QStringLiteral("settings"), reason);
    }
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        QVariant value = fromJson(it.value());
        if (value.isValid()) map.insert(QString::fromStdString(it.key()), value);
    }
    // One value that does not fit costs that key alone; the file as it was is kept beside it.
    if (!dropped.isEmpty() && file) {
        copyAside(file->fileName(), bytes, QStringLiteral("settings"),
                  QStringLiteral("it held ") + dropped.join(QStringLiteral(", ")));
        std::lock_guard guard(damagedReadsLock);
        damagedReads().insert(file->fileName());
    }
    return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
    json doc = json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it) doc[it.key().toStdString()] = toJson(it.value());
    const std::string text = doc.dump(2) + "\n";
    if (device.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        logSettingsWriteFailed(device.errorString());
        return false;
    }
    // The settings' save file renames over the old file without looking at its own last flush: a full
    // disk must show here, while the old file still stands.
    if (auto* file = qobject_cast<QFileDevice*>(&device)) {
        if (const auto error = flushToDisk(*file)) {
            logSettingsWriteFailed(*error);
            return false;
        }
    }
    return true;
}

QSettings::Format jsonFormat() {
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

QString standardPath() {
    return stateFilePath(StateFile::settings);
}

} // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults* store = new UserDefaults(standardPath(), QCoreApplication::instance());
    return *store;
}

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    // The settings lock their file while they save it; a save cut short by a kill leaves the lock behind.
    // Taking it once here clears such a stale lock (its owner is gone) and leaves a live one alone.
    if (QLockFile stale(filePath + QStringLiteral(".lock")); stale.tryLock(0)) stale.unlock();
    keepNonFileAside(filePath);
    settings_ = std::make_unique<QSettings>(filePath, jsonFormat());
    bool damaged = false;
    {
        std::lock_guard guard(damagedReadsLock);
        damaged = damagedReads().remove(settings_->fileName());
    }
    if (damaged) rewrite();
}

void UserDefaults::rewrite() {
    // QSettings writes only when a key it read has changed: one such key is removed and set again. With
    // none left, a key of its own is written and then removed the same way.
    static const QString probe = QStringLiteral("$rewrite");
    const QStringList keys = settings_->allKeys();
    if (keys.isEmpty()) {
        settings_->setValue(probe, true);
        sync();
    }
    const QString key = keys.isEmpty() ? probe : keys.first();
    const QVariant value = settings_->value(key);
    settings_->remove(key);
    if (!keys.isEmpty()) settings_->setValue(key, value);
    sync();
}

void UserDefaults::keepAside(const QString& key, const QString& reason) {
    if (!keptAside_.contains(key)) {
        keptAside_.insert(key);
        const StateFileRead file = readStateFile(filePath(), stateFileEntry(StateFile::settings).maxBytes);
        if (file.status == StateFileRead::Status::read)
            copyAside(filePath(), file.bytes, QStringLiteral("settings"),
                      QStringLiteral("\"%1\" could not be read: %2").arg(key, reason));
    }
}

UserDefaults::~UserDefaults() {
    sync();
}

QString UserDefaults::filePath() const { return settings_->fileName(); }

bool UserDefaults::contains(const QString& key) const { return settings_->contains(key); }

QVariant UserDefaults::value(const QString& key) const { return settings_->value(key); }

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    if (!value.isValid()) {
        remove(key);
        return;
    }
    // Compare the stored forms: QVariant calls true and "true" equal, which would keep the text.
    if (settings_->contains(key) && toJson(settings_->value(key)) == toJson(value)) {
        return; // nothing changed; no signal
    }
    settings_->setValue(key, value);
    sync();
    emit changed(key);
}

void UserDefaults::remove(const QString& key) {
    if (!settings_->contains(key)) return;
    settings_->remove(key);
    sync();
    emit changed(key);
}

void UserDefaults::sync() {
    keepNonFileAside(filePath());
    settings_->sync();
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return v.toBool();
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const {
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toDouble();
    default: return std::nullopt;
    }
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const {
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return v.toLongLong();
    case QMetaType::ULongLong: {
        const auto u = v.toULongLong();
        if (u > static_cast<quint64>(std::numeric_limits<qint64>::max())) return std::nullopt;
        return static_cast<qint64>(u);
    }
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18) return std::nullopt;
        return static_cast<qint64>(d);
    }
    default: return std::nullopt;
    }
}

std::optional<QDateTime> UserDefaults::dateValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QDateTime) return std::nullopt;
    return v.toDateTime();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QByteArray) return std::nullopt;
    return v.toByteArray();
}

std::optional<QString> UserDefaults::jsonText(const QString& key) const {
    const QVariant v = value(key);
    if (v.metaType() == QMetaType::fromType<StoredJson>()) return v.value<StoredJson>().text;
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const {
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QString) return std::nullopt;
    return v.toString();
}

} // namespace kestrova::core
