/*
 * Turns the small Markdown subset of the legal documents into a flat list of blocks, one per
 * non-blank line, and reads those documents from a folder or the built-in resources.
 */
#include "app/LegalBlock.h"

#include <QFile>
#include <QStringDecoder>

namespace kestrova::app {
namespace {

// Only blanks and tabs are trimmed: a carriage return at a line's end stays part of the line.
QString trimBlanks(const QString& line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(line.at(start))) ++start;
    while (end > start && blank(line.at(end - 1))) --end;
    return line.mid(start, end - start);
}

} // namespace

QList<LegalBlock> LegalBlock::parse(const QString& text) {
    QList<LegalBlock> blocks;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = trimBlanks(raw);
        if (line.isEmpty()) continue;
        LegalBlock block;
        // Blank lines take no number, so the id equals the block's index: "## A", an empty line
        // and "- b" give ids 0 and 1.
        block.id = static_cast<int>(blocks.size());
        // The marker includes its space, so "### x" is a paragraph, and so is a bare "## ", which
        // trimming has cut to "##".
        if (line.startsWith(QLatin1String("## "))) {
            block.kind = Kind::heading;
            block.text = line.mid(3);
        } else if (line.startsWith(QLatin1String("- "))) {
            block.kind = Kind::bullet;
            block.text = line.mid(2);
        } else {
            block.kind = Kind::paragraph;
            block.text = line;
        }
        blocks.append(block);
    }
    return blocks;
}

std::optional<QString> LegalBlock::loadDocument(const QString& name) {
    return loadDocument(name, QStringLiteral(":/legal"));
}

std::optional<QString> LegalBlock::loadDocument(const QString& name, const QString& folder) {
    QFile file(folder + u'/' + name + QStringLiteral(".md"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // Invalid bytes do not stop the decoding, so the error can only be asked for afterwards.
    if (decoder.hasError()) return std::nullopt;
    return text;
}

} // namespace kestrova::app
