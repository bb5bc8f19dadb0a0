// Decks from outside: integer-valued fields that are not finite or do not
// fit an int, and counts that declare more lines than the deck holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>

#include "tests/trans/krv7zep/cards/cards_fixture.h"
#include "trans/krv7zep/cards/cardint.h"

namespace {

using cardtest::CardDeckTest;

// One card line: the 8-column keyword (or blanks) and 16-column fields.
std::string cardLine(const char* keyword, std::initializer_list<const char*> fields) {
  // Holds eight characters and the terminator, so a keyword longer than eight is cut and a shorter
  // one is padded with blanks.
  char lead[9];
  std::snprintf(lead, sizeof lead, "%-8s", keyword);
  std::string line = lead;
  // Each field is right-aligned in its own 16 columns, and text beyond 16 characters is cut, so
  // one long field cannot shift those after it.
  for (const char* f : fields) {
    char field[17];
    std::snprintf(field, sizeof field, "%16s", f);
    line += field;
  }
  // The newline lets calls be joined with + into a deck. An empty keyword gives a continuation
  // line that starts with eight blanks.
  return line + "\n";
}

// The limits are tested on the truncated value, not the raw one: 2147483647.9 lies above the
// largest int but truncates to 2147483647 and fits, while 2147483648.0 is the first value refused.
TEST(ZepFieldInt, TruncatesTowardZeroWhatFitsAndRefusesTheRest) {
  struct Case {
    double value;
    bool fits;
    int truncated;
  };
  // The smallest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an
  // int. A refused value is paired with 0, which is also what zepInt must return for it.
  const Case cases[] = {
      {3.9, true, 3},
      {-3.9, true, -3},
      {2147483647.0, true, 2147483647},
      {2147483647.9, true, 2147483647},
      {-2147483648.0, true, -2147483647 - 1},
      {-2147483648.9, true, -2147483647 - 1},
      {2147483648.0, false, 0},
      {-2147483649.0, false, 0},
      {3e10, false, 0},
      {-1e12, false, 0},
      {std::numeric_limits<double>::infinity(), false, 0},
      {-std::numeric_limits<double>::infinity(), false, 0},
      {std::numeric_limits<double>::quiet_NaN(), false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zepFitsInt(c.value), c.fits) << c.value;
    EXPECT_EQ(zepInt(c.value), c.truncated) << c.value;
  }
  // A sum outside the int range gives 0 at either end instead of wrapping, and a sum that fits is
  // returned as it is.
  EXPECT_EQ(zepIntSum(-2147483647 - 1, -5), 0);
  EXPECT_EQ(zepIntSum(2147483647, 100000), 0);
  EXPECT_EQ(zepIntSum(7, 100000), 100007);
}

struct BadField {
  const char* name;  // test name
  std::string deck;
  const char* keyword;
  int line;  // of the field
  // The text .err prints after the word field. It can be a description or just a number, as in the
  // BNDOF case, where the message reads "field 1 = ".
  const char* field;
  // The default suits decks whose bad card comes first. A case that puts kNode in front has to
  // pass 2.
  int cardLine = 1;  // of the card, as .rej shows it
};

class BadFieldTest : public CardDeckTest, public ::testing::WithParamInterface<BadField> {};

// Each bad field is the card's read error: the deck stops, .err names the
// card, the line and the field; .rej holds no line of the card (rejected
// lines are those of unknown keywords) but the termination lines.
TEST_P(BadFieldTest, IsTheCardsReadError) {
  const BadField& b = GetParam();
  // The case name becomes the deck's file name, so each parameter reads a file of its own.
  readDeckText(std::string(b.name) + ".fem", b.deck);
  EXPECT_EQ(deck_->status(), kZepCardReadError);
  // The expected text stops at the equals sign, so the test does not depend on how infinity, NaN
  // or a huge number is printed.
  const std::string expect = std::string("Read error: ") + b.keyword + " card at line " + std::to_string(b.line) +
                             ": field " + b.field + " = ";
  EXPECT_NE(err().find(expect), std::string::npos) << err();
  // Rebuilds the prefix that a rejected line of this card would have, such as "[     2][BNBCD   ]
  // ". The widths must match those of the .rej writer, or the search for its absence would pass
  // without proving anything.
  char rejected[32];
  std::snprintf(rejected, sizeof rejected, "[%6d][%-8s] ", b.cardLine, b.keyword);
  EXPECT_EQ(rej().find(rejected), std::string::npos) << rej();
  // The termination text must be there, which shows that .rej was written and that the missing
  // prefix above is not due to an empty file.
  EXPECT_NE(rej().find("Translation terminated prior to reading [Line "), std::string::npos) << rej();
}

// A valid one-line card. In front of a bad card it moves the line numbers on by one; behind a
// short card it is the next card, where the count of available lines has to end.
const std::string kNode = cardLine("GCOORD", {"1.", "0.", "0.", "0."});

// The BelowModel cases use small negatives such as -5, which fit an int, so they are refused by
// the range of the field and not by the conversion. Most other cases hold values that no int can
// take, 2147483648 being the closest. IdMpcTermBelowModel writes its term lines as plain strings
// because their numbers stand in 10-column fields, which cardLine cannot produce.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadFieldTest,
    ::testing::Values(
        // ids
        BadField{"IdInf", kNode + cardLine("GCOORD", {"inf", "1.", "2.", "3."}), "GCOORD", 2, "node number", 2},
        BadField{"IdLarge", cardLine("GNODE", {"1.", "3e+10", "6.", "0."}), "GNODE", 1, "internal node number"},
        BadField{"IdNegative", cardLine("GNODE", {"-1e12", "1.", "6.", "0."}), "GNODE", 1, "external node number"},
        BadField{"IdNan", cardLine("GELREF1", {"nan", "1.", "0.", "0."}), "GELREF1", 1, "element number"},
        BadField{"IdGeneric", cardLine("BNDOF", {"-inf", "1.", "1.", "1."}), "BNDOF", 1, "1"},
        BadField{"IdSection", cardLine("GBOX", {"4e9", "1.", "1.", "1."}) + cardLine("", {"1.", "1.", "1.", "1."}),
                 "GBOX", 1, "GEONO"},
        BadField{"IdNodeOfElement",
                 cardLine("GELMNT1", {"1.", "1.", "15.", "0."}) + cardLine("", {"1.", "2147483648."}), "GELMNT1", 2,
                 "node number"},
        BadField{"IdNodeBelowModel", cardLine("GELMNT1", {"1.", "1.", "15.", "0."}) + cardLine("", {"1.", "-5."}),
                 "GELMNT1", 2, "node number"},
        BadField{"IdSetBelowModel",
                 cardLine("GBOX", {"-7.", "1.", "1.", "1."}) + cardLine("", {"1.", "1.", "1.", "1."}), "GBOX", 1,
                 "GEONO"},
        BadField{"IdSetNameBelowModel", cardLine("TDSETNAM", {"4.", "-3.", "0.", "0."}), "TDSETNAM", 1, "set number"},
        BadField{"IdGenericBelowModel", cardLine("MISOSEL", {"-5.", "2.1e11", "0.3", "7850."}), "MISOSEL", 1, "1"},
        BadField{"IdMpcDeclarationBelowModel",
                 cardLine("TEXT", {"12.", "-5.", "1.", "72."}) + cardLine("", {"1.", "1."}), "TEXT", 1, "subtype"},
        BadField{"IdPlateMaterialBelowModel",
                 cardLine("GSLPLATE", {"1.", "-5.", "1.2", "1."}) + cardLine("", {"0.", "1.", "100001.", "0."}),
                 "GSLPLATE", 1, "material number"},
        BadField{"IdStiffenerBelowModel",
                 cardLine("GSLSTIFF", {"-5.", "4.", "1.2", "1."}) + cardLine("", {"1.", "1.", "1.", "4."}) +
                     cardLine("", {"30."}),
                 "GSLSTIFF", 1, "number"},
        BadField{"IdLayeredShellBelowModel",
                 cardLine("GSLAYER", {"-5.", "4.", "1.", "2."}) + cardLine("", {"1001.", "1002."}), "GSLAYER", 1,
                 "shell number"},
        BadField{"IdSpacingBelowModel",
                 cardLine("GSEPSPEC", {"-5.", "0.", "2.", "0."}) + cardLine("", {"100.", "200."}), "GSEPSPEC", 1,
                 "spacing number"},
        BadField{"IdMpcTermBelowModel",
                 cardLine("TEXT", {"12.", "50.", "2.", "72."}) + "                 1         2         0         3\n" +
                     "                 0        -5         2         1         1         2\n",
                 "TEXT", 3, "dependent term"},
        BadField{"IdMaterialBelowModel", cardLine("GELREF1", {"1.", "-5.", "0.", "0."}), "GELREF1", 1,
                 "material number"},
        // counts
        BadField{"CountRecords", cardLine("DATE", {"1.", "0.", "3e+10", "72."}), "DATE", 1, "number of records"},
        BadField{"CountFields", cardLine("GSETMEMB", {"-inf", "1.", "1.", "1."}), "GSETMEMB", 1, "number of fields"},
        BadField{"CountMasses", cardLine("BNMASS", {"1.", "nan"}), "BNMASS", 1, "number of masses"},
        BadField{"CountOrder", cardLine("MGMASS", {"1.", "inf"}), "MGMASS", 1, "degrees of freedom"},
        // types
        BadField{"TypeElement", cardLine("GELMNT1", {"1.", "1.", "1e+20", "0."}), "GELMNT1", 1, "element type"},
        BadField{"TypeText", cardLine("TEXT", {"-3e+10", "0.", "1.", "72."}), "TEXT", 1, "type"},
        BadField{"TypeMember", cardLine("GSETMEMB", {"9.", "1.", "1.", "inf"}), "GSETMEMB", 1, "member type"},
        // codes
        BadField{"CodeLoadText", cardLine("TDLOAD", {"4.", "1.", "0.", "inf"}), "TDLOAD", 1, "text code"},
        BadField{"CodeSetName", cardLine("TDSETNAM", {"4.", "1.", "2.2e9", "0."}), "TDSETNAM", 1, "name code"},
        BadField{"CodeFixation",
                 cardLine("GELREF1", {"1.", "1.", "0.", "0."}) + cardLine("", {"0.", "0.", "0.", "0."}) +
                     cardLine("", {"0.", "-1e15", "0.", "0."}),
                 "GELREF1", 3, "fixation option"},
        BadField{"CodeConditionLarge",
                 kNode + cardLine("BNBCD", {"1.", "6.", "1.", "1e10"}) + cardLine("", {"1.", "1.", "1.", "1."}),
                 "BNBCD", 2, "code 2", 2},
        BadField{"CodeConditionNan",
                 kNode + cardLine("BNBCD", {"1.", "6.", "1.", "1."}) + cardLine("", {"1.", "nan", "1.", "1."}), "BNBCD",
                 3, "code 4", 2},
        BadField{"CountConditionCodes", kNode + cardLine("BNBCD", {"1.", "inf", "1.", "1."}), "BNBCD", 2,
                 "number of codes", 2}),
    [](const ::testing::TestParamInfo<BadField>& info) { return std::string(info.param.name); });

