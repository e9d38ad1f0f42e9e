#include "core/HeapRelease.h"

#include <algorithm>

namespace kestrova::core {

HeapRelease::HeapRelease(std::shared_ptr<platform::AllocatorHeap> heap, QObject* parent)
    : QObject(parent), heap_(std::move(heap)) {
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
}

void HeapRelease::start() {
    floor_ = heap_->freeBytes();
    timer_.start();
}

void HeapRelease::stop() {
    timer_.stop();
}

bool HeapRelease::check() {
    const std::uint64_t free = heap_->freeBytes();
    floor_ = std::min(floor_, free);
    if (free - floor_ < releaseAfterBytes) return false;
    heap_->release();
    // Released pages stay free blocks of the heap: only what is freed from now on counts.
    floor_ = heap_->freeBytes();
    return true;
}

} // namespace kestrova::core
