#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

namespace kestrova::core {

// An object or list that the file holds where the store keeps plain values (a hand edit, another
// program): kept and written back as it stands, but no typed read takes it for text.
struct StoredJson {
    QString text; // compact JSON
    friend bool operator==(const StoredJson&, const StoredJson&) = default;
};

// The user-defaults store: one JSON file ($XDG_CONFIG_HOME/vond/Kestrova.json) that keeps each value's
// type (booleans stay booleans, integers stay exact). No defaults are registered with the store: each
// reader applies the default of its key. Every write emits changed(key) once. A file that does not parse
// as a JSON object (or is no file) is moved aside (see moveAside) and the store starts empty; a value
// that does not fit (a number out of range, a value nested too deep) costs its own key, the file as it
// was is copied aside and the rest written back.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // The program's store.
    static UserDefaults& standard();
    // A store over a file of its own (tests, tools).
    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    QString filePath() const;
    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;   // invalid when absent
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    void sync();

    // Typed reads: absent when the key is missing or holds another type.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;   // any stored number
    std::optional<qint64> integerValue(const QString& key) const;  // stored integers and whole doubles
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;   // UTC
    std::optional<QByteArray> dataValue(const QString& key) const;  // bytes
    // A JSON blob: JSON text stored as text, or an object or list stored as it stands. The text is not
    // checked here; its reader decodes it.
    std::optional<QString> jsonText(const QString& key) const;

    // For a stored value that its reader could not use (a blob nested too deep): the file as it stands is
    // copied aside once, and journaled with the key and `reason`, before a later write replaces the value.
    void keepAside(const QString& key, const QString& reason);

signals:
    void changed(const QString& key);

private:
    void rewrite();

    std::unique_ptr<QSettings> settings_;
    QSet<QString> keptAside_;
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::StoredJson)
