/*
 * Tests the parsing of a sort text into a sort key and an order, and the sorting, insertion and
 * lookup of identifiers in pointer arrays. The parse cases run from one table, each against a
 * fresh command whose output lines hold the error report. The array tests share three identifiers
 * on the stack, and the arrays hold only pointers to them.
 */
#include <gtest/gtest.h>

#include "command/Identifier.h"
#include "command/UtilIdentifier.h"
#include "foundation/UtilString.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

TEST(UtilIdentifier, ParseSort) {
    using S = TIdentifierSort;
    using O = TIdentifierOrder;
    const struct {
        const char16_t* Text;
        bool Ok;
        S Sort;
        O Order;
        // Compared only when Ok is false. Sort and Order are compared only when it is true, so
        // their values in failing rows are not read.
        TStringList Output;
    } cases[] = {
        {u"NAME", true, S::isName, O::ioAscending, {}},
        {u"CAP3.D", true, S::isCaption3, O::ioDescending, {}},
        {u"CAPTION10.ASCENDING", true, S::isCaption10, O::ioAscending, {}},
        {u"NUMBER.DESC", true, S::isNumber, O::ioDescending, {}},
        {u"DIMENSION.A", true, S::isName, O::ioAscending, {}},
        {u"NAME.UP", false, S::isName, O::ioAscending, {u"Error: Invalid order.", u"Order=UP"}},
        {u"A.B.C", false, S::isName, O::ioAscending, {u"Error: Invalid sort.", u"Sort=A.B.C"}},
        {u"COLOR", false, S::isName, O::ioAscending, {u"Error: Invalid sort.", u"Sort=COLOR"}},
        {u"CAP11", false, S::isName, O::ioAscending, {u"Error: Invalid sort.", u"Sort=CAP11"}},
    };
    for (const auto& c : cases) {
        test::TTestDataCommand command;
        S sort;
        O order;
        // The dimension name passed here is itself a sort word: DIMENSION.A matches it whatever
        // the case and gives isName.
        EXPECT_EQ(IdentifierParseSort(command.Output(), u"Dimension", c.Text, sort, order), c.Ok) << StrToUtf8(c.Text);
        if (c.Ok) {
            EXPECT_EQ(sort, c.Sort);
            EXPECT_EQ(order, c.Order);
        } else {
            EXPECT_EQ(command.Output().Lines(), c.Output);
        }
    }
}

TEST(UtilIdentifier, SortAndInsertByNumber) {
    TIdentifier a, b, c;
    a.SetNumber(1002);
    b.SetNumber(1000);
    c.SetNumber(1001);
    a.SetName(u"b");
    b.SetName(u"C");
    c.SetName(u"a");
    TIdentifierArray array{&a, &b, &c};
    IdentifierSortArray(TIdentifierSort::isNumber, TIdentifierOrder::ioNone, array);  // ioNone sorts descending
    EXPECT_EQ(array, (TIdentifierArray{&a, &c, &b}));
    // Names compare without regard to case: a, b, C gives c, a, b, while a comparison by character
    // code would put C first.
    IdentifierSortArray(TIdentifierSort::isName, TIdentifierOrder::ioAscending, array);
    EXPECT_EQ(array, (TIdentifierArray{&c, &a, &b}));

    TIdentifierArray sorted;
    EXPECT_TRUE(IdentifierInsert(&a, sorted));
    EXPECT_TRUE(IdentifierInsert(&b, sorted));
    EXPECT_TRUE(IdentifierInsert(&c, sorted));
    // 1001 is already in the array, so the insert answers false and adds nothing.
    EXPECT_FALSE(IdentifierInsert(&c, sorted));
    EXPECT_EQ(sorted, (TIdentifierArray{&b, &c, &a}));
    EXPECT_TRUE(IdentifierExists(1001, sorted));
    EXPECT_FALSE(IdentifierExists(1003, sorted));
}

}  // namespace
}  // namespace molvex
