// A stand-in solver server for the client's tests: it answers the server
// interface from a fixture solver database (datablocks with their keys,
// types and key records, dictionary values, an output file's directory)
// and logs every request it receives.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "results/DirectAccess/stvapi.h"

// The bits of a real as the server's one-word values carry it.
inline int StandInRealBits(float r) {
  int w;
  std::memcpy(&w, &r, sizeof w);
  return w;
}

struct StandInDatablock {
  std::string name;
  int type = 12;
  int key = 0;
  int project = 1;
  int version = 1;
  int highqual = 1;
  int endFlag = 2;  // of the key-record read: 2 more follows, 1 not indexed
  std::vector<int> keyRecord;
  std::map<std::string, std::string> dictionary;  // column -> value
  bool open = false;
  // Relations by key name ("subindex", "eleindex"), one word per column; a
  // key name followed by the selected columns in parentheses
  // ("subindex(subi,eentry,spc,mpc,load,total)") answers that selection
  // before the plain key name does.
  std::map<std::string, std::vector<int>> relations{};
  // Key values of ident records; texts by (column, ident).
  std::map<int, std::vector<int>> identKeys{};
  std::map<std::pair<std::string, int>, std::string> identTexts{};
  // Data records of ident records: the key the id list and resume key
  // match, and the record's words.
  struct Record {
    int key = 0;
    std::vector<int> words;
  };
  std::map<int, std::vector<Record>> records{};
  // Data records of ident records read under a one-column selection
  // ("PLY", "PLYID", "POSTID", "SD"), before `records`.
  std::map<std::pair<std::string, int>, std::vector<Record>> columnRecords{};
  // Records of an indexed datablock by key value.
  std::map<int, std::vector<int>> keyedRecords{};
  int desiter = 0;     // the DESITER column of the listing
  bool listed = true;  // in the DBDICT listing
  // The header words (at most 16) and the words read after it, in order.
  std::vector<int> header{};
  std::vector<int> words{};
  size_t wordCursor = 0;
};

class StvStandIn : public StvApiServer {
 public:
  StvStandIn();
  ~StvStandIn() override;

  // ---- Fixture ----
  std::string versionText = "2006.1";
  std::string buffsizeText = "8193";
  std::string origin = "/opt/stavrik/conf/stavrik.rc";
  std::vector<StandInDatablock> datablocks;
  // The output file's directory the information run leaves: (first name,
  // second name) pairs.
  std::vector<std::pair<std::string, std::string>> op2Items;
  // Items the directory's header counts beyond op2Items; a read past the
  // directory's words then answers status 0 with the words it had.
  int op2ItemsClaimed = 0;
  // Status answered by an operation ("start", "loadLibrary", "initSession",
  // "wait", "find", "type", "open", "openG", "close", "keys", "header",
  // "words", "dmap", "dict", "stop", "installation"); a command whose text
  // begins with a key of `commandFailures` returns its value.
  std::map<std::string, int> failures;
  std::map<std::string, int> commandFailures;
  int flushWord = 0;
  // Records (key, word count) of binary files by path, as the output-file
  // probe reads them; the run-time environment text.
  std::map<std::string, std::vector<std::pair<int, int>>> fileRecords;
  std::string runTimeEnvText = "STAVRIK 2006.1 linux64";
  int selectWord = 0;
  // When not 0, the row count the next first listing request (room 1)
  // answers instead of its own; it is then cleared.
  int listingCount = 0;
  std::deque<std::string> messages;

  // ---- What the client sent ----
  std::vector<std::string> calls;  // in order, "<operation> <text>"
  std::vector<std::string> commands;
  std::vector<std::string> dmaps;
  std::vector<std::string> selects;
  std::string startJob;      // job file name followed by the keywords
  std::string startCommand;  // the quoted solver command
  std::string jobFileText;   // the job file as the server found it at start
  int handleOf(const std::string& name) const;

