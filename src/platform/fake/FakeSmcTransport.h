/*
 * Answers controller calls from an in-memory table: a test fills the keys, and a call decodes the
 * key name and command from the input block, looks the key up and writes its answer into the
 * output block. Calls, opens, closes and inputs are recorded for inspection. Nothing here locks,
 * so use it from one thread at a time.
 */
#pragma once

#include "platform/SmcTransport.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstring>
#include <optional>

namespace kestrova::platform::fake {

// A controller with a table of keys. Each key has a type, value bytes, and optionally a data size that
// differs from the bytes held, a key-information result byte, or a failing return code per command.
class FakeSmcTransport final : public SmcTransport {
public:
    struct Key {
        QString type;
        QByteArray bytes;
        std::optional<std::uint32_t> dataSize; // default: the number of bytes
        std::uint8_t infoResult = 0;
        std::int32_t infoCode = 0;
        std::int32_t readCode = 0;
    };

    Opened opened{true, 0};
    QHash<QString, Key> keys;
    int calls = 0;
    int opens = 0, closes = 0;
    QList<Block> inputs;

    void set(const QString& key, const QString& type, const QByteArray& bytes) {
        Key k;
        k.type = type;
        k.bytes = bytes;
        keys.insert(key, k);
    }

    Opened open() override {
        ++opens;
        return opened;
    }
    void close() override { ++closes; }
    QString errorText(std::int32_t code) const override {
        if (code == kIOReturnError) return QStringLiteral("general error");
        return QStringLiteral("code %1").arg(code);
    }

    std::int32_t call(std::uint32_t selector, const Block& input, Block& output) override {
        ++calls;
        inputs.append(input);
        output.fill(0);
        if (selector != 2) return -22;
        std::uint32_t code = 0;
        std::memcpy(&code, input.data(), 4);
        // The name is packed with its first character in the highest byte: 0x54433050 gives T, C,
        // 0, P.
        const char chars[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
        const auto it = keys.constFind(QString::fromLatin1(chars, 4));
        // Key information. A missing key is reported in result byte 40 while the call itself
        // returns 0, unlike the read below, which returns -2.
        if (input[42] == 9) {
            if (it == keys.cend()) {
                output[40] = 0x84;
                return 0;
            }
            if (it->infoCode) return it->infoCode;
            output[40] = it->infoResult;
            const std::uint32_t size = it->dataSize.value_or(static_cast<std::uint32_t>(it->bytes.size()));
            std::memcpy(output.data() + 28, &size, 4);
            std::uint32_t type = 0;
            // Pads or cuts to exactly four characters, so "flt" gets one trailing space before
            // packing.
            const QByteArray t = it->type.toLatin1().leftJustified(4, ' ', true);
            for (char c : t) type = (type << 8) | static_cast<std::uint8_t>(c);
            std::memcpy(output.data() + 32, &type, 4);
            return 0;
        }
        if (input[42] == 5) {
            if (it == keys.cend()) return -2;
            if (it->readCode) return it->readCode;
            // At most 32 bytes are copied, however many the key holds; a shorter value leaves the
            // zeros from the fill behind it.
            std::memcpy(output.data() + 48, it->bytes.constData(), std::min<qsizetype>(it->bytes.size(), 32));
            return 0;
        }
        return -22;
    }
};

} // namespace kestrova::platform::fake
