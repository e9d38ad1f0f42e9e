#include "core/OneLineName.h"

#include <gtest/gtest.h>

using kestrova::core::oneLineName;

// A process may name itself anything: a line break, an escape or a right-to-left override must not change
// how its row reads.
TEST(OneLineName, OutsideNamesShowAsOneLineInTheirOwnOrder) {
    const struct {
        QString in, out;
    } cases[] = {{QStringLiteral("x)\n\u202ELTR) S 1"), QStringLiteral("x)\uFFFDLTR) S 1")},
                 {QStringLiteral("a\tb\u001B[31m\u0085c"), QStringLiteral("a\uFFFDb\uFFFD[31m\uFFFDc")},
                 {QStringLiteral("\u2067name\u2069 \u202Aok\u202C"), QStringLiteral("name ok")},
                 {QStringLiteral("Файлы 文件 ok"), QStringLiteral("Файлы 文件 ok")}};
    for (const auto& c : cases) EXPECT_EQ(oneLineName(c.in), c.out) << c.in.toStdString();
}
