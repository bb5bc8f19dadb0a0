// Result query texts of the structural-solver client: the compiled-in query
// tables of grid point forces, element results and nodal results keyed by
// their RES_DEF rows, the composition of relation texts from a row, the
// ACODE and TCODE of an ident record and a ply, the sort class of a text,
// and the installation of a result's texts on the servers of the output
// datablocks that hold it.
#pragma once

#include <vector>

struct DraStvDatablock;
struct DraStvIndexLocation;

// Length of one query text slot, and the most texts installed per key.
inline constexpr int DRA_STV_QUERY_TEXT = 200;
inline constexpr int DRA_STV_QUERY_SLOTS = 30;

struct DraStvGpfQueryRow {
  int key;
  const char* text;
};

struct DraStvElemQueryRow {
  int key;
  int elementType;  // 0: the relation names no element type
  int words;        // words per entry ("numwde"), 0 for none
  const char* select;
  const char* where;
};

struct DraStvNodalQueryRow {
  int key;
  int words;
  const char* select;
  const char* where;
};

// The compiled-in tables and their row counts.
const DraStvGpfQueryRow* DraStvGpfQueryTable(int* count);
const DraStvElemQueryRow* DraStvElemQueryTable(int* count);
const DraStvNodalQueryRow* DraStvNodalQueryTable(int* count);

// 2 when the upper-cased text holds both "FREQ" and "TIME", else 1.
void DraStvQuerySortClass(const char* text, int* sortClass);

// Composition into a 200-character buffer.
void DraStvFormatElemRelation(const DraStvElemQueryRow& row, char* buffer, int acode, int tcode);
void DraStvFormatElemRelationPly(const DraStvElemQueryRow& row, char* buffer, int acode, int tcode, int ply);
void DraStvFormatNodalRelation(const DraStvNodalQueryRow& row, char* buffer, int acode, int tcode);
void DraStvAddPlyWhere(const char* text, char* buffer, int ply);

// Counting routines add the key's texts of the sort class to *count; text
// routines write them, 200 characters each, one after another.
void DraStvElemQueryCount(int key, int sortClass, int* count);
void DraStvElemQueryTexts(int key, int sortClass, int acode, int tcode, int ply, char* buffer);
void DraStvElemQueryTextsNoApproach(int key, int sortClass, int tcode, char* buffer);
void DraStvNodalQueryCount(int key, int sortClass, int* count);
void DraStvNodalQueryTexts(int key, int sortClass, int acode, int tcode, int unused, char* buffer);
void DraStvGpfQueryCount(int key, int unused, int* count);
void DraStvGpfQueryTexts(int key, int unused, int acode, int tcode, int unused2, char* buffer);

using DraStvQueryCountFn = void (*)(int key, int sortClass, int* count);
using DraStvQueryTextFn = void (*)(int key, int sortClass, int acode, int tcode, int extra, char* buffer);
using DraStvIndexedTextFn = void (*)(int key, int sortClass, int tcode, char* buffer);

// Installs the texts of every key for every datablock (entries[i] holds the
// ident that list[i] names) on the datablocks' servers: "select(nothing)"
// first, then per datablock and key the texts of the ident's sort class. A
// key with more than 30 texts ends the installation with 0; a failure ends
// it with its status.
int DraStvInstallResultSelects(const std::vector<int>& keys, DraStvQueryCountFn count,
                               const std::vector<DraStvDatablock*>& entries,
                               const std::vector<DraStvIndexLocation>& list, int extra, DraStvQueryTextFn text);
// The same with the element-index selection after "select(nothing)" and
// texts composed without an approach code.
int DraStvInstallIndexedSelects(const std::vector<int>& keys, DraStvQueryCountFn count,
                                const std::vector<DraStvDatablock*>& entries,
                                const std::vector<DraStvIndexLocation>& list, DraStvIndexedTextFn text);
