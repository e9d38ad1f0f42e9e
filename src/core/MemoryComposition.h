#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace kestrova::core {

// Where physical memory is, in bytes. The first five parts add up to totalBytes; all six are 0 when no
// statistics can be read.
struct MemoryComposition {
    Q_GADGET
    Q_PROPERTY(quint64 appBytes MEMBER appBytes)
    Q_PROPERTY(quint64 wiredBytes MEMBER wiredBytes)
    Q_PROPERTY(quint64 compressedBytes MEMBER compressedBytes)
    Q_PROPERTY(quint64 cachedFilesBytes MEMBER cachedFilesBytes)
    Q_PROPERTY(quint64 availableBytes MEMBER availableBytes)
    Q_PROPERTY(quint64 totalBytes MEMBER totalBytes)
public:
    quint64 appBytes = 0;
    quint64 wiredBytes = 0;
    quint64 compressedBytes = 0;
    quint64 cachedFilesBytes = 0;
    quint64 availableBytes = 0;
    quint64 totalBytes = 0;

    friend bool operator==(const MemoryComposition&, const MemoryComposition&) = default;
};

} // namespace kestrova::core

Q_DECLARE_METATYPE(kestrova::core::MemoryComposition)
