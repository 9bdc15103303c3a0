/*
 * Tests text complements, the slots in a long text where a value is stated. The tests cover how a
 * complement renders as one line, when it counts as still open, how the rich-text builder embeds
 * it as a run, and how an item's edit-state snapshot restores an entry. Make is the shared builder
 * the cases use to create complements.
 */
#include "model/GaebModel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds a complement of the given kind with the label "1". Caption, body and tail each become one
// paragraph holding a single run, or no paragraph at all when their text is empty.
TTextComplement Make(TComplKind Kind, std::string_view Caption, std::string_view Body, std::string_view Tail,
    bool Empty = false)
{
    auto part = [](std::string_view S) {
        TRichText t;
        if (!S.empty())
            t.push_back(TRichPara{{TRun(U(S))}, nullptr});
        return t;
    };
    TTextComplement c;
    c.Kind = Kind;
    c.MarkLbl = u"1";
    c.Caption = part(Caption);
    c.Body = part(Body);
    c.Tail = part(Tail);
    c.Empty = Empty;
    return c;
}

} // namespace

TEST(TextComplement, LineAndOpenState)
{
    // An empty body marked Empty renders as two ellipsis characters, kept inside quotes such as
    // ''. A bidder's complement is open while it is marked Empty or its body is a line of dots.
    // The owner's cases here are all closed, even one whose body is dots.
    struct {
        TComplKind Kind;
        const char* Caption;
        const char* Body;
        const char* Tail;
        bool Empty;
        const char* Line;
        bool Open;
    } cases[] = {
        {ckBidder, "Breite von ", "...........", " cm.", false, "Breite von ........... cm.", true},
        {ckBidder, "Typ:", "", "", true, "Typ: ……", true},
        {ckBidder, "Typ:", "''", "", true, "Typ: '……'", true},
        {ckBidder, "", "", "", true, "……", true},
        {ckBidder, "Hersteller:", "Muster", "", false, "Hersteller: Muster", false},
        // Marked empty, a value is still no value.
        {ckBidder, "", "Muster", "", true, "Muster", true},
        {ckOwner, "Bodenklasse:", "3-5", "(gemaess Bodengutachten)", false, "Bodenklasse: 3-5 (gemaess Bodengutachten)", false},
        {ckOwner, "Nr ", "'Bügel'", ".", false, "Nr 'Bügel'.", false},
        {ckOwner, "", "...", "", false, "...", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        const TTextComplement t = Make(c.Kind, c.Caption, c.Body, c.Tail, c.Empty);
        EXPECT_EQ(ComplementText(t), U(c.Line));
        EXPECT_EQ(t.IsOpen(), c.Open);
        // ComplementLine splits the same line into caption, body and tail. Only their
        // concatenation is checked, so where the spaces fall between the parts is left free.
        const TComplementLine l = ComplementLine(t);
        EXPECT_EQ(l.Caption + l.Body + l.Tail, U(c.Line));
    }
}

TEST(TextComplement, BuilderMakesARunOfItsOwnThatFollowsItsValue)
{
    // The complement sits between two plain runs and must stay a run of its own, at index 1. That
    // lets FindComplements locate it and lets a value replace just that run.
    TRichBuilder b;
    b.AddText(u"Produkt: '", TRunStyle());
    b.AddComplement(Make(ckBidder, "", "", "", true));
    b.AddText(u"'", TRunStyle());
    TRichText paras = b.Build();
    ASSERT_EQ(paras.size(), 1u);
    ASSERT_EQ(paras[0].Runs.size(), 3u);
    EXPECT_EQ(paras[0].PlainText(), u"Produkt: '\u2026\u2026'");
    const std::vector<TComplementAt> at = FindComplements(paras);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0].Run, 1u);

    // A copy of the text owns its complement: filling one leaves the other open.
    TRichText copy = paras;
    // Writing through the copy must leave paras untouched. Each run holds its own complement
    // object, so copying the text copies the complements too.
    SetComplementValue(copy[0].Runs[1], u"Muster X");
    EXPECT_EQ(copy[0].PlainText(), u"Produkt: 'Muster X'");
    EXPECT_FALSE(copy[0].Runs[1].Compl->IsOpen());
    EXPECT_TRUE(paras[0].Runs[1].Compl->IsOpen());
    EXPECT_FALSE(copy == paras);
    // A value of blanks only counts as no value: the complement becomes Empty again and renders as
    // the original placeholder.
    SetComplementValue(copy[0].Runs[1], u"  ");
    EXPECT_TRUE(copy[0].Runs[1].Compl->Empty);
    EXPECT_EQ(copy[0].PlainText(), paras[0].PlainText());
}

TEST(TextComplement, EditStateRestoresAnEntry)
{
    TGaebItem item(gkPosition);
    TRichBuilder b;
    b.AddComplement(Make(ckBidder, "Typ:", "", "", true));
    item.Langtext = b.Build();
    // The snapshot is taken before the edit. ApplyTo must undo both the value and the
    // ComplementsEdited flag that SetComplementValue sets. {0, 0} addresses the complement in run
    // 0 of paragraph 0, the run checked below.
    const TItemEditState before = TItemEditState::Of(item, true);
    item.SetComplementValue({0, 0}, u"A");
    EXPECT_TRUE(item.ComplementsEdited);
    EXPECT_FALSE(item.LangtextUnchanged());
    before.ApplyTo(item);
    EXPECT_FALSE(item.ComplementsEdited);
    EXPECT_TRUE(item.Langtext.Paras()[0].Runs[0].Compl->IsOpen());
    EXPECT_EQ(ParasToPlain(item.Langtext), u"Typ: \u2026\u2026");
}
