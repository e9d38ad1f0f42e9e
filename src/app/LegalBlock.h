#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

namespace kestrova::app {

// One block of a legal document: a heading ("## "), a bullet ("- ") or a paragraph line.
struct LegalBlock {
    Q_GADGET
    Q_PROPERTY(int id MEMBER id)
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString text MEMBER text)
public:
    enum class Kind { heading, paragraph, bullet };
    Q_ENUM(Kind)

    int id = 0;
    Kind kind = Kind::paragraph;
    QString text;

    friend bool operator==(const LegalBlock&, const LegalBlock&) = default;

    static QList<LegalBlock> parse(const QString& text);
    // The document "<name>.md" from the program's legal resources; absent when missing or not UTF-8.
    static std::optional<QString> loadDocument(const QString& name);
    static std::optional<QString> loadDocument(const QString& name, const QString& folder);
};

} // namespace kestrova::app

Q_DECLARE_METATYPE(kestrova::app::LegalBlock)
