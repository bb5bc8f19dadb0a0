// Attribute texts of results display tools parsed into codes and numbers,
// against the word tables and values worked by hand.
#include "results/util/rdmattr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "lp/eval/lphandle.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/sys/applist.h"

namespace {

TEST(RdmAttrTest, TokensAndKeywords) {
  char out[16];
  // This argument goes in as the space in the buffer and comes back as 7, the length of "  red ,"
  // with its blanks and comma, so it is set again before a call that depends on it.
  int room = 15;
  EXPECT_EQ(RDMUtlNextToken("  red , dotted", out, &room), 0);
  // Blanks before the word are dropped, but the one before the comma stays.
  EXPECT_STREQ(out, "red ");
  EXPECT_EQ(room, 7);
  room = 15;
  EXPECT_EQ(RDMUtlNextToken("   ", out, &room), -1);
  // The terminator counts against the space: 4 leaves three characters.
  room = 4;
  EXPECT_EQ(RDMUtlNextToken("abcdef", out, &room), 0);
  EXPECT_STREQ(out, "abc");
  int count = 0, n = 0;
  const char* const* colours = RDMUtlKeywordTable("colour", &count, &n);
  ASSERT_NE(colours, nullptr);
  EXPECT_EQ(count, 17);
  EXPECT_EQ(n, 3);
  // Leading blanks and letter case do not matter; 16 is the last of the 17 entries.
  EXPECT_EQ(RDMUtlKeywordIndex("  spectrum", colours, count, n), 16);
  EXPECT_EQ(RDMUtlKeywordIndex("LTO", colours, count, n), 9);
  EXPECT_EQ(RDMUtlKeywordIndex("Purple", colours, count, n), -1);
  // Only the first n characters count: "MJV2XX" reaches "MJVXX".
  const char* const* components = RDMUtlKeywordTable("component", &count, &n);
  EXPECT_EQ(RDMUtlKeywordIndex("MJV2XX", components, count, n), 36);
  EXPECT_EQ(RDMUtlKeywordIndex("MJVXX", components, count, n), 27);
}

TEST(RdmAttrTest, LinesColoursAndSwitches) {
  // The outputs start at -1, which no expected code uses, so a value that was never written would
  // show.
  int colour = -1, style = -1, width = -1;
  ASSERT_EQ(RDMUtlParseLineAttrs("red,dotted,2", &colour, &style, &width), 0);
  EXPECT_EQ(colour, 1);
  EXPECT_EQ(style, 2);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(RDMUtlParseLineAttrs("purple,dotted,2", &colour, &style, &width), RDM_STS_LINE_COLOUR);
  EXPECT_EQ(RDMUtlParseLineAttrs("blue,wavy,2", &colour, &style, &width), RDM_STS_LINE_STYLE);
  // Fields are stored from left to right as they are read, so blue (4) is already in place when
  // the style is refused.
  EXPECT_EQ(colour, 4);
  int colours[4] = {};
  ASSERT_EQ(RDMUtlParseColourList("Blue, White", 4, colours), 0);
  // Two names for four slots: the last one, White (7), fills the rest.
  EXPECT_EQ(std::vector<int>(colours, colours + 4), (std::vector<int>{4, 7, 7, 7}));
  EXPECT_EQ(RDMUtlParseColourList("Blue, Plaid", 4, colours), RDM_STS_COLOUR_LIST);
  int switches[3] = {};
  ASSERT_EQ(RDMUtlParseSwitchList("on,off", 3, switches), 0);
  EXPECT_EQ(std::vector<int>(switches, switches + 3), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(RDMUtlParseSwitches("on,maybe", 3), RDM_STS_SWITCH_LIST);
  int on = -1, fill = -1;
  ASSERT_EQ(RDMUtlParseSwitchFill("ON,Filled", &on, &fill), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(fill, 2);
  // With the switch off the fill comes back as 0, although Filled alone means 2.
  ASSERT_EQ(RDMUtlParseSwitchFill("off,Filled", &on, &fill), 0);
  EXPECT_EQ(fill, 0);
  EXPECT_EQ(RDMUtlParseSwitchFill("on,Hatched", &on, &fill), RDM_STS_FILL_MODE);
  int edge = -1;
  // The words are positional: edge kind, colour, line style, width.
  ASSERT_EQ(RDMUtlParseEdgeDisplay("ElemEdge,Green,Dash,3", &edge, &colour, &style, &width), 0);
  EXPECT_EQ(edge, 2);
  EXPECT_EQ(colour, 2);
  EXPECT_EQ(style, 1);
  EXPECT_EQ(width, 3);
}

TEST(RdmAttrTest, RenderingSizesAndScales) {
  int style = -1, transparency = -1;
  ASSERT_EQ(RDMUtlParseFillStyle("Transparent, 40", &style, &transparency), 0);
  EXPECT_EQ(style, 3);
  EXPECT_EQ(transparency, 40);
  EXPECT_EQ(RDMUtlParseFillStyle("Xhatch", &style, &transparency), RDM_STS_FILL_STYLE);
  // Fill styles and render styles are numbered separately: transparent is 3 in the parse above and
  // 6 here.
  ASSERT_EQ(RDMUtlParseRenderStyle("Trans,25", &style, &transparency), 0);
  EXPECT_EQ(style, 6);
  EXPECT_EQ(transparency, 25);
  int on = -1, colour = -1, line = -1, width = -1, render = -1;
  // Shaded takes no amount, so five words are enough for the six outputs and transparency is not
  // checked.
  ASSERT_EQ(RDMUtlParseEdgeAttrs("on,white,solid,1,Shaded", &on, &colour, &line, &width, &render, &transparency), 0);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(colour, 7);
  EXPECT_EQ(line, 0);
  EXPECT_EQ(width, 1);
  EXPECT_EQ(render, 4);
  // A bad line style has its own status here, different from the one RDMUtlParseLineAttrs gives
  // for the same mistake.
  EXPECT_EQ(RDMUtlParseEdgeAttrs("on,white,bumpy,1,Shaded", &on, &colour, &line, &width, &render, &transparency),
            RDM_STS_EDGE_STYLE);
  EXPECT_EQ(RDMUtlParseLineRender("cyan,solid,2,Glossy", &colour, &line, &width, &render, &transparency),
            RDM_STS_RENDER_STYLE);
  EXPECT_EQ(colour, 6);
  // The amount follows Transparent directly, which moves the colour to third place; after Shaded
  // the colour is second.
  ASSERT_EQ(RDMUtlParseRenderColour("Transparent,30,LtBlue", &render, &transparency, &colour), 0);
  EXPECT_EQ(render, 6);
  EXPECT_EQ(transparency, 30);
  EXPECT_EQ(colour, 13);
  // A missing colour gives the general -1, while an unknown one gives a status of its own.
  EXPECT_EQ(RDMUtlParseRenderColour("Shaded", &render, &transparency, &colour), -1);
  EXPECT_EQ(RDMUtlParseRenderColour("Shaded,Mauve", &render, &transparency, &colour), RDM_STS_RENDER_COLOUR);
  int mode = -1;
  float size = 0;
  ASSERT_EQ(RDMUtlParseSizeMode("ModelScaled, 2.5", &mode, &size), 0);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(size, 2.5f);
  EXPECT_EQ(RDMUtlParseSizeMode("Screen, 2.5", &mode, &size), RDM_STS_SIZE_MODE);
  ASSERT_EQ(RDMUtlParseScaleMode("model,0.25", &mode, &size), 0);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(size, 0.25f);
}

// A StdDev filter leaves a clamp factor behind that RDMUtlPendingClamp reads later. This state is
// kept between calls, so the order of the parses below matters.
TEST(RdmAttrTest, FiltersAndThePendingClamp) {
  int type = -1;
  float lower = 0, upper = 0, factor = 0;
  ASSERT_EQ(RDMUtlParseFilter("Range, 10.5, 20", &type, &lower, &upper), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(lower, 10.5f);
  EXPECT_EQ(upper, 20.0f);
  EXPECT_EQ(RDMUtlPendingClamp(&factor), 0);
  // The single number goes to the upper limit and also becomes the pending factor.
  ASSERT_EQ(RDMUtlParseFilter("StdDev, 3", &type, &lower, &upper), 0);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(upper, 3.0f);
  EXPECT_EQ(RDMUtlPendingClamp(&factor), 1);
  EXPECT_EQ(factor, 3.0f);
  // The single number of Minimum goes to the lower limit instead, and no clamp is pending
  // afterwards.
  ASSERT_EQ(RDMUtlParseFilter("Minimum, -1", &type, &lower, &upper), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(lower, -1.0f);
  EXPECT_EQ(RDMUtlPendingClamp(&factor), 0);
  // This clamp is not read before the next parse fails, so the 0 that follows shows that even a
  // refused text drops it.
  ASSERT_EQ(RDMUtlParseFilter("StdDev, 2", &type, &lower, &upper), 0);
  EXPECT_EQ(RDMUtlParseFilter("Median", &type, &lower, &upper), RDM_STS_FILTER);
  EXPECT_EQ(RDMUtlPendingClamp(&factor), 0);
}

TEST(RdmAttrTest, IntegersItemsSortsAndLabelFormats) {
  int five[5] = {};
  ASSERT_EQ(RDMUtlParseFiveInts("a=1,b=2,c=3,d=4,e=5", five), 0);
  // The last two values change places: d=4 ends in the fifth slot and e=5 in the fourth.
  EXPECT_EQ(std::vector<int>(five, five + 5), (std::vector<int>{1, 2, 3, 5, 4}));
  EXPECT_EQ(RDMUtlParseFiveInts("a=1,b=2", five), -1);
  std::vector<RDMResultItem> items;
  ASSERT_EQ(RDMUtlParseResultItem("7,Stress,VONM,von Mises", &items), 0);
  ASSERT_EQ(RDMUtlParseResultItem("8,Stress,ZXSHEAR,shear", &items), 0);
  // A refused component adds nothing to the list, which keeps its two items.
  EXPECT_EQ(RDMUtlParseResultItem("9,Stress,QQ,none", &items), RDM_STS_RESULT_COMPONENT);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, 7);
  EXPECT_STREQ(items[0].name, "Stress");
  EXPECT_EQ(items[0].component, 0);
  EXPECT_STREQ(items[0].text, "von Mises");
  EXPECT_EQ(items[1].component, 18);
  int number = 0, order = 0, kind = 0;
  ASSERT_EQ(RDMUtlParseSortSpec("10,Descending,Absolute", &number, &order, &kind), 0);
  EXPECT_EQ(number, 10);
  EXPECT_EQ(order, 1);
  EXPECT_EQ(kind, 1);
  // A shortened order word is accepted and an unknown third word only sets kind to -1, whereas an
  // unknown order fails the whole text.
  ASSERT_EQ(RDMUtlParseSortSpec("10,Desc,Whatever", &number, &order, &kind), 0);
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(RDMUtlParseSortSpec("10,Sideways", &number, &order, &kind), -1);
  int value = 0;
  ASSERT_EQ(RDMUtlParseInt(" 42, 7", &value), 0);
  EXPECT_EQ(value, 42);

  RDMLabelFormat format;
  ASSERT_EQ(RDMUtlParseLabelFormat("Exponential, 4, Yellow, 12", &format), 0);
  EXPECT_EQ(format.format, 1);
  EXPECT_EQ(format.digits, 4);
  EXPECT_EQ(format.colour, 3);
  EXPECT_EQ(format.size, 12);
  std::string text;
  RDMUtlFormatLabelFormat(format, "Labels", &text);
  EXPECT_EQ(text, "Labels: Exponential, 4, Yellow, 12");
  RDMLabelFormat again;
  // "Labels: " is eight characters long, so the offset skips the title and the rest can be parsed
  // back into the same format and colour.
  ASSERT_EQ(RDMUtlParseLabelFormat(text.c_str() + 8, &again), 0);
  EXPECT_EQ(again.format, 1);
  EXPECT_EQ(again.colour, 3);
  EXPECT_EQ(RDMUtlParseLabelFormat("Roman, 4", &format), RDM_STS_NUMBER_FORMAT);

  char out[10] = {};
  int position = 0;
  // The position carries over from call to call: the first text ends at 4, and the second is cut
  // to "efgh" so that it ends at 8. With its terminator the text takes nine of the ten bytes.
  RDMUtlAppendAt("abcd", 10, out, &position);
  RDMUtlAppendAt("efghij", 10, out, &position);
  EXPECT_EQ(position, 8);
  EXPECT_STREQ(out, "abcdefgh");
}

}  // namespace

namespace {

// Marker specifications over a model with the rectangular frame 3, read
// through the list processor as the program installs it.
class RdmMarkerSpecTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    // The base session is set up first; the list services must then be registered because the
    // marker parser evaluates its text through them.
    LpRegisterAppListServices();
    const float origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int next = 0, type = 0, label = 3;
    float o[3], a[9];
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
    // The parser's result is compared with the id found here, not with the label 3 that the texts
    // use.
    ASSERT_EQ(DbFGetCoordinateFrame(label, &frameId_, &type, o, a), 0);
  }
  void TearDown() override {
    // The services are installed outside the fixture object, so they are removed here or later
    // tests would still find them.
    AppSetListServices(nullptr);
    FemSession::TearDown();
  }
  int frameId_ = 0;
};

TEST_F(RdmMarkerSpecTest, FrameAndOptionAfterThePoint) {
  // The digit after the point is the option and must be 1 to 3; 0, 4 or no digit at all is
  // refused.
  struct {
    const char* text;
    int status, option;
  } cases[] = {
      {"Coord 3.1", 0, 1},
      {"Coord 3.2", 0, 2},
      {"coord 3.3", 0, 3},
      {"Coord 3.4", RDM_STS_MARKER_SPEC, 0},
      {"Coord 3.0", RDM_STS_MARKER_SPEC, 0},
      {"Coord 3", RDM_STS_MARKER_SPEC, 0},
  };
  for (const auto& c : cases) {
    // Both start at -1, so the zeros expected after a failure must have been written by the
    // parser.
    int frame = -1, option = -1;
    EXPECT_EQ(RDMUtlParseMarkerSpec(c.text, &frame, &option), c.status) << c.text;
    EXPECT_EQ(option, c.option) << c.text;
    EXPECT_EQ(frame, c.status == 0 ? frameId_ : 0) << c.text;
  }
  // A frame the model does not have: the list processor's own status.
  int frame = -1, option = -1;
  const int missing = RDMUtlParseMarkerSpec("Coord 99.1", &frame, &option);
  EXPECT_NE(missing, 0);
  EXPECT_NE(missing, RDM_STS_MARKER_SPEC);
  EXPECT_EQ(frame, 0);
  EXPECT_EQ(option, 0);
  // Without the list processor nothing is evaluated.
  AppSetListServices(nullptr);
  // The same text gave option 2 above, so only the removed services account for this status.
  EXPECT_EQ(RDMUtlParseMarkerSpec("Coord 3.2", &frame, &option), APP_LIST_STS_ABSENT);
}

}  // namespace
