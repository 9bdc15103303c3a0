/*
 * Checks FormatGrouped and FormatShort: a dot groups thousands and a comma marks decimals. Halves
 * round away from zero (0.125 gives "0,13"), though 1.005 gives "1,00". Tiny negatives print
 * without a minus sign, 999.995 carries to "1.000,00", and the short form drops trailing zeros
 * (7.5 gives "7,5", 19 gives "19").
 */
#include "model/NumberFormat.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberFormat, GroupedAndShortForms)
{
    struct Case { double v; int decimals; bool grouped; std::u16string expected; };
    const Case cases[] = {
        {1234.5, 2, true, u"1.234,50"},
        {0, 2, true, u"0,00"},
        {-3.5, 2, true, u"-3,50"},
        {1, 3, true, u"1,000"},
        {12345.6789, 3, true, u"12.345,679"},
        {1234567.891, 2, true, u"1.234.567,89"},
        {0.125, 2, true, u"0,13"},
        {1.005, 2, true, u"1,00"},
        {-0.001, 2, true, u"0,00"},
        {999.995, 2, true, u"1.000,00"},
        {0.0001234, 2, true, u"0,00"},
        {19, 2, false, u"19"},
        {7.5, 2, false, u"7,5"},
        {16.25, 2, false, u"16,25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(S8(c.grouped ? FormatGrouped(c.v, c.decimals) : FormatShort(c.v, c.decimals)), S8(c.expected));
    }
}

} // namespace