// Like BadField but without line numbers, since the test leaves the line out of the text it looks
// for.
struct ShortCard {
  const char* name;
  std::string deck;
  const char* keyword;
  const char* field;
};

class ShortCardTest : public CardDeckTest, public ::testing::WithParamInterface<ShortCard> {};

// A count of 1e9 (records, values, order, text lines) with only the lines
// before the next card: the card's read error, the next card left unread.
TEST_P(ShortCardTest, DeclaringMoreLinesThanFollowIsTheCardsReadError) {
  const ShortCard& c = GetParam();
  // The valid node card follows directly, so a reader that trusted the count would consume it as
  // data.
  readDeckText(std::string(c.name) + ".fem", c.deck + kNode);
  EXPECT_EQ(deck_->status(), kZepCardReadError);
  // Zero node cards show that the deck stopped at the short card and did not resume behind it.
  EXPECT_EQ(count("GCOORD  "), 0u);
  const std::string expect = std::string("Read error: ") + c.keyword + " card at line ";
  EXPECT_NE(err().find(expect), std::string::npos) << err();
  // The count 1e9 fits an int, so it passes the conversion and has to be caught by comparison with
  // what the deck holds. The text is cut before the number present, which differs from card to
  // card.
  EXPECT_NE(err().find(std::string("field ") + c.field + " = 1000000000 exceeds the"), std::string::npos) << err();
}

