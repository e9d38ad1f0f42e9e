/*
 * Runs the AppleSMC client against a fake transport that holds a table of keys, so no controller
 * is needed. Reading a key takes two transport calls, one for its type and size and one for its
 * bytes; decode then turns type and bytes into an optional number, and readFans builds its table
 * from such reads. Failures surface as SMCError, whose text is compared whole. The client keeps
 * using the fake it was given, so keys changed after construction count from the next read.
 */
#include "hardware/AppleSMC.h"
#include "platform/fake/FakeSmcTransport.h"

#include <gtest/gtest.h>

using namespace kestrova;
using hardware::AppleSMC;
using hardware::SMCError;
using platform::fake::FakeSmcTransport;

namespace {

// Takes ints because a value such as 0xe8 in a braced list of char would be a narrowing error
// where char is signed.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

QString messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const SMCError& e) {
        return e.message();
    }
    // Matches none of the expected messages, so a call that fails to throw shows up as a mismatch.
    return QStringLiteral("(no error)");
}

} // namespace

TEST(AppleSMCDecode, TypeTable) {
    struct Case {
        const char* type;
        QByteArray bytes;
        std::optional<double> value;
    };
    // 41.25 has an exact binary form, so the decoded value can be compared for equality. The bytes
    // are copied in the machine's own order.
    float f = 41.25f;
    const QByteArray flt(reinterpret_cast<const char*>(&f), 4);
    // ui16 is big-endian: 0x01, 0x02 is 256 + 2 = 258. fpe2 is big-endian with two fraction bits:
    // 0x1ce8 is 7400, and 7400 / 4 = 1850. ui8 takes the first byte and ignores the 9 after it.
    // Too few bytes for the wider types, or an unlisted type, give no value.
    const Case cases[] = {
        {"ui8 ", bytes({7, 9}), 7.0},
        {"ui8 ", {}, 0.0}, // no bytes is a value, not absent
        {"ui16", bytes({0x01, 0x02}), 258.0},
        {"ui16", bytes({0x01}), std::nullopt},
        {"flt ", flt, 41.25},
        {"flt ", flt.left(3), std::nullopt},
        {"fpe2", bytes({0x1c, 0xe8}), 1850.0},
        {"fpe2", bytes({0x1c}), std::nullopt},
        {"sp78", bytes({0x30, 0x80}), std::nullopt}, // signed fixed point is outside the table
        {"ui8", bytes({1}), std::nullopt},           // compared exactly, trailing space included
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppleSMC::decode(QString::fromLatin1(c.type), c.bytes), c.value) << c.type << " " << c.bytes.size();
}

TEST(AppleSMCClient, BlockLayoutAndByteCaps) {
    FakeSmcTransport smc;
    smc.set("TC0P", "flt ", QByteArray(40, '\x01'));
    smc.keys["TC0P"].dataSize = 40;
    smc.set("TZ00", "ui8 ", {});
    AppleSMC client(smc);

    const auto raw = client.readBytes("TC0P");
    EXPECT_EQ(raw.bytes.size(), 32); // a larger data size yields exactly 32
    EXPECT_EQ(raw.dataSize, 40u);
    EXPECT_EQ(raw.dataType, "flt ");
    ASSERT_EQ(smc.inputs.size(), 2);
    // The key as one big-endian value stored natively: the block reads it backwards.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(smc.inputs[0].data()), 4), QByteArray("P0CT"));
    // Byte 42 carries the command: 9 asks for key information, 5 reads the data. The error texts
    // further down name the same numbers.
    EXPECT_EQ(smc.inputs[0][42], 9);
    EXPECT_EQ(smc.inputs[1][42], 5);
    std::uint32_t size = 0;
    std::memcpy(&size, smc.inputs[1].data() + 28, 4);
    // The size learned from the first call is passed on unchanged at offset 28; the cap of 32
    // applies to the bytes returned, not to the request.
    EXPECT_EQ(size, 40u);

    EXPECT_EQ(client.readBytes("TZ00").bytes.size(), 0); // data size 0 yields none
    EXPECT_EQ(client.readValue("TZ00"), 0.0);
}

TEST(AppleSMCClient, KeysOfOtherLengthsFailBeforeAnyCall) {
    FakeSmcTransport smc;
    smc.set("FNum", "ui8 ", bytes({11}));
    AppleSMC client(smc);
    for (const QString& key : {QStringLiteral("TC0"), QStringLiteral("F10Ac"), QStringLiteral("")}) {
        const int before = smc.calls;
        EXPECT_EQ(messageOf([&] { client.readValue(key); }), "Invalid SMC key: " + key + ".");
        // An unchanged count shows that the length is checked before the transport is touched.
        EXPECT_EQ(smc.calls, before);
    }
    // Eleven fans: fan 10's speed key has five characters, which fails the whole table.
    for (int n = 0; n < 10; ++n)
        for (const char* k : {"F%1Ac", "F%1Mn", "F%1Mx"}) smc.set(QString::fromLatin1(k).arg(n), "fpe2", bytes({0, 4}));
    EXPECT_EQ(messageOf([&] { client.readFans(); }), "Invalid SMC key: F10Ac.");
}

