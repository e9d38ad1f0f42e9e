#include "aiusage/CountedMessages.h"

#include <QHash>
#include <algorithm>
#include <cstring>

namespace kestrova::aiusage {

std::uint64_t CountedMessages::hashOf(QStringView messageId, QStringView requestId) {
    return qHashMulti(0, messageId, requestId);
}

bool CountedMessages::matches(const Entry& e, QStringView messageId, QStringView requestId) const {
    if (e.messageLength != static_cast<std::size_t>(messageId.size()) ||
        e.requestLength != static_cast<std::size_t>(requestId.size()))
        return false;
    const char16_t* at = text_.data() + e.start;
    return std::equal(messageId.begin(), messageId.end(), at, [](QChar a, char16_t b) { return a.unicode() == b; }) &&
           std::equal(requestId.begin(), requestId.end(), at + e.messageLength,
                      [](QChar a, char16_t b) { return a.unicode() == b; });
}

qsizetype CountedMessages::find(QStringView messageId, QStringView requestId, std::size_t* slot) const {
    if (slots_.empty()) return -1;
    const std::uint64_t hash = hashOf(messageId, requestId);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t at = slots_[i];
        if (at == 0) {
            if (slot) *slot = i;
            return -1;
        }
        const Entry& e = entries_[at - 1];
        if (e.hash == hash && matches(e, messageId, requestId)) {
            if (slot) *slot = i;
            return static_cast<qsizetype>(at - 1);
        }
    }
}

std::optional<QString> CountedMessages::day(const MessageIds& ids) const {
    const qsizetype at = find(ids.messageId, ids.requestId);
    if (at < 0) return std::nullopt;
    return days_[entries_[static_cast<std::size_t>(at)].day];
}

std::uint32_t CountedMessages::dayIndex(const QString& day) {
    const auto known = dayIndexes_.constFind(day);
    if (known != dayIndexes_.constEnd()) return *known;
    days_.append(day);
    return *dayIndexes_.insert(day, static_cast<std::uint32_t>(days_.size() - 1));
}

void CountedMessages::rebuildSlots(std::size_t capacity) {
    slots_.assign(capacity, 0);
    const std::size_t mask = capacity - 1;
    for (std::size_t n = 0; n < entries_.size(); ++n) {
        std::size_t i = entries_[n].hash & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(n + 1);
    }
}

void CountedMessages::append(const MessageIds& ids, std::uint64_t hash, const QString& day) {
    const Entry e{hash, text_.size(), static_cast<std::uint32_t>(ids.messageId.size()),
                  static_cast<std::uint32_t>(ids.requestId.size()), dayIndex(day)};
    text_.insert(text_.end(), ids.messageId.utf16(), ids.messageId.utf16() + ids.messageId.size());
    text_.insert(text_.end(), ids.requestId.utf16(), ids.requestId.utf16() + ids.requestId.size());
    entries_.push_back(e);
}

bool CountedMessages::add(const MessageIds& ids, const QString& day) {
    // At most half the slots in use, so that a probe ends soon.
    if (2 * (entries_.size() + 1) > slots_.size()) rebuildSlots(std::max<std::size_t>(16, 2 * slots_.size()));
    std::size_t slot = 0;
    if (find(ids.messageId, ids.requestId, &slot) >= 0) return false;
    append(ids, hashOf(ids.messageId, ids.requestId), day);
    slots_[slot] = static_cast<std::uint32_t>(entries_.size());
    return true;
}

void CountedMessages::set(const MessageIds& ids, const QString& day) {
    if (const qsizetype at = find(ids.messageId, ids.requestId); at >= 0)
        entries_[static_cast<std::size_t>(at)].day = dayIndex(day);
    else
        add(ids, day);
}

void CountedMessages::removeBefore(const QString& earliest) {
    std::vector<bool> keepDay(static_cast<std::size_t>(days_.size()));
    for (qsizetype i = 0; i < days_.size(); ++i)
        keepDay[static_cast<std::size_t>(i)] = !(days_[i] < earliest);
    if (std::all_of(keepDay.begin(), keepDay.end(), [](bool keep) { return keep; })) return;
    QStringList days;
    std::vector<std::uint32_t> dayMap(keepDay.size());
    dayIndexes_.clear();
    for (std::size_t i = 0; i < keepDay.size(); ++i) {
        if (!keepDay[i]) continue;
        dayMap[i] = static_cast<std::uint32_t>(days.size());
        days.append(days_[static_cast<qsizetype>(i)]);
        dayIndexes_.insert(days.last(), dayMap[i]);
    }
    std::vector<char16_t> text;
    std::vector<Entry> entries;
    for (const Entry& e : entries_) {
        if (!keepDay[e.day]) continue;
        Entry kept = e;
        kept.start = text.size();
        kept.day = dayMap[e.day];
        text.insert(text.end(), text_.begin() + static_cast<std::ptrdiff_t>(e.start),
                    text_.begin() + static_cast<std::ptrdiff_t>(e.start + e.messageLength + e.requestLength));
        entries.push_back(kept);
    }
    text_ = std::move(text);
    entries_ = std::move(entries);
    days_ = std::move(days);
    std::size_t capacity = 16;
    while (capacity < 2 * entries_.size())
        capacity *= 2;
    rebuildSlots(capacity);
}

bool operator==(const CountedMessages& a, const CountedMessages& b) {
    if (a.size() != b.size()) return false;
    for (const CountedMessages::Entry& e : a.entries_) {
        const QStringView messageId(a.text_.data() + e.start, e.messageLength);
        const QStringView requestId(a.text_.data() + e.start + e.messageLength, e.requestLength);
        const qsizetype at = b.find(messageId, requestId);
        if (at < 0 || b.days_[b.entries_[static_cast<std::size_t>(at)].day] != a.days_[e.day]) return false;
    }
    return true;
}

} // namespace kestrova::aiusage
