// Report output and results titles: the opener of a report output (standard
// output, a new file, a file overwritten or appended to), the title keyword
// language ("$LC_NAME", "$DATE", "$DERIVATION_L", ... with label prefixes and
// alignment) and the store of the last expanded title.
#pragma once

#include <cstdio>

constexpr int RDM_STS_NO_MEMORY = 4000008;
constexpr int RDM_STS_CANNOT_OPEN = 4001049;
constexpr int RDM_STS_NO_FILE_NAME = 4001052;

// The output of mode "STDOUT" (any case), "NewFile", "Overwrite" or any
// other mode (append) for the file name, expanded as a file search does.
// *stream is standard output first; 4001052 without a file name, 4001049
// (and a null stream) when the file cannot be opened, or the expansion's
// status.
int RDMUtlOpenOutput(const char* mode, const char* fileName, std::FILE** stream);
// Closes an output opened by RDMUtlOpenOutput (standard output stays open).
void RDMUtlCloseOutput(std::FILE* stream);

// What a title is written from: the register, the data source of the title
// and the display that shows it.
struct RDMTitleValues {
  const char* registerTitle = nullptr;  // the title stored with the register
  int nodeCount = 0;
  int maxNode = 0;
  int nodeWidth = 0;
  int page = 0;
  float maxValue = 0.0f;  // "$DEFMAX"
  int nodePosition = -1;  // "$NDMAX": entity index position of the node
  // Description of the data source: kind 0 (the database) with its names.
  int sourceKind = -1;
  const char* loadCase = nullptr;
  const char* subcase = nullptr;
  const char* primary = nullptr;
  const char* secondary = nullptr;
  const char* layer = nullptr;
  int fringeAttributeId = 0;
  int plotType = 0;
  int location = 13;
  int dataType = 3;
  const char* derivation = nullptr;
  const char* coordTrans = nullptr;
  const char* extrapMethod = nullptr;
  const char* avgDomain = nullptr;
  const char* avgMethod = nullptr;
  float scaleFactor = 1.0f;
  int filterType = 0;
  float filterLower = 0.0f;
  float filterUpper = 0.0f;
  int kvs = 0;
  // The value of a global variable of the data source; 1 when it has one.
  int (*globalVariable)(void* context, const char* name, float* value) = nullptr;
  void* globalContext = nullptr;
};

// Number of keyword types (36).
int RDMUtlKeywordTypeCount();
// Appends the keyword at text[*position] to output (capacity bytes with the
// terminator), moving *position past it: 1 when a keyword was found, 0 when
// none starts there (position unchanged) or it gives no value.
int RDMUtlExpandKeyword(const RDMTitleValues& values, const char* text, int* position, int prefix, int asIs,
                        int capacity, char* output);
// One title line of at most min(width, 257) - 2 characters and a new-line,
// aligned (0 left, 1 right, 2 centre; changed by "$LEFT", "$RIGHT",
// "$MIDDLE") in width columns, into output (room for 258); 0.
int RDMUtlExpandTitleLine(const char* templateText, const RDMTitleValues& values, int alignment, int width,
                          char* output);
// A multi-line title ("%N%" a new line, "$NOMAIN"/"$NOM" clear *mainTitle)
// of at most capacity - 2 characters; 0, or 4000008 without memory.
int RDMUtlExpandTitle(const char* templateText, const RDMTitleValues& values, int capacity, int* mainTitle,
                      char* output);
// ---- titles of a data register ----------------------------------------------------------
class DrDataDescriptor;
class DrDataSource;

// What the display adds to a register's title.
struct RDMTitleContext {
  int nodeCount = 0;
  int maxNode = 0;
  int nodeWidth = 0;
  int page = 0;
  float maxValue = 0.0f;
  int nodePosition = -1;
};

// One title line of a register (its first label is "$DATA_TITLE"; "$GV"
// asks the register's first source) whose source keywords come from the
// given data source (database sources only); descriptor keywords add
// nothing. Either may be null.
int RDMUtlExpandTitleLine(const char* templateText, int registerId, const DrDataDescriptor* reg, DrDataSource* source,
                          int alignment, int width, const RDMTitleContext& context, char* output);
// A multi-line title of a register as RDMUtlExpandTitle, the descriptor
// keywords read from the register's request in names.
int RDMUtlExpandTitle(const char* templateText, int registerId, const DrDataDescriptor* reg, DrDataSource* source,
                      int fringeAttributeId, int plotType, int location, int dataType, int capacity,
                      const RDMTitleContext& context, float scaleFactor, int filterType, float filterLower,
                      float filterUpper, int kvs, int* mainTitle, char* output);

// Row t (from 0) for keyword type t: the longer keyword, the alias, the
// description, the label prefix (each cut to width - 1 characters) and the
// register flag; at most 37 rows and rowCount.
void RDMUtlKeywordCatalogue(int rowCount, int width, int* rowsMade, char** keywords, char** aliases,
                            char** descriptions, char** prefixes, int* flags);
// The last-title store.
void RDMUtlKeepLastTitle(int keep);
void RDMUtlStoreLastTitle(const char* text);
void RDMUtlGetLastTitle(int capacity, int* length, char* output);
// Appends as much of text as leaves room for the terminator.
void RDMUtlAppend(char* output, int capacity, const char* text);
