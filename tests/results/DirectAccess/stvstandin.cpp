/*
 * Answers the client's server calls from memory, so that tests can run without a solver. A test
 * fills the public tables (datablocks, messages, file records, failure codes), the client then
 * calls in through the installed object, and the test reads back the call log and the saved texts.
 * Some calls depend on earlier ones: a select text decides how the next relation or record read is
 * understood, a header call rewinds a datablock's words, and a DMAP run makes the directory
 * datablock findable. Reads report through an end flag, 0 for data delivered, 1 for nothing there
 * and 2 for a buffer too small, next to a separate status.
 */
#include "tests/results/DirectAccess/stvstandin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "results/DirectAccess/draparams.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

// Cuts the text to `room` - 1 characters and always ends it with a null. `room` must be at least
// 1, because 0 would wrap round in the subtraction and lift the limit.
void standInCopy(char* out, const std::string& text, size_t room) {
  const size_t n = std::min(text.size(), room - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The value after `key` up to the next delimiter.
std::string standInField(const std::string& text, const std::string& key) {
  // The first occurrence of the key counts, and the key carries its own equals sign: "DATABLK=" in
  // "DATABLK=OUGV1,KEY=7" gives "OUGV1". A value that runs to the end of the text needs no
  // delimiter.
  const size_t at = text.find(key);
  if (at == std::string::npos) return {};
  const size_t from = at + key.size();
  const size_t end = text.find_first_of(" ,)", from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// An absent or empty field gives -1, while a field that does not start with a number gives 0, as
// atoi does. A query that leaves out a field therefore matches only datablocks holding -1 there.
int standInInt(const std::string& text, const std::string& key) {
  const std::string v = standInField(text, key);
  return v.empty() ? -1 : std::atoi(v.c_str());
}

}  // namespace

StvStandIn::StvStandIn() { StvApiInstall(this); }
StvStandIn::~StvStandIn() { StvApiInstall(nullptr); }

// Looks up the code a test has set for an operation. Without an entry the code is 0, and that is
// written to the status too, so a caller's guard also clears the status before the method sets a
// code of its own. With "open" set to 5, openDatablock returns status 5 and the datablock stays
// closed.
int StvStandIn::fail(const char* operation, int* status) {
  const auto it = failures.find(operation);
  const int code = it == failures.end() ? 0 : it->second;
  if (status) *status = code;
  return code;
}

// Only the first six characters are compared, so a connection name may carry a suffix after the
// group name. A null connection is refused.
bool StvStandIn::connected(const char* connection) const {
  return connection && std::strncmp(connection, "DRAAPI", 6) == 0;
}

// A handle is the position in `datablocks` plus one, which leaves 0 free for "not found". With two
// datablocks of the same name the first one wins. Removing or reordering datablocks changes what
// the handles already given out refer to.
int StvStandIn::handleOf(const std::string& name) const {
  for (size_t k = 0; k < datablocks.size(); ++k)
    if (datablocks[k].name == name) return static_cast<int>(k) + 1;
  return 0;
}

// Turns a handle back into its datablock, undoing the plus one of handleOf. Null means the handle
// is out of range, which the reading methods report as status 8.
StandInDatablock* StvStandIn::block(int handle) {
  if (handle < 1 || handle > static_cast<int>(datablocks.size())) return nullptr;
  return &datablocks[static_cast<size_t>(handle - 1)];
}

int StvStandIn::currentContext() { return 77; }

// Takes the name after the last slash and cuts it at its first dot, so "/tmp/job.v2.MASTER" gives
// "job". If nothing is left, as with ".MASTER", it returns 0 and leaves `base` untouched. `base`
// must have room for 256 characters.
int StvStandIn::fileBaseName(const char* path, const char*, char* base) {
  std::string p = path;
  const size_t slash = p.rfind('/');
  if (slash != std::string::npos) p = p.substr(slash + 1);
  const size_t dot = p.find('.');
  if (dot != std::string::npos) p = p.substr(0, dot);
  if (p.empty()) return 0;
  standInCopy(base, p, 256);
  return 1;
}

void StvStandIn::fileDirectory(const char* path, char* directory) {
  const std::string p = path;
  const size_t slash = p.rfind('/');
  // A path without a slash lies in the working folder, hence ".".
  standInCopy(directory, slash == std::string::npos ? std::string(".") : p.substr(0, slash), 256);
}

void StvStandIn::findDatablock(char* connection, const char* query, int* handle, int* count, int* status) {
  calls.push_back(std::string("find ") + query);
  *handle = 0;
  *count = 0;
  // The connection is tested first, so a refused connection never reaches fail and the status
  // keeps the value the caller gave it. The handle and count have already been zeroed by then.
  if (!connected(connection) || fail("find", status)) return;
  const std::string q = query;
  const std::string name = standInField(q, "DATABLK=");
  // A wildcard query can find only the directory datablock, and only after executeDmap has run the
  // statement that creates it. Any other wildcard query ends with count 0 and no error.
  if (q.find("WILDCARD=TRUE") != std::string::npos) {
    if (name == "ZUZR11" && directoryReady_) {
      *handle = STAND_IN_DIRECTORY_HANDLE;
      *count = 1;
    }
    return;
  }
  // All four of name, key, version and project must agree. Two versions of one datablock are thus
  // told apart, and a search without a match is reported by count 0, not by an error status.
  const int key = standInInt(q, "KEY="), version = standInInt(q, "VERSION="), project = standInInt(q, "PROJNO=");
  for (size_t k = 0; k < datablocks.size(); ++k) {
    const StandInDatablock& d = datablocks[k];
    if (d.name == name && d.key == key && d.version == version && d.project == project) {
      *handle = static_cast<int>(k) + 1;
      *count = 1;
      return;
    }
  }
}

void StvStandIn::closeDatablock(char* connection, int handle, char keep, int* status) {
  calls.push_back("close " + std::to_string(handle) + " " + keep);
  if (!connected(connection) || fail("close", status)) return;
  // Handles outside the list, such as one already dropped by the test, are accepted without an
  // error; only the log shows them.
  if (handle >= 1 && handle <= static_cast<int>(datablocks.size()))
    datablocks[static_cast<size_t>(handle - 1)].open = false;
}

void StvStandIn::wait(char*, int* status) {
  calls.push_back("wait");
  fail("wait", status);
}

void StvStandIn::stopServer(char*, int* status) {
  calls.push_back("stop");
  fail("stop", status);
}

// The statement is recorded before the failure table is looked at, so failed commands appear in
// `commands` as well. The first entry whose prefix starts the statement decides the return value,
// and an empty prefix would match every statement.
int StvStandIn::command(char*, const char* statement, int* a, int* b) {
  calls.push_back(std::string("command ") + statement);
  commands.push_back(statement);
  *a = 0;
  *b = 0;
  for (const auto& [prefix, code] : commandFailures)
    if (std::strncmp(statement, prefix.c_str(), prefix.size()) == 0) return code;
  return 0;
}

void StvStandIn::installationValue(const char*, const char* keyword, int* number, char* text1, char* value,
                                   char* originText, int* status) {
  calls.push_back(std::string("installation ") + keyword);
  *number = 0;
  text1[0] = '\0';
  // Any keyword other than "version" is answered with the buffer size text.
  standInCopy(value, std::strcmp(keyword, "version") == 0 ? versionText : buffsizeText, 256);
  standInCopy(originText, origin, 256);
  // Success is status 1 here, unlike the other calls, where it is 0. A failure code set by the
  // test is left in place.
  if (!fail("installation", status)) *status = 1;
}

// Hands out the queued messages one per call, oldest first. Status 1 means the queue is empty and
// the buffer was not touched; status 2 means the message was longer than `length` and its tail is
// lost, since the message has already left the queue.
void StvStandIn::getMessage(const char* group, int length, char* buffer, int* status) {
  calls.push_back(std::string("message ") + group);
  if (messages.empty()) {
    *status = 1;
    return;
  }
  std::string m = messages.front();
  messages.pop_front();
  *status = static_cast<int>(m.size()) > length ? 2 : 0;
  // Zeroing the buffer terminates messages shorter than `length`. A message of exactly `length`
  // characters fills it with no null at the end and still gives status 0.
  std::memset(buffer, 0, static_cast<size_t>(length));
  std::memcpy(buffer, m.data(), std::min(m.size(), static_cast<size_t>(length)));
}

void StvStandIn::datablockType(char* connection, const char* name, int* type, int* status) {
  calls.push_back(std::string("type ") + name);
  *type = 0;
  if (!connected(connection) || fail("type", status)) return;
  const int h = handleOf(name);
  // An unknown name has its own status, 7, while an unknown handle is reported as 8.
  if (h == 0) {
    *status = 7;
    return;
  }
  *type = datablocks[static_cast<size_t>(h - 1)].type;
}

void StvStandIn::openDatablock(char* connection, int handle, char mode, char flag, int* number, int* status) {
  calls.push_back("open " + std::to_string(handle) + " " + mode + flag);
  *number = 0;
  if (!connected(connection) || fail("open", status)) return;
  if (handle < 1 || handle > static_cast<int>(datablocks.size())) {
    *status = 8;
    return;
  }
  datablocks[static_cast<size_t>(handle - 1)].open = true;
}

void StvStandIn::openDatablockG(char* connection, int handle, char mode, char flag, int* status) {
  calls.push_back("openG " + std::to_string(handle) + " " + mode + flag);
  if (!connected(connection) || fail("openG", status)) return;
  // Opening the directory rewinds it. Its cursor is separate from the datablocks' word cursors and
  // is not reset by datablockHeader, so a second pass over the directory must open it again.
  if (handle == STAND_IN_DIRECTORY_HANDLE) {
    directoryCursor_ = 0;
    return;
  }
  if (handle < 1 || handle > static_cast<int>(datablocks.size())) {
    *status = 8;
    return;
  }
  datablocks[static_cast<size_t>(handle - 1)].open = true;
}

void StvStandIn::readIfpKeys(char* connection, int handle, int* number, int* buffer, int count, int* words,
                             int* endFlag, int* status) {
  // A request for a single word is passed on to readOfpKeys. It is then logged as "keys", obeys
  // the failure code set for "keys", and resets `lastKeyName` to an empty name.
  if (count <= 1) {
    readOfpKeys(connection, handle, 1, "", number, buffer, 1, words, endFlag, status);
    return;
  }
  calls.push_back("ifpkeys " + std::to_string(handle) + " " + std::to_string(count));
  *number = 0;
  *words = 0;
  *endFlag = 1;
  if (!connected(connection) || fail("ifpkeys", status)) return;
  StandInDatablock* d = block(handle);
  if (!d) {
    *status = 8;
    return;
  }
  // An end flag of 1 on the datablock means it has no keys to give, even when a key record is
  // stored.
  if (d->endFlag == 1) return;
  // The key record is delivered whole or not at all. For the truss's GEOM2, with four key words, a
  // count of 3 gives end flag 2, no words and an untouched buffer.
  if (static_cast<int>(d->keyRecord.size()) > count) {
    *endFlag = 2;
    return;
  }
  std::copy(d->keyRecord.begin(), d->keyRecord.end(), buffer);
  *words = static_cast<int>(d->keyRecord.size());
  *endFlag = 0;
}

void StvStandIn::readOfpKeys(char* connection, int handle, int index, const char* keyName, int* number, int* buffer,
                             int count, int* words, int* endFlag, int* status) {
  calls.push_back("keys " + std::to_string(handle));
  lastKeyName = keyName;
  *number = 0;
  *words = 0;
  *endFlag = 1;
  if (!connected(connection) || fail("keys", status)) return;
  StandInDatablock* d = block(handle);
  if (!d) {
    *status = 8;
    return;
  }
  const auto it = d->identKeys.find(index);
  // Keys stored for this ident index take precedence over the datablock's common key record. An
  // end flag of 1 on the datablock switches them off.
  if (d->endFlag != 1 && it != d->identKeys.end()) {
    const int n = std::min(count, static_cast<int>(it->second.size()));
    std::copy_n(it->second.begin(), n, buffer);
    *words = n;
    *endFlag = 0;
    return;
  }
  // In the fallback the datablock's own end flag is passed on as it is, so a test can have words
  // delivered together with any flag. Words beyond `count` are dropped without a sign.
  const int n = std::min(count, static_cast<int>(d->keyRecord.size()));
  std::copy_n(d->keyRecord.begin(), n, buffer);
  *words = n;
  *endFlag = d->endFlag;
}

void StvStandIn::flush(char*, int, int* a, int* b) {
  calls.push_back("flush");
  *a = flushWord;
  *b = 0;
}

void StvStandIn::installSelect(char*, const char* text, int* number, int, int* a, int* b) {
  calls.push_back(std::string("select ") + text);
  selects.push_back(text);
  // The text is kept for readRelation and readOfpRecord, which take their columns from it. There
  // is one such text for all connections and handles, so each select replaces the one before.
  select_ = text;
  *number = 0;
  *a = selectWord;
  *b = 0;
}

void StvStandIn::loadLibrary(char*, int context, const char* library, int zero, int one, int* number, int* status) {
  calls.push_back("loadLibrary " + std::to_string(context) + " " + library + " " + std::to_string(zero) + " " +
                  std::to_string(one));
  *number = 0;
  fail("loadLibrary", status);
}

void StvStandIn::initSession(char*, int* status) {
  calls.push_back("initSession");
  fail("initSession", status);
}

void StvStandIn::startServer(char* connection, const char* jobAndKeywords, const char* commandText, int* status) {
  calls.push_back("start");
  startJob = jobAndKeywords;
  startCommand = commandText;
  // The job file is the first word of the argument, so its path must not contain a space. Its
  // contents are read during the call, and before the failure check, so a test can examine them
  // after a failed start or once the file is gone.
  const std::string job = startJob.substr(0, startJob.find(' '));
  std::ifstream in(job, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A job file that cannot be opened leaves an empty text instead of the text of an earlier start.
  jobFileText = in ? text.str() : std::string();
  if (fail("start", status)) return;
  if (!connected(connection)) *status = 9;
}

void StvStandIn::datablockHeader(char*, int handle, int* header, int* status) {
  calls.push_back("header " + std::to_string(handle));
  header[0] = header[1] = 0;
  if (fail("header", status)) return;
  if (handle != STAND_IN_DIRECTORY_HANDLE) {
    StandInDatablock* d = block(handle);
    if (!d || d->header.empty()) {
      *status = 8;
      return;
    }
    // At most 16 words are copied, and `header` must have room for that many. Resetting the cursor
    // makes the next readWords begin at the first word.
    std::copy_n(d->header.begin(), std::min<size_t>(d->header.size(), 16), header);
    d->wordCursor = 0;
    return;
  }
  header[0] = op2Items.empty() ? 0 : 1;
  // `op2ItemsClaimed` shifts the announced number of items away from the number really present,
  // which lets a test offer a directory shorter than its header says.
  header[1] = static_cast<int>(op2Items.size()) + op2ItemsClaimed;
  directoryWords_.assign(12, 0);
  directoryWords_[0] = 4242;
  for (const auto& [first, second] : op2Items) {
    // An item is five words: the index of its own first word, then two names of eight characters,
    // padded with blanks and not terminated. The size is taken before the item is appended, so
    // after the 12 leading words the items begin with 12, 17, 22 and so on.
    int item[5] = {static_cast<int>(directoryWords_.size()), 0, 0, 0, 0};
    char a[8], b[8];
    std::memset(a, ' ', 8);
    std::memset(b, ' ', 8);
    std::memcpy(a, first.data(), std::min<size_t>(first.size(), 8));
    std::memcpy(b, second.data(), std::min<size_t>(second.size(), 8));
    std::memcpy(item + 1, a, 8);
    std::memcpy(item + 3, b, 8);
    directoryWords_.insert(directoryWords_.end(), item, item + 5);
  }
}

void StvStandIn::readWords(char*, int handle, int* buffer, int count, int, int* number, int* read, int* status) {
  calls.push_back("words " + std::to_string(count));
  *number = 0;
  *read = 0;
  if (fail("words", status)) return;
  if (handle != STAND_IN_DIRECTORY_HANDLE) {
    StandInDatablock* d = block(handle);
    // A datablock read is all or nothing: if fewer than `count` words remain, the status is 8,
    // nothing is copied and the cursor stays where it was.
    if (!d || d->wordCursor + static_cast<size_t>(count) > d->words.size()) {
      *status = 8;
      return;
    }
    std::copy_n(d->words.begin() + static_cast<long>(d->wordCursor), count, buffer);
    d->wordCursor += static_cast<size_t>(count);
    *read = count;
    return;
  }
  if (directoryCursor_ + static_cast<size_t>(count) > directoryWords_.size()) {
    // With a shifted item count, a read past the end delivers what is left with status 0 instead
    // of failing. For one item the directory has 17 words, so a read of 10 from cursor 12 returns
    // 5. The inner minimum keeps the unsigned subtraction from going below zero.
    if (op2ItemsClaimed != 0) {
      *read = static_cast<int>(directoryWords_.size() - std::min(directoryCursor_, directoryWords_.size()));
      std::copy(directoryWords_.begin() + static_cast<long>(directoryWords_.size() - static_cast<size_t>(*read)),
                directoryWords_.end(), buffer);
      directoryCursor_ = directoryWords_.size();
      return;
    }
    *status = 8;
    return;
  }
  std::copy_n(directoryWords_.begin() + static_cast<long>(directoryCursor_), count, buffer);
  directoryCursor_ += static_cast<size_t>(count);
  *read = count;
}

void StvStandIn::dictQuery(char*, const char* query, int* result, int* columns, int* rows, int* error, int* status) {
  calls.push_back(std::string("dict ") + query);
  *result = *columns = *rows = *error = 0;
  if (fail("dict", status)) return;
  // DBDICT DATABLK=<name>,SELECT(HIGHQUAL, <column> ),WHERE(  KEY=<k> AND HIGHQUAL=<q>  )
  const std::string q = query;
  // The query must have the layout shown above. The added 8 and 17 are the lengths of the texts
  // searched for, and a missing keyword is not detected.
  const size_t nameAt = q.find("DATABLK=") + 8;
  const std::string name = q.substr(nameAt, q.find(',', nameAt) - nameAt);
  const size_t colAt = q.find("SELECT(HIGHQUAL, ") + 17;
  const std::string column = q.substr(colAt, q.find(' ', colAt) - colAt);
  const int key = standInInt(q, "KEY=");
  const size_t hqAt = q.rfind("HIGHQUAL=");
  const int highqual = std::atoi(q.c_str() + hqAt + 9);
  DictResult r;
  r.columns = {"HIGHQUAL", column};
  for (const StandInDatablock& d : datablocks) {
    if (d.name != name || d.key != key || d.highqual != highqual) continue;
    const auto it = d.dictionary.find(column);
    // One matching datablock without the column is enough to drop it from the whole result,
    // including rows already gathered. The caller sees a single column and no rows, not an error.
    if (it == d.dictionary.end()) {
      r.columns = {"HIGHQUAL"};
      r.rows.clear();
      break;
    }
    r.rows.push_back({std::to_string(d.highqual), it->second});
  }
  *result = nextResult_++;
  *columns = static_cast<int>(r.columns.size());
  *rows = static_cast<int>(r.rows.size());
  // The result is stored under its number until dictFree, so several results can be read side by
  // side, each with its own row and column position.
  dictResults_[*result] = r;
}

void StvStandIn::dictFree(int result) {
  calls.push_back("dictFree");
  dictResults_.erase(result);
}

// Rows count from 1. Choosing a row also returns to its first column, so the same row can be read
// again by choosing it again.
void StvStandIn::dictRow(int result, int row, int* error) {
  auto it = dictResults_.find(result);
  *error = it == dictResults_.end() || row < 1 || row > static_cast<int>(it->second.rows.size()) ? 1 : 0;
  if (*error == 0) {
    it->second.row = row;
    it->second.column = 0;
  }
}

void StvStandIn::dictValue(int result, char* value, int* length, int* number, int* error) {
  auto it = dictResults_.find(result);
  *number = 0;
  // Values are read from left to right, one per call, so a row must have been chosen first. A call
  // after the last column gives error 1 and does not move on.
  if (it == dictResults_.end() || it->second.row < 1 ||
      it->second.column >= it->second.rows[static_cast<size_t>(it->second.row - 1)].size()) {
    *error = 1;
    return;
  }
  const std::string& v = it->second.rows[static_cast<size_t>(it->second.row - 1)][it->second.column++];
  // The value is copied without a terminating null; the caller has to use `length` and provide
  // enough room.
  std::memcpy(value, v.data(), v.size());
  *length = static_cast<int>(v.size());
  *error = 0;
}

void StvStandIn::dictColumn(int result, int column, char* name, int* number1, int* number2, int* error) {
  auto it = dictResults_.find(result);
  *number1 = *number2 = 0;
  if (it == dictResults_.end() || column < 1 || column > static_cast<int>(it->second.columns.size())) {
    *error = 1;
    return;
  }
  standInCopy(name, it->second.columns[static_cast<size_t>(column - 1)], 256);
  *error = 0;
}

void StvStandIn::executeDmap(char*, const char* text, int, int* number, int* status) {
  calls.push_back(std::string("dmap ") + text);
  dmaps.push_back(text);
  *number = 0;
  // A failed run returns before the directory is marked as ready, so a later wildcard search still
  // finds nothing. The text is in `dmaps` either way.
  if (fail("dmap", status)) return;
  if (std::strstr(text, "OP2INFO /ZUZR11")) directoryReady_ = true;
}

void StvStandIn::readRelation(char* connection, int handle, int* buffer, int room, int* count, int* endFlag,
                              int* status) {
  calls.push_back("relation " + std::to_string(handle) + " " + std::to_string(room));
  *count = 0;
  *endFlag = 1;
  if (!connected(connection) || fail("relation", status)) return;
  StandInDatablock* d = block(handle);
  if (!d) {
    *status = 8;
    return;
  }
  // select(a,b,...),relation(keyname=<name>)
  const size_t open = select_.find('('), close = select_.find(')');
  // Without a column list in the last select text the row width is unknown, so a relation read
  // before any select gives status 8.
  if (open == std::string::npos || close == std::string::npos) {
    *status = 8;
    return;
  }
  // The width of a row is the number of commas in the list plus one: "select(A,B,C)" gives 3.
  // `room` counts rows of this width, whereas `count` is returned in words.
  const int width = static_cast<int>(std::count(select_.begin() + static_cast<long>(open),
                                                select_.begin() + static_cast<long>(close), ',')) +
                    1;
  const std::string keyName = standInField(select_, "keyname=");
  // A relation stored under its name with the exact column list, such as "subindex(A,B)", is
  // preferred to one stored under the name alone. This lets a test give different words for
  // different selects.
  auto it = d->relations.find(keyName + select_.substr(open, close - open + 1));
  if (it == d->relations.end()) it = d->relations.find(keyName);
  if (it == d->relations.end() || it->second.empty()) return;
  // Only whole rows are answered: the words of a last, partial row are not
  // the relation's, and the copy never goes beyond `room` rows.
  const int size = static_cast<int>(it->second.size());
  // With `partialRows` the last incomplete row is counted and delivered as well. For 35 words and
  // a width of 16 that makes 3 rows and 35 words, otherwise 2 rows and 32 words.
  const int rows = partialRows ? (size + width - 1) / width : size / width;
  if (rows == 0) return;
  const int words = partialRows ? size : rows * width;
  // When the buffer is too small nothing is copied, but `count` tells how many words are needed.
  // The truss's two ident rows of 16 words with room for one row give end flag 2 and count 32.
  if (room < rows) {
    *endFlag = 2;
    *count = words;
    return;
  }
  std::copy_n(it->second.begin(), words, buffer);
  *count = words;
  *endFlag = 0;
}

void StvStandIn::readOfpRecord(char* connection, int handle, int* buffer, int capacity, int ident, const int* ids,
                               int idCount, int* wordsRead, int* resumeKey, int* endFlag, int, int* status) {
  calls.push_back("records " + std::to_string(handle) + " " + std::to_string(ident) + " " + std::to_string(capacity) +
                  " " + std::to_string(*resumeKey));
  *wordsRead = 0;
  *endFlag = 1;
  if (!connected(connection) || fail("records", status)) return;
  StandInDatablock* d = block(handle);
  if (!d) {
    *status = 8;
    return;
  }
  // The column of the last "select(...)" text.
  const size_t at = select_.rfind("select(");
  const std::string column =
      at == std::string::npos ? std::string() : select_.substr(at + 7, select_.find(')', at) - at - 7);
  const std::vector<StandInDatablock::Record>* list = nullptr;
  // Records stored for the selected column and ident come first, then those stored for the ident
  // alone. If neither exists, the end flag stays 1 with status 0.
  if (const auto byColumn = d->columnRecords.find({column, ident}); byColumn != d->columnRecords.end())
    list = &byColumn->second;
  else if (const auto byIdent = d->records.find(ident); byIdent != d->records.end())
    list = &byIdent->second;
  if (!list) return;
  // The records of a slice of keys come in the order of the keys asked for
  // (a key's own records in stored order); without keys, in stored order.
  std::vector<const StandInDatablock::Record*> answer;
  if (idCount > 0) {
    // A key asked for twice is answered twice, and a key without records is passed over without an
    // error.
    for (int k = 0; k < idCount; ++k)
      for (const StandInDatablock::Record& r : *list)
        if (r.key == ids[k]) answer.push_back(&r);
  } else {
    for (const StandInDatablock::Record& r : *list) answer.push_back(&r);
  }
  // A resume key of 0 starts at the beginning; any other skips forward to the first record with
  // that key. Since 0 has this meaning, a record with key 0 cannot serve as a point to resume
  // from.
  bool started = *resumeKey == 0;
  int n = 0;
  for (const StandInDatablock::Record* r : answer) {
    if (!started && r->key != *resumeKey) continue;
    started = true;
    // Records are never split. The truss's displacement records have 9 words, so three of them in
    // a capacity of 20 give 18 words, end flag 2 and resume key 3; the next call begins with grid
    // 3. A record larger than the whole buffer gives 0 words, and the caller must enlarge the
    // buffer to get further.
    if (n + static_cast<int>(r->words.size()) > capacity) {
      *endFlag = 2;
      *resumeKey = r->key;
      *wordsRead = n;
      return;
    }
    std::copy(r->words.begin(), r->words.end(), buffer + n);
    n += static_cast<int>(r->words.size());
  }
  *wordsRead = n;
  *endFlag = 0;
}

void StvStandIn::readKeyedRecord(char* connection, int handle, int* buffer, int capacity, const int* pairs,
                                 int pairCount, int* wordCount, int* progress, int* endFlag, int* status) {
  calls.push_back("keyed " + std::to_string(handle) + " " + std::to_string(*progress) + " " + std::to_string(capacity));
  *wordCount = 0;
  *endFlag = 1;
  if (!connected(connection) || fail("keyed", status)) return;
  StandInDatablock* d = block(handle);
  if (!d) {
    *status = 8;
    return;
  }
  if (d->keyedRecords.empty()) return;
  int n = 0;
  // `progress` is the index of the pair to begin with, not a key, and a negative value counts as
  // 0. Only the first word of each pair is used for the search.
  for (int k = std::max(*progress, 0); k < pairCount; ++k) {
    const auto it = d->keyedRecords.find(pairs[2 * k]);
    // One unknown key fails the whole call: the word count stays 0 and the end flag 1, even if
    // earlier records were already copied into the buffer.
    if (it == d->keyedRecords.end()) {
      *status = 8;
      return;
    }
    // Stops before a record that does not fit and returns its index. Three grid records of 13
    // words in a capacity of 30 give 26 words and progress 2, from which the next call continues.
    if (n + static_cast<int>(it->second.size()) > capacity) {
      *endFlag = 2;
      *progress = k;
      *wordCount = n;
      return;
    }
    std::copy(it->second.begin(), it->second.end(), buffer + n);
    n += static_cast<int>(it->second.size());
  }
  *wordCount = n;
  *endFlag = 0;
}

void StvStandIn::readColumnValues(char* connection, int handle, const char* column, int ident, int* buffer, int room,
                                  int* count, int* endFlag, int* status) {
  calls.push_back(std::string("column ") + column + " " + std::to_string(ident));
  *count = 0;
  *endFlag = 1;
  if (!connected(connection) || fail("column", status)) return;
  StandInDatablock* d = block(handle);
  if (!d) {
    *status = 8;
    return;
  }
  const auto it = d->identTexts.find({column, ident});
  if (it == d->identTexts.end()) return;
  std::string text = it->second;
  // Text travels in words of four characters, so it is filled up with blanks: "TENSION" has 7
  // characters, becomes 8 and takes 2 words. A smaller `room` cuts the text without changing the
  // end flag.
  text.resize((text.size() + 3) / 4 * 4, ' ');
  const int words = std::min(room, static_cast<int>(text.size() / 4));
  std::memcpy(buffer, text.data(), static_cast<size_t>(words) * 4);
  *count = words;
  *endFlag = 0;
}

void StvStandIn::dictionaryRows(char* connection, const char* query, char* listing, int room, int* count, int* status) {
  calls.push_back(std::string("dictrows ") + std::to_string(room));
  *count = 0;
  if (!connected(connection) || fail("dictrows", status)) return;
  // DBDICT DATABLK,SELECT(NAME,KEY,PROJNO,VERSION, HIGHQUAL, DESITER ),WHERE(  SIZE>0 AND HIGHQUAL=<q>  )
  const int highqual = standInInt(query, "HIGHQUAL=");
  constexpr int width = 80;
  // Every line is brought to exactly 80 characters, newline included, so the listing can be split
  // by position alone.
  auto line = [&](const std::string& text) {
    std::string l = text.substr(0, width - 1);
    l.resize(width - 1, ' ');
    return l + "\n";
  };
  std::string text = line(" NAME      KEY PROJNO VERSION HIGHQUAL DESITER") + line(" ----");
  for (const StandInDatablock& d : datablocks) {
    // A highqual of 0 lists the datablock under the database asked for.
    if (!d.listed || (d.highqual != highqual && d.highqual != 0)) continue;
    char row[128];
    std::snprintf(row, sizeof row, " %-8s %5d %6d %7d %8d %7d", d.name.c_str(), d.key, d.project, d.version, highqual,
                  d.desiter);
    text += line(row);
  }
  // `room` is measured in units of 100 characters, rounded up. Two heading lines and four
  // datablocks make 480 characters, which need 5 units.
  const int rows = static_cast<int>((text.size() + 99) / 100);
  // A test can set `listingCount` to replace the answer to the next call with a room of 1. It is
  // cleared on use, so the call after that is answered normally.
  if (room == 1 && listingCount != 0) {
    *count = listingCount;
    listingCount = 0;
    return;
  }
  // A negative count tells the caller how many units to provide. On success the count is positive
  // and in characters, and the listing has no terminating null.
  if (room < rows) {
    *count = -rows;
    return;
  }
  std::memcpy(listing, text.data(), text.size());
  *count = static_cast<int>(text.size());
}

void StvStandIn::openFile(int, const int*, const char* path, int* handle, int* status) {
  calls.push_back(std::string("openFile ") + path);
  *handle = 0;
  if (fail("openFile", status)) return;
  if (!fileRecords.count(path)) {
    *status = 2;
    return;
  }
  // Each opening gets its own entry and read position, so a file opened twice is read
  // independently through the two handles. Handles count from 1.
  files_.emplace_back(path, 0);
  *handle = static_cast<int>(files_.size());
}

void StvStandIn::readRecord(int handle, int* key, int max, int* count, int* buffer, int size, int* status) {
  *key = *count = 0;
  *status = 0;
  if (handle < 1 || handle > static_cast<int>(files_.size())) {
    *status = 2;
    return;
  }
  // `next` refers to the stored position, so the increment at the end moves this handle on to its
  // next record. Status 1 marks the end of the file and 2 an unknown handle.
  auto& [path, next] = files_[static_cast<size_t>(handle - 1)];
  const auto& records = fileRecords[path];
  if (next >= records.size()) {
    *status = 1;
    return;
  }
  *key = records[next].first;
  *count = records[next].second;
  // Only the key and the word count of a record are kept, so its contents are delivered as zeros,
  // limited by the smaller of `max` and `size`.
  std::fill(buffer, buffer + std::min(max, size), 0);
  ++next;
}

void StvStandIn::runTimeEnv(const char*, char* text, int* status) {
  calls.push_back("runTimeEnv");
  std::snprintf(text, 256, "%s", runTimeEnvText.c_str());
  *status = 0;
  // Comes after the text is written, so a failure code set by the test arrives together with a
  // filled text.
  fail("runTimeEnv", status);
}

void StandInResetClient() {
  // The tables a scan fills and the result options an attach sets, so that the next test's
  // positions and result types start empty and its options at their defaults.
  const DraJobParams defaults{};
  DraStvSetResultOptions(&defaults);
  DraStvFreeResultTypes();
  DraStvFreeElementPositions();
  DraStvFreeLayerPositions();
  DraStvReleaseAllDatabases();
  DraStvStopAllServers();
  DraStvFreeServerTable();
  DraStvUtilsFreeDatablockTables();
  DraStvFreeStepTable();
  *DraStvWorkingServer() = DraStvServerRecord{};
}
