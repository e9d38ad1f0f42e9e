#pragma once

#include "aiusage/TranscriptParser.h"

#include <QHash>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kestrova::aiusage {

// The ids of every counted message with the day key it was counted under. A long history holds one
// entry per assistant turn, so the ids live side by side in blocks of text and are found by their
// 64-bit hash, rather than as two strings and a day per entry of a general-purpose hash; nothing is
// moved as it grows. Copies share their data until one of them changes, as the ledger's scans and
// saves copy it.
class CountedMessages {
public:
    qsizetype size() const { return static_cast<qsizetype>(d_->entries.size()); }
    bool isEmpty() const { return d_->entries.empty(); }
    bool contains(const MessageIds& ids) const { return find(ids.messageId, ids.requestId) >= 0; }
    std::optional<QString> day(const MessageIds& ids) const;

    // Adds the ids under `day` unless they are there already; true when they were added.
    bool add(const MessageIds& ids, const QString& day);
    // Adds the ids under `day`, or moves them there.
    void set(const MessageIds& ids, const QString& day);
    // Drops every entry of a day before `earliest` ("yyyy-MM-dd" keys order as their days).
    void removeBefore(const QString& earliest);

    // Calls `visit(messageId, requestId, day)` for each entry, in the order they were added.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (const Entry& e : d_->entries)
            visit(messageIdOf(e), requestIdOf(e), d_->days[e.day]);
    }

    // The same ids with the same days, in any order.
    friend bool operator==(const CountedMessages& a, const CountedMessages& b);

private:
    struct Entry {
        std::uint64_t hash;
        std::uint32_t block;  // in blocks: the message id at `offset`, the request id right after it
        std::uint32_t offset;
        std::uint32_t messageLength;
        std::uint32_t requestLength;
        std::uint32_t day; // in days
    };
    struct Data : QSharedData {
        std::vector<std::vector<char16_t>> blocks; // each filled up to the capacity it was given
        std::deque<Entry> entries;
        std::vector<std::uint32_t> table; // open addressing: an entry's index + 1, or 0 for a free slot
        QStringList days;
        QHash<QString, std::uint32_t> dayIndexes; // into days
    };
    QSharedDataPointer<Data> d_{new Data};

    QStringView messageIdOf(const Entry& e) const {
        return QStringView(d_->blocks[e.block].data() + e.offset, e.messageLength);
    }
    QStringView requestIdOf(const Entry& e) const {
        return QStringView(d_->blocks[e.block].data() + e.offset + e.messageLength, e.requestLength);
    }
    static std::uint64_t hashOf(QStringView messageId, QStringView requestId);
    // The entry's index, or -1; `slot` gets the slot it is in or would go to.
    qsizetype find(QStringView messageId, QStringView requestId, std::size_t* slot = nullptr) const;
    static std::uint32_t dayIndex(Data& d, const QString& day);
    static void append(Data& d, QStringView messageId, QStringView requestId, std::uint64_t hash, std::uint32_t day);
    static void rebuildSlots(Data& d, std::size_t capacity); // a power of two
};

} // namespace kestrova::aiusage
