// The structural solver's database-server interface as the client reaches
// it. The server lies outside this program: each call forwards to the
// installed server, by default one that answers every request with "no
// server" (a failure status, no datablock, no message).
#pragma once

// Status of every request answered by the absent server.
constexpr int STV_API_NO_SERVER = 1001;

// A record type of an input datablock: its name, datablock, words per
// record in double and in single precision, whether it holds reals, and its
// three-word record key.
struct StvApiRecordType {
  const char* name;
  const char* datablock;
  int wordsDouble;
  int wordsSingle;
  int holdsReals;
  int key[3];
};

// The operations of a solver server. `connection` is the group field of the
// client's server record. The defaults are those of the absent server.
class StvApiServer {
 public:
  virtual ~StvApiServer() = default;
  virtual int currentContext();
  // Non-zero with the base name (at most 255 characters) on success.
  virtual int fileBaseName(const char* path, const char* directory, char* base);
  virtual void fileDirectory(const char* path, char* directory);
  virtual void findDatablock(char* connection, const char* query, int* handle, int* count, int* status);
  // keep 'N' keeps the handle, 'Y' releases it.
  virtual void closeDatablock(char* connection, int handle, char keep, int* status);
  virtual void wait(char* connection, int* status);
  virtual void stopServer(char* connection, int* status);
  // Non-zero: the statement failed; else the first non-zero of b, a.
  virtual int command(char* connection, const char* statement, int* a, int* b);
  // Status 1 counts as success.
  virtual void installationValue(const char* executable, const char* keyword, int* number, char* text1, char* value,
                                 char* origin, int* status);
  // Status 1: no more messages; 2: the message was cut to `length` bytes.
  virtual void getMessage(const char* group, int length, char* buffer, int* status);
  // Type 5 input, 6 case control, 12 output.
  virtual void datablockType(char* connection, const char* name, int* type, int* status);
  virtual void openDatablock(char* connection, int handle, char mode, char flag, int* number, int* status);
  virtual void openDatablockG(char* connection, int handle, char mode, char flag, int* status);
  // End flag 2: the end of the key records.
  virtual void readIfpKeys(char* connection, int handle, int* number, int* buffer, int count, int* words, int* endFlag,
                           int* status);
  // The values of key `keyName` of ident record `index` (an empty name:
  // the record's own key values), at most `count` words.
  virtual void readOfpKeys(char* connection, int handle, int index, const char* keyName, int* number, int* buffer,
                           int count, int* words, int* endFlag, int* status);
  virtual void flush(char* connection, int flag, int* a, int* b);
  virtual void installSelect(char* connection, const char* text, int* number, int zero, int* a, int* b);
  virtual void loadLibrary(char* connection, int context, const char* library, int zero, int one, int* number,
                           int* status);
  virtual void initSession(char* connection, int* status);
  virtual void startServer(char* connection, const char* jobAndKeywords, const char* command, int* status);
  // header[0] > 0: there are entries; header[1]: the number of 5-word items.
  virtual void datablockHeader(char* connection, int handle, int* header, int* status);
  virtual void readWords(char* connection, int handle, int* buffer, int count, int flag, int* number, int* read,
                         int* status);
  virtual void dictQuery(char* connection, const char* query, int* result, int* columns, int* rows, int* error,
                         int* status);
  virtual void dictFree(int result);
  virtual void dictRow(int result, int row, int* error);
  // The next column value of the selected row.
  virtual void dictValue(int result, char* value, int* length, int* number, int* error);
  virtual void dictColumn(int result, int column, char* name, int* number1, int* number2, int* error);
  virtual void executeDmap(char* connection, const char* text, int zero, int* number, int* status);
  // Rows of the relation named by the installed selection, one word per
  // selected column. With fewer rows of room than the relation holds: end
  // flag 2 and the relation's word count, nothing written; no rows: end
  // flag 1; else every row, end flag 0 and the words written.
  virtual void readRelation(char* connection, int handle, int* buffer, int room, int* count, int* endFlag, int* status);
  // Data records of ident record `ident` whose keys are in `ids` (all when
  // `idCount` is 0), from the record keyed `*resumeKey` on (0: the first).
  // A record beyond `capacity` words: end flag 2 and its key in *resumeKey.
  virtual void readOfpRecord(char* connection, int handle, int* buffer, int capacity, int ident, const int* ids,
                             int idCount, int* wordsRead, int* resumeKey, int* endFlag, int flag, int* status);
  // Records of the (key, record type) pairs from pair *progress on. A
  // record beyond `capacity` words: end flag 2 and its pair in *progress.
  virtual void readKeyedRecord(char* connection, int handle, int* buffer, int capacity, const int* pairs, int pairCount,
                               int* wordCount, int* progress, int* endFlag, int* status);
  // The value of column `column` of ident record `ident` as text words.
  virtual void readColumnValues(char* connection, int handle, const char* column, int ident, int* buffer, int room,
                                int* count, int* endFlag, int* status);
  // The datablock listing of a DBDICT query: with fewer 100-byte rows of
  // room than the listing needs, *count is minus that number of rows and
  // nothing is written; else the text (equal lines, each ended by a newline,
  // two header lines first) and *count its length.
  virtual void dictionaryRows(char* connection, const char* query, char* listing, int room, int* count, int* status);
  // Record reading of a binary file: a handle for the path, then its
  // records one by one (a key word, the word count and at most `max`
  // words).
  virtual void openFile(int unit, const int* one, const char* path, int* handle, int* status);
  virtual void readRecord(int handle, int* key, int max, int* count, int* buffer, int size, int* status);
  // The server's run-time environment as text (at most 255 characters).
  virtual void runTimeEnv(const char* group, char* text, int* status);
  // The value text (at most 255 characters) of a relation's qualifier under
  // a WHERE condition; error 0 when it was found. The four other words are
  // the server's own.
  virtual void getQualifier(char* connection, const char* qualifier, const char* condition, char* value, int* word1,
                            int* word2, int* word3, int* word4, int* error);
  // Opens the dictionary entry named by "DataBlk=<name> DBENTRY=<n>" for
  // reading (mode 'R', flag '1'); a handle and status 0 on success.
  virtual void openEntry(char* connection, const char* entry, char mode, char flag, int* handle, int* number,
                         int* status);
  // Locates the records of the record type in the open entry; both words 0
  // on success.
  virtual void recordTypeInfo(char* connection, int handle, const StvApiRecordType* type, int* word1, int* word2,
                              int* status);
  // Words of one record of the format ("2I,3RX,3I").
  virtual void formatLength(char* connection, const char* format, int* words, int* status);
};