TEST(AppleSMCClient, FailedCallsAndTheirTexts) {
    FakeSmcTransport smc;
    smc.set("TB0T", "flt ", bytes({0, 0, 0, 0}));
    // The three keys fail at different points: here the call succeeds but the controller's reply
    // carries an error result, TC0D fails in the information call itself, and TC0C gets past that
    // and fails in the data call.
    smc.keys["TB0T"].infoResult = 0x84;
    smc.set("TC0D", "flt ", bytes({0, 0, 0, 0}));
    smc.keys["TC0D"].infoCode = -5;
    smc.set("TC0C", "flt ", bytes({0, 0, 0, 0}));
    smc.keys["TC0C"].readCode = -13;
    AppleSMC client(smc);
    // The controller's 0x84 is not passed on; it is reported as kIOReturnError, worded "general
    // error". Transport codes such as -5 appear as numbers.
    EXPECT_EQ(messageOf([&] { client.readValue("TB0T"); }),
              "SMC call failed for key TB0T (selector 2, command 9): general error.");
    EXPECT_EQ(messageOf([&] { client.readValue("TC0D"); }),
              "SMC call failed for key TC0D (selector 2, command 9): code -5.");
    EXPECT_EQ(messageOf([&] { client.readValue("TC0C"); }),
              "SMC call failed for key TC0C (selector 2, command 5): code -13.");
    try {
        client.readValue("TB0T");
    } catch (const SMCError& e) {
        EXPECT_EQ(e.code(), platform::kIOReturnError);
        EXPECT_EQ(e.selector(), 2u);
        EXPECT_EQ(e.command(), 9);
    }
    // The connection stays usable after a failed key.
    smc.set("TA0P", "ui8 ", bytes({30}));
    EXPECT_EQ(client.readValue("TA0P"), 30.0);
}

TEST(AppleSMCClient, OpeningAndTheFanTable) {
    FakeSmcTransport smc;
    // The first member says whether the device was found, the second is the code from opening it,
    // where 0 means success.
    smc.opened = {false, 0};
    EXPECT_EQ(messageOf([&] { AppleSMC client(smc); }), "Unable to find AppleSMC.");
    smc.opened = {true, -13};
    EXPECT_EQ(messageOf([&] { AppleSMC client(smc); }), "Failed to open AppleSMC connection: code -13.");
    EXPECT_EQ(smc.closes, 0); // nothing was opened

    smc.opened = {true, 0};
    {
        // The inner scope makes the destructor run before the final check that the connection was
        // closed once.
        AppleSMC client(smc);
        smc.set("FNum", "ui8 ", bytes({0}));
        EXPECT_EQ(messageOf([&] { client.readFans(); }), "No fans were reported by AppleSMC.");
        // A ui8 without bytes decodes to 0, so it ends in the same error as a reported count of 0.
        smc.set("FNum", "ui8 ", {});
        EXPECT_EQ(messageOf([&] { client.fanCount(); }), "No fans were reported by AppleSMC.");

        smc.set("FNum", "ui8 ", bytes({2}));
        smc.set("F0Ac", "fpe2", bytes({0x1c, 0xe8}));
        smc.set("F0Mn", "fpe2", bytes({0x12, 0xc0}));
        smc.set("F0Mx", "fpe2", bytes({0x5d, 0xc0}));
        // An undecodable value empties just its own field: sp78 is not a known type, and the
        // single byte of F1Mn is too short for fpe2. The ui16 maximum 0x1770 is 6000 as it stands,
        // without the division by 4.
        smc.set("F1Ac", "sp78", bytes({0x1c, 0xe8}));
        smc.set("F1Mn", "fpe2", bytes({0x12}));
        smc.set("F1Mx", "ui16", bytes({0x17, 0x70}));
        smc.calls = 0;
        const auto fans = client.readFans();
        // Two calls for FNum plus two for each of the six fan keys make 14; the counter was reset
        // because earlier reads had raised it.
        EXPECT_EQ(smc.calls, 2 + 6 * 2);
        ASSERT_EQ(fans.size(), 2);
        EXPECT_EQ(fans[0], (core::FanReading{0, 1850.0, 1200.0, 6000.0}));
        EXPECT_EQ(fans[1], (core::FanReading{1, std::nullopt, std::nullopt, 6000.0}));

        // A missing key (the controller answers key information with a result) fails the table whole.
        smc.keys.remove("F1Mx");
        EXPECT_EQ(messageOf([&] { client.readFans(); }),
                  "SMC call failed for key F1Mx (selector 2, command 9): general error.");
    }
    EXPECT_EQ(smc.closes, 1);
}
