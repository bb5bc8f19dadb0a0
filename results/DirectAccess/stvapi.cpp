/*
 * Passes solver-database calls to an exchangeable server object and supplies the answers given
 * when none is installed. The free functions look up the server through stvApi() on each call and
 * forward their arguments as they are. The StvApiServer bodies mostly report failure with zero
 * handles and counts, empty texts and set end flags, so that reading loops in callers stop. The
 * only shared state is the installed pointer, so a server has to be installed before the calls
 * meant for it.
 */
#include "results/DirectAccess/stvapi.h"

namespace {

// The fallback object is built on first use, so it is ready even for a call made while other
// static objects are being set up.
StvApiServer& stvApiAbsent() {
  static StvApiServer server;
  return server;
}

// Returns a reference to the pointer so that StvApiInstall can assign it. Null means that the
// fallback answers.
StvApiServer*& stvApiInstalled() {
  static StvApiServer* server = nullptr;
  return server;
}

// The choice is made anew at each call, so installing or removing a server takes effect with the
// next one.
StvApiServer& stvApi() {
  StvApiServer* s = stvApiInstalled();
  return s ? *s : stvApiAbsent();
}

// A null status is accepted here, though most other output pointers in the methods below must be
// valid.
void stvApiFail(int* status) {
  if (status) *status = STV_API_NO_SERVER;
}

// Writes only the terminator, so room for one character is enough; null is ignored.
void stvApiEmpty(char* text) {
  if (text) text[0] = '\0';
}

}  // namespace

// There is no status to set, so 0 is the whole answer.
int StvApiServer::currentContext() { return 0; }
// Reports no failure: the caller sees 0 and an empty base name.
int StvApiServer::fileBaseName(const char*, const char*, char* base) {
  stvApiEmpty(base);
  return 0;
}
void StvApiServer::fileDirectory(const char*, char* directory) { stvApiEmpty(directory); }
// A zero handle goes with the failure status, so a caller that tests either one notices it.
void StvApiServer::findDatablock(char*, const char*, int* handle, int* count, int* status) {
  *handle = 0;
  *count = 0;
  stvApiFail(status);
}
// The failure is harmless to adaptCloseEntry, which forgets its handle whatever the status says.
void StvApiServer::closeDatablock(char*, int, char, int* status) { stvApiFail(status); }
void StvApiServer::wait(char*, int* status) { stvApiFail(status); }
void StvApiServer::stopServer(char*, int* status) { stvApiFail(status); }
// The status is the return value here, and both output numbers are cleared.
int StvApiServer::command(char*, const char*, int* a, int* b) {
  *a = 0;
  *b = 0;
  return STV_API_NO_SERVER;
}
// The three texts and the status may be null, but the number is written without a test.
void StvApiServer::installationValue(const char*, const char*, int* number, char* text1, char* value, char* origin,
                                     int* status) {
  *number = 0;
  stvApiEmpty(text1);
  stvApiEmpty(value);
  stvApiEmpty(origin);
  stvApiFail(status);
}
// The status is a plain 1 rather than STV_API_NO_SERVER, and it is written directly, so the
// pointer must not be null.
void StvApiServer::getMessage(const char*, int, char* buffer, int* status) {
  stvApiEmpty(buffer);
  *status = 1;
}
void StvApiServer::datablockType(char*, const char*, int* type, int* status) {
  *type = 0;
  stvApiFail(status);
}
void StvApiServer::openDatablock(char*, int, char, char, int* number, int* status) {
  *number = 0;
  stvApiFail(status);
}
// Differs from openDatablock in having no number to clear.
void StvApiServer::openDatablockG(char*, int, char, char, int* status) { stvApiFail(status); }
// The end flag is set along with the failure, so a loop that reads until the end stops even if it
// ignores the status. The key buffer is left as it was.
void StvApiServer::readIfpKeys(char*, int, int* number, int*, int, int* words, int* endFlag, int* status) {
  *number = 0;
  *words = 0;
  *endFlag = 1;
  stvApiFail(status);
}
void StvApiServer::readOfpKeys(char*, int, int, const char*, int* number, int*, int, int* words, int* endFlag,
                               int* status) {
  *number = 0;
  *words = 0;
  *endFlag = 1;
  stvApiFail(status);
}
// The status travels in the first output, as in installSelect, and the second is cleared.
void StvApiServer::flush(char*, int, int* a, int* b) {
  *a = STV_API_NO_SERVER;
  *b = 0;
}
void StvApiServer::installSelect(char*, const char*, int* number, int, int* a, int* b) {
  *number = 0;
  *a = STV_API_NO_SERVER;
  *b = 0;
}
void StvApiServer::loadLibrary(char*, int, const char*, int, int, int* number, int* status) {
  *number = 0;
  stvApiFail(status);
}
void StvApiServer::initSession(char*, int* status) { stvApiFail(status); }
void StvApiServer::startServer(char*, const char*, const char*, int* status) { stvApiFail(status); }
// Needs room for at least two integers, as both header words are cleared.
void StvApiServer::datablockHeader(char*, int, int* header, int* status) {
  header[0] = 0;
  header[1] = 0;
  stvApiFail(status);
}
// The buffer is not touched. With zero words read, adaptReadRecords finds 0 / w = 0 records and
// leaves its loop on the first pass.
void StvApiServer::readWords(char*, int, int*, int, int, int* number, int* read, int* status) {
  *number = 0;
  *read = 0;
  stvApiFail(status);
}
// Sets both the error and the status. adaptQueryDatablock fails on either, so DraStvAdaptOpen
// returns 1 when no server is installed.
void StvApiServer::dictQuery(char*, const char*, int* result, int* columns, int* rows, int* error, int* status) {
  *result = 0;
  *columns = 0;
  *rows = 0;
  *error = 1;
  stvApiFail(status);
}
// Nothing to release, because dictQuery here hands out only the result 0.
void StvApiServer::dictFree(int) {}
void StvApiServer::dictRow(int, int, int* error) { *error = 1; }
// The empty text would read as 0 in adaptDictInt, so a caller has to look at the error to tell it
// from a real zero.
void StvApiServer::dictValue(int, char* value, int* length, int* number, int* error) {
  stvApiEmpty(value);
  *length = 0;
  *number = 0;
  *error = 1;
}
void StvApiServer::dictColumn(int, int, char* name, int* number1, int* number2, int* error) {
  stvApiEmpty(name);
  *number1 = 0;
  *number2 = 0;
  *error = 1;
}
void StvApiServer::executeDmap(char*, const char*, int, int* number, int* status) {
  *number = 0;
  stvApiFail(status);
}