// A single text line behind the eight blank columns, standing against the 1e9 records declared.
const std::string kRecord = "        one record of text\n";

// The place of the count depends on the card: third field for DATE, TEXT and GSEPSPEC, second for
// BNMASS and MGSPRNG, fourth for TDSETNAM.
INSTANTIATE_TEST_SUITE_P(
    Counts, ShortCardTest,
    ::testing::Values(
        ShortCard{"Date", cardLine("DATE", {"1.", "0.", "1e9", "72."}) + kRecord, "DATE", "number of records"},
        ShortCard{"Text", cardLine("TEXT", {"1.", "0.", "1e9", "72."}) + kRecord, "TEXT", "number of records"},
        ShortCard{"TextMpc", cardLine("TEXT", {"12.", "1.", "1e9", "72."}) + kRecord, "TEXT", "number of records"},
        ShortCard{"Masses", cardLine("BNMASS", {"1.", "1e9", "1.", "1."}), "BNMASS", "number of masses"},
        ShortCard{"Spacings", cardLine("GSEPSPEC", {"1.", "0.", "1e9", "0."}), "GSEPSPEC", "number of spacings"},
        ShortCard{"Order", cardLine("MGSPRNG", {"1.", "1e9", "1.", "1."}), "MGSPRNG", "degrees of freedom"},
        ShortCard{"SetText", cardLine("TDSETNAM", {"4.", "1.", "0.", "1e9"}), "TDSETNAM", "text code"}),
    [](const ::testing::TestParamInfo<ShortCard>& info) { return std::string(info.param.name); });

