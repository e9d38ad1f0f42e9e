#include "platform/linux/ApplesmcTransport.h"

#include "TestEnv.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace kestrova;

namespace {

// The fixture keeps each key's key_at_index_* files in index/<n>/, since writing key_at_index of a
// plain file cannot make the driver answer; everything else is the driver's own layout.
class FixtureApplesmc final : public platform::linux_::ApplesmcTransport {
public:
    using ApplesmcTransport::ApplesmcTransport;

protected:
    bool selectIndex(int index) override {
        selected_ = device() + "/index/" + std::to_string(index);
        return true;
    }
};

platform::SmcTransport::Block request(const char* key, std::uint8_t command, std::uint32_t size = 0) {
    platform::SmcTransport::Block in{};
    const std::uint32_t code = (std::uint32_t(std::uint8_t(key[0])) << 24) | (std::uint32_t(std::uint8_t(key[1])) << 16) |
                               (std::uint32_t(std::uint8_t(key[2])) << 8) | std::uint8_t(key[3]);
    std::memcpy(in.data(), &code, 4);
    std::memcpy(in.data() + 28, &size, 4);
    in[42] = command;
    return in;
}

std::uint32_t at(const platform::SmcTransport::Block& b, size_t offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

} // namespace

TEST(ApplesmcTransport, AnswersKeyInformationAndBytesFromTheDriverFiles) {
    FixtureApplesmc smc(test::fixture("applesmc"));
    ASSERT_TRUE(smc.open().serviceFound);
    ASSERT_EQ(smc.open().code, 0);
    platform::SmcTransport::Block out{};
    ASSERT_EQ(smc.call(2, request("F0Ac", 9), out), 0);
    EXPECT_EQ(out[40], 0);
    EXPECT_EQ(at(out, 28), 2u);
    EXPECT_EQ(at(out, 32), 0x66706532u); // "fpe2"
    ASSERT_EQ(smc.call(2, request("F0Ac", 5, 2), out), 0);
    EXPECT_EQ(out[48], 0x1c);
    EXPECT_EQ(out[49], 0xe8);
    // A key the controller lacks answers with a result byte, as the controller does.
    ASSERT_EQ(smc.call(2, request("Tp01", 9), out), 0);
    EXPECT_NE(out[40], 0);
    EXPECT_NE(smc.call(3, request("F0Ac", 9), out), 0);

    platform::linux_::ApplesmcTransport none(test::fixture("hwmon-empty"));
    EXPECT_FALSE(none.open().serviceFound);
    EXPECT_EQ(none.errorText(-13), "Permission denied");
}