// Installs the server that answers the calls below; null restores the
// absent server. The caller keeps ownership.
void StvApiInstall(StvApiServer* server);

int StvApiCurrentContext();
int StvApiFileBaseName(const char* path, const char* directory, char* base);
void StvApiFileDirectory(const char* path, char* directory);
void StvApiFindDatablock(char* connection, const char* query, int* handle, int* count, int* status);
void StvApiCloseDatablock(char* connection, int handle, char keep, int* status);
void StvApiWait(char* connection, int* status);
void StvApiStopServer(char* connection, int* status);
int StvApiCommand(char* connection, const char* statement, int* a, int* b);
void StvApiInstallationValue(const char* executable, const char* keyword, int* number, char* text1, char* value,
                             char* origin, int* status);
void StvApiGetMessage(const char* group, int length, char* buffer, int* status);
void StvApiDatablockType(char* connection, const char* name, int* type, int* status);
void StvApiOpenDatablock(char* connection, int handle, char mode, char flag, int* number, int* status);
void StvApiOpenDatablockG(char* connection, int handle, char mode, char flag, int* status);
void StvApiReadIfpKeys(char* connection, int handle, int* number, int* buffer, int count, int* words, int* endFlag,
                       int* status);
void StvApiReadOfpKeys(char* connection, int handle, int index, const char* keyName, int* number, int* buffer,
                       int count, int* words, int* endFlag, int* status);
void StvApiFlush(char* connection, int flag, int* a, int* b);
void StvApiInstallSelect(char* connection, const char* text, int* number, int zero, int* a, int* b);
void StvApiLoadLibrary(char* connection, int context, const char* library, int zero, int one, int* number, int* status);
void StvApiInitSession(char* connection, int* status);
void StvApiStartServer(char* connection, const char* jobAndKeywords, const char* command, int* status);
void StvApiDatablockHeader(char* connection, int handle, int* header, int* status);
void StvApiReadWords(char* connection, int handle, int* buffer, int count, int flag, int* number, int* read,
                     int* status);
void StvApiDictQuery(char* connection, const char* query, int* result, int* columns, int* rows, int* error,
                     int* status);
void StvApiDictFree(int result);
void StvApiDictRow(int result, int row, int* error);
void StvApiDictValue(int result, char* value, int* length, int* number, int* error);
void StvApiDictColumn(int result, int column, char* name, int* number1, int* number2, int* error);
void StvApiExecuteDmap(char* connection, const char* text, int zero, int* number, int* status);
void StvApiReadRelation(char* connection, int handle, int* buffer, int room, int* count, int* endFlag, int* status);
void StvApiReadOfpRecord(char* connection, int handle, int* buffer, int capacity, int ident, const int* ids,
                         int idCount, int* wordsRead, int* resumeKey, int* endFlag, int flag, int* status);
void StvApiReadKeyedRecord(char* connection, int handle, int* buffer, int capacity, const int* pairs, int pairCount,
                           int* wordCount, int* progress, int* endFlag, int* status);
void StvApiReadColumnValues(char* connection, int handle, const char* column, int ident, int* buffer, int room,
                            int* count, int* endFlag, int* status);
void StvApiDictionaryRows(char* connection, const char* query, char* listing, int room, int* count, int* status);
void StvApiOpenFile(int unit, const int* one, const char* path, int* handle, int* status);
void StvApiReadRecord(int handle, int* key, int max, int* count, int* buffer, int size, int* status);
void StvApiRunTimeEnv(const char* group, char* text, int* status);
void StvApiGetQualifier(char* connection, const char* qualifier, const char* condition, char* value, int* word1,
                        int* word2, int* word3, int* word4, int* error);
void StvApiOpenEntry(char* connection, const char* entry, char mode, char flag, int* handle, int* number, int* status);
void StvApiRecordTypeInfo(char* connection, int handle, const StvApiRecordType* type, int* word1, int* word2,
                          int* status);
void StvApiFormatLength(char* connection, const char* format, int* words, int* status);
