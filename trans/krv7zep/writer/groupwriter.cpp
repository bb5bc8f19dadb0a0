/*
 * Turns the result groups named in the current parameter set into numbered sets. writeGroups looks
 * each group up, gives it the next set number and passes it to writeSetName, then to
 * writeSetMembers, which sends nodes (type 1) and elements (type 2) through one shared card
 * layout. Members go out under their altID, so those numbers must be assigned before the call.
 */
#include "trans/krv7zep/writer/groupwriter.h"

#include <cstdio>
#include <vector>

#include "db/util/dbsession.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/param_set.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/analysisset.h"

namespace {

// Five fields come before the members of a card (field count, set number, card index, type and a
// 0.0), so 1019 members make 1024 fields, exactly 256 lines of four.
constexpr int kMembersPerCard = 1019;
constexpr size_t kTextRoom = 319;
constexpr size_t kPiece = 64;

// The m members of one list as FEM numbers, member(i) the number of member i, on cards of
// kMembersPerCard.
template <class Member>
void writeMemberList(zepstream& stream, int setNumber, int type, int m, Member member) {
  if (m <= 0) return;
  // For m = 1020, card 2 is the last and counts 1 + 5 = 6 fields. For m = 1019 this gives 2
  // although one card is written; that card has j = 1 and so gets the full 1024.
  const int cards = m / kMembersPerCard + 1;
  int onLine = 0;
  for (int j = 1, next = 0; next < m; ++j) {
    const double fields = j == cards ? m % kMembersPerCard + 5 : 1024;
    stream << "GSETMEMB" << fields << static_cast<double>(setNumber) << static_cast<double>(j)
           << static_cast<double>(type) << '\n';
    stream << "        " << 0.0;
    onLine = 1;
    for (int k = 0; k < kMembersPerCard && next < m; ++k, ++next) {
      // The continuation prefix waits until another member is due, so a card that ends on a full
      // line leaves no empty line behind.
      if (onLine == 4) {
        stream << "        ";
        onLine = 0;
      }
      stream << static_cast<double>(member(next));
      if (++onLine == 4) stream << '\n';
    }
  }
  // These zeros only complete the line of four; the card's field count leaves them out.
  if (onLine != 4) {
    for (; onLine < 4; ++onLine) stream << 0.0;
    stream << '\n';
  }
}

}  // namespace

void writeSetName(zepstream& stream, int setNumber, const std::string& name, const std::string& description) {
  std::string text = description.substr(0, kTextRoom);
  for (char& c : text) {
    if (c == '\n') c = ';';
    if (c == '\r') c = ' ';
  }
  std::vector<std::string> pieces;
  for (size_t at = 0; at < text.size(); at += kPiece) pieces.push_back(text.substr(at, kPiece));
  // The codes carry lengths: a name of 5 characters gives 105, and a text of 130 characters makes
  // 3 pieces and gives 364. With a code of 0 no such lines follow.
  const double nameCode = name.empty() ? 0.0 : static_cast<double>(name.size() + 100);
  const double textCode = text.empty() ? 0.0 : static_cast<double>(pieces.size() * 100 + kPiece);
  stream << "TDSETNAM" << 4.0 << static_cast<double>(setNumber) << nameCode << textCode << '\n';
  if (!name.empty()) stream << "        " << name << '\n';
  for (const std::string& piece : pieces) stream << "        " << piece << '\n';
}

void writeSetMembers(zepstream& stream, int setNumber, const GTraC::Group& group) {
  writeMemberList(stream, setNumber, 1, group.numNodes(), [&group](int i) {
    const GTraC::Node* n = group.node(i);
    // A null member still takes its place, as 0, because the field count comes from the group's
    // size.
    return n ? n->altID() : 0;
  });
  if (group.numNodes() == 0)
    errorStream << "Warning: No nodes in Group \"" << group.name().data() << "\"." << std::endl;
  writeMemberList(stream, setNumber, 2, group.numElements(), [&group](int i) {
    const GTraC::Element* e = group.element(i);
    return e ? e->altID() : 0;
  });
}

int writeGroups(zepstream& stream, NodeTable&, ElementTable&, int) {
  writerAnalysisSetName();
  GTraC::ParamSet* params = paramSetStore().current();
  int n = 0;
  if (!params || !params->getInteger("NUM_RESULT_GROUPS", n)) writerMissingParameter("NUM_RESULT_GROUPS");
  n = WriterParameterCounts(params).take("NUM_RESULT_GROUPS", n);
  infoStream << "Number of groups = " << n << std::endl;
  int setNumber = 0;
  for (int k = 1; k <= n; ++k) {
    char parameter[32];
    std::snprintf(parameter, sizeof parameter, "RESULT_GROUP_%d", k);
    // Emptied on each pass, so that a missing parameter cannot bring back the previous group's
    // name.
    char value[256] = "";
    if (!params || !params->getString(parameter, value)) writerMissingParameter(parameter);
    const std::string name = std::string(value).substr(0, 35);
    GTraC::Group* group = groupByName(groupStore(), name.c_str());
    if (!group) {
      errorStream << "Results group " << name << " not found." << std::endl;
      continue;
    }
    // Counts found groups only: when the second of three is missing, the third becomes set 2.
    ++setNumber;
    stream.setIntWidth(8);
    writeSetName(stream, setNumber, group->name().std(), group->description().std());
    writeSetMembers(stream, setNumber, *group);
  }
  (void)DbCommit();
  return 0;
}