// An element temperature declaring 10 sets of 3e8 values, whose product is
// beyond an int: the values present are read and the next card follows.
TEST_F(CardDeckTest, ElementTemperatureSetsTimesValuesBeyondAnInt) {
  // Each factor fits an int, but 10 * 3e8 is 3e9, above 2147483647. Only three values, 5, 6 and 7,
  // are present before the node card.
  readDeckText("beiste_product.fem", cardLine("BEISTE", {"1.", "10.", "0.", "0."}) +
                                         cardLine("", {"1.", "3e8", "0.", "5."}) + cardLine("", {"6.", "7."}) + kNode);
  EXPECT_EQ(count("BEISTE  "), 1u);
  // The node card is counted, so the reader stopped at its keyword and neither skipped it nor took
  // it as temperatures.
  EXPECT_EQ(count("GCOORD  "), 1u);
}

// GSETMEMB's continuation lines led by a keyword are read with a format
// error; at the end of the deck the card is short.
TEST_F(CardDeckTest, SetMembersDeclaredPastTheDeckEndAreAReadError) {
  readDeckText("members.fem", cardLine("GSETMEMB", {"2e9", "1.", "1.", "1."}) + cardLine("", {"0.", "1.", "2.", "3."}));
  EXPECT_EQ(deck_->status(), kZepCardReadError);
  EXPECT_NE(err().find("Read error: GSETMEMB card at line 3: field number of fields = 2000000000 exceeds the 8 "
                       "present before the next card"),
            std::string::npos)
      << err();
}

}  // namespace
