/*
 * Looks up a named text in the database's client-data records and copies it into the caller's
 * buffer. Both public functions hand a CdtKind to cdtFetch, which goes from the main index to the
 * record type's index, then to the owner's record, and reads that record's values. A missing type
 * or owner still yields a text, built from the name.
 */
#include "trans/krv7zep/writer/clientdatatext.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "trans/krv7zep/deckmodel/cdata.h"
#include "db/results/userdata/dbclientdata.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// Cuts the value to textSize - 1 characters and terminates it: "bracket" with textSize 5 becomes
// "brac". With a null buffer or a size below 1 nothing is written.
void cdtCopy(char* text, int textSize, const std::string& value) {
  if (!text || textSize <= 0) return;
  const size_t n = std::min(value.size(), static_cast<size_t>(textSize - 1));
  std::memcpy(text, value.data(), n);
  text[n] = '\0';
}

struct CdtKind {
  const char* typeName;
  const char* owner;         // for the warning line
  const char* noTypeText;    // status 1
  const char* noRecordText;  // status 2
};

int cdtFetch(const CdtKind& kind, const char* name, char* text, int textSize) {
  const std::string owner = name ? name : "";
  CData dummy(10, "Dummy", "Dummy");
  int typeIndex = 0;
  const int mainIndex = CData::existingIndex();
  // An index of 0 counts as not found, even when the lookup itself reports success.
  if (mainIndex == 0 || CData::FindbyIndexId(mainIndex, kind.typeName, &typeIndex) != 0 || typeIndex == 0) {
    cdtCopy(text, textSize, owner + kind.noTypeText);
    return 1;
  }
  int label = 0;
  if (CData::FindbyIndexId(typeIndex, owner.c_str(), &label) != 0 || label == 0) {
    cdtCopy(text, textSize, owner + kind.noRecordText);
    return 2;
  }
  int id = 0, type = 0, nBools = 0, nInts = 0, nReals = 0, nStrings = 0, maxLen = 100;
  if (DbGetClientData(label, &id, &type, &nBools, &nInts, &nReals, &nStrings, &maxLen) != 0) return -1;
  // A damaged record's counts or string length are refused; strings are read no longer than the
  // caller's buffer takes.
  if (nBools < 0 || nInts < 0 || nReals < 0 || nStrings < 0 || maxLen < 0) return -1;
  // The inner max keeps the limit from going negative, so each buffer below has room for its
  // terminator. A textSize of 10 and a record length of 100 give 9.
  maxLen = std::min(maxLen, std::max(textSize - 1, 0));
  // The extra slot gives data() real storage to point at when a count is 0.
  std::vector<int> bools(static_cast<size_t>(nBools) + 1), ints(static_cast<size_t>(nInts) + 1);
  std::vector<float> reals(static_cast<size_t>(nReals) + 1);
  std::vector<std::vector<char>> buffers(static_cast<size_t>(nStrings),
                                         std::vector<char>(static_cast<size_t>(maxLen) + 1, '\0'));
  std::vector<char*> strings;
  for (auto& b : buffers) strings.push_back(b.data());
  if (DbGetAllClientData(id, nBools, nInts, nReals, nStrings, maxLen, bools.data(), ints.data(), reals.data(),
                         strings.empty() ? nullptr : strings.data()) != 0)
    return -1;
  // String 0 is the text and string 1 the owner's name; one the record lacks is taken as empty.
  const std::string first = nStrings > 0 ? strings[0] : "";
  const std::string second = nStrings > 1 ? strings[1] : "";
  // A differing owner or type is only reported: the text is still returned, with status 0.
  if (second != owner)
    errorStream << "Warning: " << kind.owner << " [" << owner << "] descriptive data thinks that it belongs to ["
                << second << "]" << std::endl;
  if (type != CData::clientTypeFor(kind.typeName))
    errorStream << "Warning: client type does not match that found." << std::endl;
  cdtCopy(text, textSize, first);
  return 0;
}

}  // namespace

int getJobNameText(const char* jobName, char* text, int textSize) {
  static const CdtKind kind{"Job Name Text Record", "Job name", " TEXT RECORD ", " Description"};
  return cdtFetch(kind, jobName, text, textSize);
}

int getGroupDescription(const char* groupName, char* text, int textSize) {
  static const CdtKind kind{"Group Description", "group", " No Group Description client data set.",
                            " Description for this group not found in client data"};
  return cdtFetch(kind, groupName, text, textSize);
}
