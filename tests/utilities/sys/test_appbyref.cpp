// The pick-list failure reporter and the by-reference environment entries.
#include <gtest/gtest.h>

#include <string>

#include "tests/utilities/isolate.h"
#include "utilities/message/message.h"
#include "utilities/sys/app.h"
#include "utilities/sys/appbyref.h"

namespace {

// Runs AppReportError in a child with the given application name and
// returns what it wrote.
std::string appByRefReport(const char* appName, int show, int status) {
  // The name is set in the child, so the identity of the test process stays as it was.
  auto r = RunIsolated({}, [=] {
    AppSetName(appName);
    const char list[] = "Node 1:5 7    ";
    const char callee[] = "LP_EVAL       ";
    const char caller[] = "APP_GET_HANDLE";
    // The lengths leave out the terminating zero but count the padding blanks: 14 for each of the
    // three texts.
    AppReportError(&show, list, static_cast<int>(sizeof list - 1), callee, static_cast<int>(sizeof callee - 1), caller,
                   static_cast<int>(sizeof caller - 1), &status);
  });
  return r.out + r.err;
}

// The list text needs show and status 14000001 together; the two routine names depend on the
// application name, whatever show says.
TEST(AppReportError, PostsByShowFlagAndEdition) {
  struct Case {
    const char* app;
    int show;
    int status;
    bool listText, names;
  } cases[] = {
      {"Other", 0, 14000001, false, false},     {"Other", 1, 14000001, true, false},
      {"Quillmonte", 0, 14000001, false, true}, {"Quillmonte", 1, 14000001, true, true},
      {"Other", 1, 13000007, false, false},
  };
  // The text of the pick-list message as the message database holds it.
  char listMessage[80];
  const int found = MsgGetString(16000101, static_cast<int>(sizeof listMessage), listMessage);
  std::string listText(listMessage, found > 0 && found < 80 ? static_cast<size_t>(found) : 0);
  // From the first % on, the posted text may differ from the stored one, so only the part before
  // it is searched for.
  listText = listText.substr(0, listText.find('%'));
  // An empty text is found in every string and would make the search below meaningless.
  ASSERT_FALSE(listText.empty());
  for (const Case& c : cases) {
    const std::string out = appByRefReport(c.app, c.show, c.status);
    EXPECT_EQ(out.find(listText) != std::string::npos, c.listText) << c.app << c.show << "\n" << out;
    EXPECT_EQ(out.find("LP_EVAL") != std::string::npos, c.names) << c.app << c.show << "\n" << out;
    EXPECT_EQ(out.find("APP_GET_HANDLE") != std::string::npos, c.names) << c.app << c.show << "\n" << out;
    // The last case has show set and may write some other message, so silence is asked only where
    // show is 0.
    if (!c.listText && !c.names && c.show == 0) {
      EXPECT_EQ(out, "");
    }
  }
}

TEST(AppByRef, UniqueTriplesTakesItsCountByReference) {
  int a[] = {1, 1, 2, 1}, b[] = {5, 5, 6, 5}, c[] = {9, 9, 9, 8};
  const int count = 4;
  int kept = -1;
  EXPECT_EQ(UTL_UNIQUE_TRIPLES(&count, &kept, a, b, c), 0);
  // The triples are (1,5,9), (1,5,9), (2,6,9) and (1,5,8). The second repeats the first and goes,
  // so the fourth moves down to index 2.
  ASSERT_EQ(kept, 3);
  EXPECT_EQ(a[2], 1);
  EXPECT_EQ(c[2], 8);
}

}  // namespace
