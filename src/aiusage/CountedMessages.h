#pragma once

#include "aiusage/TranscriptParser.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrova::aiusage {

// The ids of every counted message with the day key it was counted under. A long history holds one
// entry per assistant turn, so the ids live side by side in one block of text and are found by their
// 64-bit hash, rather than as two strings and a day per entry of a general-purpose hash.
class CountedMessages {
public:
    qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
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
        for (const Entry& e : entries_)
            visit(QStringView(text_.data() + e.start, e.messageLength),
                  QStringView(text_.data() + e.start + e.messageLength, e.requestLength), days_[e.day]);
    }

    // The same ids with the same days, in any order.
    friend bool operator==(const CountedMessages& a, const CountedMessages& b);

private:
    struct Entry {
        std::uint64_t hash;
        std::size_t start; // in text_: the message id, then the request id
        std::uint32_t messageLength;
        std::uint32_t requestLength;
        std::uint32_t day; // in days_
    };
    std::vector<char16_t> text_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_; // open addressing: an entry's index + 1, or 0 for a free slot
    QStringList days_;
    QHash<QString, std::uint32_t> dayIndexes_; // into days_

    static std::uint64_t hashOf(QStringView messageId, QStringView requestId);
    bool matches(const Entry& e, QStringView messageId, QStringView requestId) const;
    // The entry's index, or -1; `slot` gets the slot it is in or would go to.
    qsizetype find(QStringView messageId, QStringView requestId, std::size_t* slot = nullptr) const;
    std::uint32_t dayIndex(const QString& day);
    void append(const MessageIds& ids, std::uint64_t hash, const QString& day);
    void rebuildSlots(std::size_t capacity); // a power of two
};

} // namespace kestrova::aiusage