// Keeps the bare pointer and does not delete it: the caller owns the server and must keep it alive
// while it is installed. Null goes back to the fallback.
void StvApiInstall(StvApiServer* server) { stvApiInstalled() = server; }

int StvApiCurrentContext() { return stvApi().currentContext(); }
int StvApiFileBaseName(const char* path, const char* directory, char* base) {
  return stvApi().fileBaseName(path, directory, base);
}
void StvApiFileDirectory(const char* path, char* directory) { stvApi().fileDirectory(path, directory); }
// The connection is a writable buffer, not a constant text, which is why callers such as
// DraStvAdaptStepTime make a local copy of the name.
void StvApiFindDatablock(char* connection, const char* query, int* handle, int* count, int* status) {
  stvApi().findDatablock(connection, query, handle, count, status);
}
void StvApiCloseDatablock(char* connection, int handle, char keep, int* status) {
  stvApi().closeDatablock(connection, handle, keep, status);
}
void StvApiWait(char* connection, int* status) { stvApi().wait(connection, status); }
void StvApiStopServer(char* connection, int* status) { stvApi().stopServer(connection, status); }
// The return value is the server's status and must be handed back, since no output argument
// carries it.
int StvApiCommand(char* connection, const char* statement, int* a, int* b) {
  return stvApi().command(connection, statement, a, b);
}
void StvApiInstallationValue(const char* executable, const char* keyword, int* number, char* text1, char* value,
                             char* origin, int* status) {
  stvApi().installationValue(executable, keyword, number, text1, value, origin, status);
}
void StvApiGetMessage(const char* group, int length, char* buffer, int* status) {
  stvApi().getMessage(group, length, buffer, status);
}
void StvApiDatablockType(char* connection, const char* name, int* type, int* status) {
  stvApi().datablockType(connection, name, type, status);
}
void StvApiOpenDatablock(char* connection, int handle, char mode, char flag, int* number, int* status) {
  stvApi().openDatablock(connection, handle, mode, flag, number, status);
}
void StvApiOpenDatablockG(char* connection, int handle, char mode, char flag, int* status) {
  stvApi().openDatablockG(connection, handle, mode, flag, status);
}
void StvApiReadIfpKeys(char* connection, int handle, int* number, int* buffer, int count, int* words, int* endFlag,
                       int* status) {
  stvApi().readIfpKeys(connection, handle, number, buffer, count, words, endFlag, status);
}
void StvApiReadOfpKeys(char* connection, int handle, int index, const char* keyName, int* number, int* buffer,
                       int count, int* words, int* endFlag, int* status) {
  stvApi().readOfpKeys(connection, handle, index, keyName, number, buffer, count, words, endFlag, status);
}
void StvApiFlush(char* connection, int flag, int* a, int* b) { stvApi().flush(connection, flag, a, b); }
void StvApiInstallSelect(char* connection, const char* text, int* number, int zero, int* a, int* b) {
  stvApi().installSelect(connection, text, number, zero, a, b);
}
void StvApiLoadLibrary(char* connection, int context, const char* library, int zero, int one, int* number,
                       int* status) {
  stvApi().loadLibrary(connection, context, library, zero, one, number, status);
}
void StvApiInitSession(char* connection, int* status) { stvApi().initSession(connection, status); }
void StvApiStartServer(char* connection, const char* jobAndKeywords, const char* command, int* status) {
  stvApi().startServer(connection, jobAndKeywords, command, status);
}
void StvApiDatablockHeader(char* connection, int handle, int* header, int* status) {
  stvApi().datablockHeader(connection, handle, header, status);
}
// The count is the room in words. The words delivered come back in read, which adaptReadRecords
// uses to find the end of the data.
void StvApiReadWords(char* connection, int handle, int* buffer, int count, int flag, int* number, int* read,
                     int* status) {
  stvApi().readWords(connection, handle, buffer, count, flag, number, read, status);
}
// Error and status are separate answers, and callers should test both before using the rows.
void StvApiDictQuery(char* connection, const char* query, int* result, int* columns, int* rows, int* error,
                     int* status) {
  stvApi().dictQuery(connection, query, result, columns, rows, error, status);
}
// Goes to the server installed now, so a result should be freed before the server that gave it is
// replaced.
void StvApiDictFree(int result) { stvApi().dictFree(result); }
void StvApiDictRow(int result, int row, int* error) { stvApi().dictRow(result, row, error); }
// The buffer size is not passed on, so the caller must provide enough room; adaptDictInt gives 257
// characters.
void StvApiDictValue(int result, char* value, int* length, int* number, int* error) {
  stvApi().dictValue(result, value, length, number, error);
}
void StvApiDictColumn(int result, int column, char* name, int* number1, int* number2, int* error) {
  stvApi().dictColumn(result, column, name, number1, number2, error);
}
void StvApiExecuteDmap(char* connection, const char* text, int zero, int* number, int* status) {
  stvApi().executeDmap(connection, text, zero, number, status);
}

