#pragma once

#include "platform/AllocatorHeap.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

namespace kestrova::core {

// Hands freed heap pages back to the system once a load has gone. Thousands of closed connections' rows,
// or a section's tables, are freed by whichever view or thread last let go of them, seconds apart, and the
// pages between the blocks still in use stay resident until the heap is asked; so the heap is looked at
// every few seconds and released whenever enough has been freed since the last release, whatever freed it.
class HeapRelease : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds interval{5};
    // Freed since the last release (less what was allocated again) before the next one is worth its walk.
    static constexpr std::uint64_t releaseAfterBytes = 8ull << 20;

    explicit HeapRelease(std::shared_ptr<platform::AllocatorHeap> heap, QObject* parent = nullptr);

    void start();
    void stop();
    // One look; true when it released.
    bool check();

private:
    std::shared_ptr<platform::AllocatorHeap> heap_;
    QTimer timer_;
    // The heap's free bytes just after the last release, lowered as they are allocated again.
    std::uint64_t floor_ = 0;
};

} // namespace kestrova::core
