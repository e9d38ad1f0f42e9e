/*
 * Keeps a set of message and request id pairs, each with a day, in a hash table over compact
 * storage. Lookups probe the table for an entry index, then compare the hash and both id texts
 * held in the blocks. Additions append text and entry first and then fill the free slot the probe
 * found. Data is shared between copies, so the changing methods look things up through const
 * access and detach only when they have something to write.
 */
#include "aiusage/CountedMessages.h"

#include <algorithm>

namespace kestrova::aiusage {

namespace {
// Characters per block of ids: 64 KiB, a few thousand messages.
constexpr std::size_t blockChars = 32 * 1024;
} // namespace

// The seed is fixed at 0, so equal ids hash alike in every set and a stored hash can be reused
// when slots are rebuilt or entries are carried over.
std::uint64_t CountedMessages::hashOf(QStringView messageId, QStringView requestId) {
    return qHashMulti(0, messageId, requestId);
}

qsizetype CountedMessages::find(QStringView messageId, QStringView requestId, std::size_t* slot) const {
    const Data& d = *d_;
    if (d.table.empty()) return -1;
    const std::uint64_t hash = hashOf(messageId, requestId);
    const std::size_t mask = d.table.size() - 1;
    // The mask wraps the probe from the last slot to the first. The loop ends only at a match or a
    // free slot, so the table must never be full.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t at = d.table[i];
        if (at == 0) {
            if (slot) *slot = i;
            return -1;
        }
        const Entry& e = d.entries[at - 1];
        if (e.hash == hash && messageIdOf(e) == messageId && requestIdOf(e) == requestId) {
            if (slot) *slot = i;
            return static_cast<qsizetype>(at - 1);
        }
    }
}

std::optional<QString> CountedMessages::day(const MessageIds& ids) const {
    const qsizetype at = find(ids.messageId, ids.requestId);
    if (at < 0) return std::nullopt;
    return d_->days[d_->entries[static_cast<std::size_t>(at)].day];
}

// Stores each day text once. Days are only appended, so indexes held by entries stay valid.
std::uint32_t CountedMessages::dayIndex(Data& d, const QString& day) {
    const auto known = d.dayIndexes.constFind(day);
    if (known != d.dayIndexes.constEnd()) return *known;
    d.days.append(day);
    return *d.dayIndexes.insert(day, static_cast<std::uint32_t>(d.days.size() - 1));
}

// The capacity must also exceed the entry count, or the probe would not end. With 16 slots, a hash
// of 35 starts at slot 3 and moves to 4 if that is taken.
void CountedMessages::rebuildSlots(Data& d, std::size_t capacity) {
    d.table.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t n = 0; n < d.entries.size(); ++n) {
        std::size_t i = d.entries[n].hash & mask;
        while (d.table[i] != 0)
            i = (i + 1) & mask;
        d.table[i] = static_cast<std::uint32_t>(n + 1);
    }
}

void CountedMessages::append(Data& d, QStringView messageId, QStringView requestId, std::uint64_t hash,
                             std::uint32_t day) {
    const std::size_t length = static_cast<std::size_t>(messageId.size() + requestId.size());
    if (d.blocks.empty() || d.blocks.back().capacity() - d.blocks.back().size() < length) {
        d.blocks.emplace_back();
        d.blocks.back().reserve(std::max(length, blockChars)); // a longer pair of ids gets a block of its own
    }
    std::vector<char16_t>& block = d.blocks.back();
    // Built before the text goes in, while the block's size is still the offset where the message
    // id will start.
    const Entry e{hash, static_cast<std::uint32_t>(d.blocks.size() - 1), static_cast<std::uint32_t>(block.size()),
                  static_cast<std::uint32_t>(messageId.size()), static_cast<std::uint32_t>(requestId.size()), day};
    block.insert(block.end(), messageId.utf16(), messageId.utf16() + messageId.size());
    block.insert(block.end(), requestId.utf16(), requestId.utf16() + requestId.size());
    d.entries.push_back(e);
}

bool CountedMessages::add(const MessageIds& ids, const QString& day) {
    std::size_t slot = 0;
    if (find(ids.messageId, ids.requestId, &slot) >= 0) return false;
    Data& d = *d_; // a copy of its own from here on
    // At most half the table in use, so that a probe ends soon.
    if (2 * (d.entries.size() + 1) > d.table.size()) {
        // The first entry makes 16 slots; the ninth needs 18 and doubles them to 32. Every slot
        // may move, so the free one is looked up again.
        rebuildSlots(d, std::max<std::size_t>(16, 2 * d.table.size()));
        find(ids.messageId, ids.requestId, &slot);
    }
    append(d, ids.messageId, ids.requestId, hashOf(ids.messageId, ids.requestId), dayIndex(d, day));
    // The size after the append is the new entry's index + 1, as the table stores it.
    d.table[slot] = static_cast<std::uint32_t>(d.entries.size());
    return true;
}

void CountedMessages::set(const MessageIds& ids, const QString& day) {
    if (const qsizetype at = find(ids.messageId, ids.requestId); at >= 0) {
        // Detaching copies the entries in order, so the index found before still holds.
        Data& d = *d_;
        d.entries[static_cast<std::size_t>(at)].day = dayIndex(d, day);
    } else {
        add(ids, day);
    }
}

void CountedMessages::removeBefore(const QString& earliest) {
    const Data& old = *std::as_const(d_);
    // Days that no entry uses any more may remain after set, so this can cause a needless rebuild
    // but never miss an entry to drop.
    if (std::none_of(old.days.cbegin(), old.days.cend(), [&](const QString& day) { return day < earliest; })) return;
    QSharedDataPointer<Data> kept(new Data);
    Data& d = *kept;
    for (const Entry& e : old.entries) {
        const QString& day = old.days[e.day];
        if (day < earliest) continue;
        append(d, messageIdOf(e), requestIdOf(e), e.hash, dayIndex(d, day));
    }
    std::size_t capacity = 16;
    // 20 entries need 40 slots and get 64, which keeps the table at most half full.
    while (capacity < 2 * d.entries.size())
        capacity *= 2;
    rebuildSlots(d, capacity);
    // Assigned last, because the loop reads the ids out of the old data through d_.
    d_ = kept;
}

bool operator==(const CountedMessages& a, const CountedMessages& b) {
    if (a.d_ == b.d_) return true;
    if (a.size() != b.size()) return false;
    for (const CountedMessages::Entry& e : std::as_const(a.d_)->entries) {
        // Ids are unique within a set, so with equal sizes one direction is enough. Days are
        // compared as text, since the same day can have different indexes in the two sets.
        const qsizetype at = b.find(a.messageIdOf(e), a.requestIdOf(e));
        if (at < 0 || std::as_const(b.d_)->days[std::as_const(b.d_)->entries[static_cast<std::size_t>(at)].day] !=
                          std::as_const(a.d_)->days[e.day])
            return false;
    }
    return true;
}

} // namespace kestrova::aiusage