// Like the key readers, it sets the end flag with a zero count so that a loop over the rows stops.
void StvApiServer::readRelation(char*, int, int*, int, int* count, int* endFlag, int* status) {
  *count = 0;
  *endFlag = 1;
  stvApiFail(status);
}
// The resume key is left unchanged, so only the end flag tells the caller that there is nothing to
// continue with.
void StvApiServer::readOfpRecord(char*, int, int*, int, int, const int*, int, int* wordsRead, int*, int* endFlag, int,
                                 int* status) {
  *wordsRead = 0;
  *endFlag = 1;
  stvApiFail(status);
}
// The progress value is likewise not written; the count of 0 and the end flag carry the answer.
void StvApiServer::readKeyedRecord(char*, int, int*, int, const int*, int, int* wordCount, int*, int* endFlag,
                                   int* status) {
  *wordCount = 0;
  *endFlag = 1;
  stvApiFail(status);
}
void StvApiServer::readColumnValues(char*, int, const char*, int, int*, int, int* count, int* endFlag, int* status) {
  *count = 0;
  *endFlag = 1;
  stvApiFail(status);
}

// The listing is not written, not even a terminator, so it may be used only when the count is
// above 0.
void StvApiServer::dictionaryRows(char*, const char*, char*, int, int* count, int* status) {
  *count = 0;
  stvApiFail(status);
}

void StvApiServer::openFile(int, const int*, const char*, int* handle, int* status) {
  *handle = 0;
  stvApiFail(status);
}
// Clears the key and the count but leaves the record buffer alone, so old contents must not be
// taken for a record.
void StvApiServer::readRecord(int, int* key, int, int* count, int*, int, int* status) {
  *key = 0;
  *count = 0;
  stvApiFail(status);
}
void StvApiServer::runTimeEnv(const char*, char* text, int* status) {
  // Written without a null test, unlike the texts that go through stvApiEmpty.
  text[0] = '\0';
  stvApiFail(status);
}

