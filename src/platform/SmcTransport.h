#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace kestrova::platform {

// The system management controller's driver: one connection, and a structure call that exchanges one
// 80-byte parameter block each way. Only Intel Macs have one on Linux (the applesmc driver).
class SmcTransport {
public:
    using Block = std::array<std::uint8_t, 80>;

    // What opening found: no controller at all, or a controller whose connection failed with `code`.
    struct Opened {
        bool serviceFound = false;
        std::int32_t code = 0; // 0: open
    };

    virtual ~SmcTransport() = default;
    virtual Opened open() = 0;
    // Returns the driver's return code (0: done); `output` holds the reply block.
    virtual std::int32_t call(std::uint32_t selector, const Block& input, Block& output) = 0;
    virtual void close() = 0;
    // The platform's text for a return code.
    virtual QString errorText(std::int32_t code) const = 0;

    static std::shared_ptr<SmcTransport> makeDefault();
};

// The driver's general failure code, reported when a key-information reply carries a result or status.
inline constexpr std::int32_t kIOReturnError = static_cast<std::int32_t>(0xE00002BCu);

} // namespace kestrova::platform