  int currentContext() override;
  int fileBaseName(const char* path, const char* directory, char* base) override;
  void fileDirectory(const char* path, char* directory) override;
  void findDatablock(char* connection, const char* query, int* handle, int* count, int* status) override;
  void closeDatablock(char* connection, int handle, char keep, int* status) override;
  void wait(char* connection, int* status) override;
  void stopServer(char* connection, int* status) override;
  int command(char* connection, const char* statement, int* a, int* b) override;
  void installationValue(const char* executable, const char* keyword, int* number, char* text1, char* value,
                         char* origin, int* status) override;
  void getMessage(const char* group, int length, char* buffer, int* status) override;
  void datablockType(char* connection, const char* name, int* type, int* status) override;
  void openDatablock(char* connection, int handle, char mode, char flag, int* number, int* status) override;
  void openDatablockG(char* connection, int handle, char mode, char flag, int* status) override;
  void readIfpKeys(char* connection, int handle, int* number, int* buffer, int count, int* words, int* endFlag,
                   int* status) override;
  void readOfpKeys(char* connection, int handle, int index, const char* keyName, int* number, int* buffer, int count,
                   int* words, int* endFlag, int* status) override;
  void flush(char* connection, int flag, int* a, int* b) override;
  void installSelect(char* connection, const char* text, int* number, int zero, int* a, int* b) override;
  void loadLibrary(char* connection, int context, const char* library, int zero, int one, int* number,
                   int* status) override;
  void initSession(char* connection, int* status) override;
  void startServer(char* connection, const char* jobAndKeywords, const char* command, int* status) override;
  void datablockHeader(char* connection, int handle, int* header, int* status) override;
  void readWords(char* connection, int handle, int* buffer, int count, int flag, int* number, int* read,
                 int* status) override;
  void dictQuery(char* connection, const char* query, int* result, int* columns, int* rows, int* error,
                 int* status) override;
  void dictFree(int result) override;
  void dictRow(int result, int row, int* error) override;
  void dictValue(int result, char* value, int* length, int* number, int* error) override;
  void dictColumn(int result, int column, char* name, int* number1, int* number2, int* error) override;
  void executeDmap(char* connection, const char* text, int zero, int* number, int* status) override;
  void readRelation(char* connection, int handle, int* buffer, int room, int* count, int* endFlag,
                    int* status) override;
  void readOfpRecord(char* connection, int handle, int* buffer, int capacity, int ident, const int* ids, int idCount,
                     int* wordsRead, int* resumeKey, int* endFlag, int flag, int* status) override;
  void readKeyedRecord(char* connection, int handle, int* buffer, int capacity, const int* pairs, int pairCount,
                       int* wordCount, int* progress, int* endFlag, int* status) override;
  void readColumnValues(char* connection, int handle, const char* column, int ident, int* buffer, int room, int* count,
                        int* endFlag, int* status) override;
  void dictionaryRows(char* connection, const char* query, char* listing, int room, int* count, int* status) override;
  void openFile(int unit, const int* one, const char* path, int* handle, int* status) override;
  void readRecord(int handle, int* key, int max, int* count, int* buffer, int size, int* status) override;
  void runTimeEnv(const char* group, char* text, int* status) override;
  std::string lastKeyName;
  // Relations answered word for word, a last partial row included, as a server that was cut
  // short answers them; otherwise only whole rows are answered.
  bool partialRows = false;

 private:
  int fail(const char* operation, int* status);
  StandInDatablock* block(int handle);
  std::string select_;
  bool connected(const char* connection) const;
  bool directoryReady_ = false;
  std::vector<int> directoryWords_;
  size_t directoryCursor_ = 0;
  struct DictResult {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    int row = 0;
    size_t column = 0;
  };
  std::map<int, DictResult> dictResults_;
  std::vector<std::pair<std::string, size_t>> files_;  // path, next record
  int nextResult_ = 1;
};

// The directory handle of the output file's information run.
constexpr int STAND_IN_DIRECTORY_HANDLE = 900;

// Releases everything the client keeps: the result options, result types,
// element and layer positions, databases, servers, datablock lists, the
// step table and the working server record.
void StandInResetClient();