void StvApiReadRelation(char* connection, int handle, int* buffer, int room, int* count, int* endFlag, int* status) {
  stvApi().readRelation(connection, handle, buffer, room, count, endFlag, status);
}
// The resume key is both input and output for the server, so a caller reading in parts passes the
// same variable each time.
void StvApiReadOfpRecord(char* connection, int handle, int* buffer, int capacity, int ident, const int* ids,
                         int idCount, int* wordsRead, int* resumeKey, int* endFlag, int flag, int* status) {
  stvApi().readOfpRecord(connection, handle, buffer, capacity, ident, ids, idCount, wordsRead, resumeKey, endFlag, flag,
                         status);
}
// The pairs are a flat integer array with their number given apart, and the progress variable goes
// through to the server by pointer.
void StvApiReadKeyedRecord(char* connection, int handle, int* buffer, int capacity, const int* pairs, int pairCount,
                           int* wordCount, int* progress, int* endFlag, int* status) {
  stvApi().readKeyedRecord(connection, handle, buffer, capacity, pairs, pairCount, wordCount, progress, endFlag,
                           status);
}
void StvApiReadColumnValues(char* connection, int handle, const char* column, int ident, int* buffer, int room,
                            int* count, int* endFlag, int* status) {
  stvApi().readColumnValues(connection, handle, column, ident, buffer, room, count, endFlag, status);
}
void StvApiDictionaryRows(char* connection, const char* query, char* listing, int room, int* count, int* status) {
  stvApi().dictionaryRows(connection, query, listing, room, count, status);
}
void StvApiOpenFile(int unit, const int* one, const char* path, int* handle, int* status) {
  stvApi().openFile(unit, one, path, handle, status);
}
void StvApiReadRecord(int handle, int* key, int max, int* count, int* buffer, int size, int* status) {
  stvApi().readRecord(handle, key, max, count, buffer, size, status);
}
void StvApiRunTimeEnv(const char* group, char* text, int* status) { stvApi().runTimeEnv(group, text, status); }

// Reports through the error alone. DraStvAdaptStepTime then returns -1 and sets the time to -1.0,
// so the import skips the step.
void StvApiServer::getQualifier(char*, const char*, const char*, char* value, int* word1, int* word2, int* word3,
                                int* word4, int* error) {
  stvApiEmpty(value);
  *word1 = *word2 = *word3 = *word4 = 0;
  *error = 1;
}
// adaptOpenEntry takes a handle of 0 as a failed open, whatever the status.
void StvApiServer::openEntry(char*, const char*, char, char, int* handle, int* number, int* status) {
  *handle = 0;
  *number = 0;
  stvApiFail(status);
}
// The words are 1, not 0, because the mesh readers go on only when both are 0 and do not test the
// status.
void StvApiServer::recordTypeInfo(char*, int, const StvApiRecordType*, int* word1, int* word2, int* status) {
  *word1 = 1;
  *word2 = 1;
  stvApiFail(status);
}
// A length of 0 falls below the 5 words that DraStvAdaptReadGrids requires, so it turns the record
// down.
void StvApiServer::formatLength(char*, const char*, int* words, int* status) {
  *words = 0;
  stvApiFail(status);
}

// There is no status argument, so the error is the only sign of failure. The value buffer's size
// is not passed either; DraStvAdaptStepTime provides 256 characters.
void StvApiGetQualifier(char* connection, const char* qualifier, const char* condition, char* value, int* word1,
                        int* word2, int* word3, int* word4, int* error) {
  stvApi().getQualifier(connection, qualifier, condition, value, word1, word2, word3, word4, error);
}
void StvApiOpenEntry(char* connection, const char* entry, char mode, char flag, int* handle, int* number, int* status) {
  stvApi().openEntry(connection, entry, mode, flag, handle, number, status);
}
// The record definition is passed by pointer. The mesh readers hand over constants that live as
// long as the program.
void StvApiRecordTypeInfo(char* connection, int handle, const StvApiRecordType* type, int* word1, int* word2,
                          int* status) {
  stvApi().recordTypeInfo(connection, handle, type, word1, word2, status);
}
void StvApiFormatLength(char* connection, const char* format, int* words, int* status) {
  stvApi().formatLength(connection, format, words, status);
}
