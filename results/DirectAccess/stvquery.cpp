/*
 * Composes the texts of relational selects from small fixed tables and installs them on datablock
 * servers. A key picks the table rows; element and nodal rows must also fall in the wanted sort
 * class, which is read off the finished text. Count and text routines apply the same test, so the
 * count tells how many slots of DRA_STV_QUERY_TEXT characters the caller must provide. Both
 * install entries go through qyInstall, which takes codes and sort from each datablock's ident,
 * then counts, writes and installs key by key.
 */
#include "results/DirectAccess/stvquery.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresulttype.h"

namespace {

constexpr int kQyWords = 100;
// Fills the places of acode and tcode while texts are merely counted. Digits cannot add FREQ or
// TIME, so the sort class comes out as with the real codes.
constexpr int kQyCodeProbe = 1000;
// Keys 1 and 2 use this select, which reads the flag without filtering on it. Keys 3 to 10 filter
// instead, on the flag -((key - 1) / 2) in integer division: key 7 gives -3, key 10 gives -4.
constexpr char kQyEleindex[] = "select( EKEY,FLAG,POS1,POS2) relation( tcode=19, keyname=eleindex)";

// Two rows per grid-point-force key: the relation select and the select of
// its element-index relation.
const DraStvGpfQueryRow kQyGpfRows[] = {
    {1, "relation(tcode=19),select(EKEY,EID,F1,F2,F3)"},
    {1, kQyEleindex},
    {2, "relation(tcode=19),select(EKEY,EID,M1,M2,M3)"},
    {2, kQyEleindex},
    {3, "relation(tcode=19),select(EKEY,F1,F2,F3) "},
    {3, "select( EKEY,POS1,POS2) relation( tcode=19, keyname=eleindex),where(flag=-1)"},
    {4, "relation(tcode=19),select(EKEY,M1,M2,M3) "},
    {4, "select( EKEY,POS1,POS2) relation( tcode=19, keyname=eleindex),where(flag=-1)"},
    {5, "relation(tcode=19),select(EKEY,F1,F2,F3) "},
    {5, "select( EKEY,POS1,POS2) relation( tcode=19, keyname=eleindex),where(flag=-2)"},
    {6, "relation(tcode=19),select(EKEY,M1,M2,M3) "},
    {6, "select( EKEY,POS1,POS2) relation( tcode=19, keyname=eleindex),where(flag=-2)"},
    {7, "relation(tcode=19),select(EKEY,F1,F2,F3) "},
    {7, "select( EKEY,POS1,POS2) relation( tcode=19, keyname=eleindex),where(flag=-3)"},
    {8, "relation(tcode=19),select(EKEY,M1,M2,M3) "},
    {8, "select( EKEY,POS1,POS2) relation( tcode=19, keyname=eleindex),where(flag=-3)"},
    {9, "relation(tcode=19),select(EKEY,F1,F2,F3) "},
    {9, "select( EKEY,POS1,POS2) relation( tcode=19, keyname=eleindex),where(flag=-4)"},
    {10, "relation(tcode=19),select(EKEY,M1,M2,M3) "},
    {10, "select( EKEY,POS1,POS2) relation( tcode=19, keyname=eleindex),where(flag=-4)"},
};

// Element rows: key, element type, words per entry, select, where.
const DraStvElemQueryRow kQyElemRows[] = {
    {1, 1, 0, "select(EID,AF,AFR,nullrs,nullrs)", ""},
    {1, 1, 0, "select(ekey,fqts,loadid,freq,time,mode,AF,AFR,nullrs,nullrs)", ""},
    {150, 1, 6, "select(EKEY,AS,ASR,nullrs,nullrs,TS,TSR,nullrs,nullrs)", ""},
    {151, 1, 0, "select(ekey,freq,time,fqts,MSA)", "where( not isflag(MSA) )"},
};

// Nodal rows: key, words per entry, select, where.
const DraStvNodalQueryRow kQyNodalRows[] = {
    {1, 0, "select(EKEY,DT1,DT2,DT3,DT1R,DT2R,DT3R)", ""},
    {1, 0, "select(ekey,freq,time,fqts,DT1,DT2,DT3,DT1R,DT2R,DT3R)", ""},
    {4, 0, "select(EKEY,DR1I,DR2I,DR3I)", ""},
};

bool qyEmpty(const char* text) { return !text || !*text; }

int qySortClassOf(const char* text) {
  int sortClass = 1;
  DraStvQuerySortClass(text, &sortClass);
  return sortClass;
}

// The format text with its first "%d" replaced by the ply; every other
// character, '%' included, stands as written.
std::string qyPlyWhere(const char* format, int ply) {
  std::string out(format);
  if (const size_t at = out.find("%d"); at != std::string::npos) out.replace(at, 2, std::to_string(ply));
  return out;
}

void qyElemCompose(const DraStvElemQueryRow& row, char* buffer, int acode, int tcode, const std::string& where) {
  // The whole buffer is cleared because callers copy all of it into a slot, not just the text.
  std::memset(buffer, 0, DRA_STV_QUERY_TEXT);
  char words[kQyWords] = {};
  // With 6 words, element type 1, tcode 5 and acode 10 the text begins "relation(tcode=5,
  // acode=10, eltype=1 ,numwde=6". With 0 words the clause is left out.
  if (row.words > 0) std::snprintf(words, sizeof words, ",numwde=%d ", row.words);
  std::string wherePart;
  if (!where.empty()) wherePart = " " + where;
  // The element type is tested first, so the sign of acode matters just for rows without a type:
  // there a negative value leaves its clause out.
  if (row.elementType > 0)
    std::snprintf(buffer, DRA_STV_QUERY_TEXT, "relation(tcode=%d, acode=%d, eltype=%d %s ), %s %s", tcode, acode,
                  row.elementType, words, row.select, wherePart.c_str());
  else if (acode < 0)
    std::snprintf(buffer, DRA_STV_QUERY_TEXT, "relation(tcode=%d %s ), %s %s", tcode, words, row.select,
                  wherePart.c_str());
  else
    std::snprintf(buffer, DRA_STV_QUERY_TEXT, "relation(tcode=%d, acode=%d %s ), %s %s", tcode, acode, words,
                  row.select, wherePart.c_str());
}

// Visits in table order, which fixes the order of the slots. A key without rows visits nothing.
template <class Row, class Visit>
void qyEachRow(const Row* rows, size_t count, int key, Visit visit) {
  for (size_t k = 0; k < count; ++k)
    if (rows[k].key == key) visit(rows[k]);
}

}  // namespace

// Hands out the static table itself, not a copy, so the caller must not free it.
const DraStvGpfQueryRow* DraStvGpfQueryTable(int* count) {
  *count = static_cast<int>(std::size(kQyGpfRows));
  return kQyGpfRows;
}

const DraStvElemQueryRow* DraStvElemQueryTable(int* count) {
  *count = static_cast<int>(std::size(kQyElemRows));
  return kQyElemRows;
}

const DraStvNodalQueryRow* DraStvNodalQueryTable(int* count) {
  *count = static_cast<int>(std::size(kQyNodalRows));
  return kQyNodalRows;
}

// Both words must occur somewhere in the text, in either case: "select(ekey,freq,time,fqts,MSA)"
// is class 2, while "select(EID,AF,AFR,nullrs,nullrs)" and a null text are class 1.
void DraStvQuerySortClass(const char* text, int* sortClass) {
  std::string upper(text ? text : "");
  // The cast is needed because toupper is undefined for negative values other than EOF, which a
  // plain char can hold.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  *sortClass = upper.find("FREQ") != std::string::npos && upper.find("TIME") != std::string::npos ? 2 : 1;
}

void DraStvFormatElemRelation(const DraStvElemQueryRow& row, char* buffer, int acode, int tcode) {
  qyElemCompose(row, buffer, acode, tcode, qyEmpty(row.where) ? std::string() : std::string(row.where));
}

// The ply enters through the first %d of the row's where. A where without one is used unchanged,
// and an empty one adds nothing.
void DraStvFormatElemRelationPly(const DraStvElemQueryRow& row, char* buffer, int acode, int tcode, int ply) {
  qyElemCompose(row, buffer, acode, tcode, qyEmpty(row.where) ? std::string() : qyPlyWhere(row.where, ply));
}

// Unlike the element form, this one writes acode whatever its sign. With tcode 1, acode 10 and 0
// words the text begins "relation(tcode=1, acode=10 ), select".
void DraStvFormatNodalRelation(const DraStvNodalQueryRow& row, char* buffer, int acode, int tcode) {
  std::memset(buffer, 0, DRA_STV_QUERY_TEXT);
  std::string wherePart;
  if (!qyEmpty(row.where)) wherePart = std::string(" ") + row.where;
  if (row.words > 0)
    std::snprintf(buffer, DRA_STV_QUERY_TEXT, "relation(tcode=%d, acode=%d, numwde=%d ), %s %s", tcode, acode,
                  row.words, row.select, wherePart.c_str());
  else
    std::snprintf(buffer, DRA_STV_QUERY_TEXT, "relation(tcode=%d, acode=%d ), %s %s", tcode, acode, row.select,
                  wherePart.c_str());
}

// Cuts the text after its last closing bracket, which drops the trailing blank the formatters
// leave, then appends the ply: "select(EKEY) " with ply 3 becomes "select(EKEY), where(PLY=3) ".
// The buffer is cleared before the text is read, so the two must not overlap.
void DraStvAddPlyWhere(const char* text, char* buffer, int ply) {
  std::memset(buffer, 0, DRA_STV_QUERY_TEXT);
  std::string t(text ? text : "");
  const size_t last = t.rfind(')');
  t = (last == std::string::npos ? t : t.substr(0, last + 1)) + ", where(PLY=" + std::to_string(ply) + ") ";
  std::snprintf(buffer, DRA_STV_QUERY_TEXT, "%s", t.c_str());
}

// Adds to *count without resetting it, so the caller starts from 0. Key 1 adds one in either
// class: its first row is class 1, its second class 2.
void DraStvElemQueryCount(int key, int sortClass, int* count) {
  char text[DRA_STV_QUERY_TEXT];
  qyEachRow(kQyElemRows, std::size(kQyElemRows), key, [&](const DraStvElemQueryRow& row) {
    DraStvFormatElemRelation(row, text, kQyCodeProbe, kQyCodeProbe);
    if (qySortClassOf(text) == sortClass) ++*count;
  });
}

void DraStvElemQueryTexts(int key, int sortClass, int acode, int tcode, int ply, char* buffer) {
  char text[DRA_STV_QUERY_TEXT];
  int n = 0;
  qyEachRow(kQyElemRows, std::size(kQyElemRows), key, [&](const DraStvElemQueryRow& row) {
    // Under tcode 43 the ply goes into the row's own where. Under other codes a nonzero ply is
    // appended as a further clause, and 0 means no ply.
    if (tcode == 43)
      DraStvFormatElemRelationPly(row, text, acode, tcode, ply);
    else
      DraStvFormatElemRelation(row, text, acode, tcode);
    if (qySortClassOf(text) != sortClass) return;
    // The slot number grows only for rows that pass, so the texts lie without gaps, as the scan in
    // qyInstall expects.
    char* slot = buffer + DRA_STV_QUERY_TEXT * n++;
    if (tcode != 43 && ply != 0)
      DraStvAddPlyWhere(text, slot, ply);
    else
      std::memcpy(slot, text, DRA_STV_QUERY_TEXT);
  });
}

// Works like DraStvElemQueryTexts with -1 as acode and without a ply. Its parameters match the
// call DraStvInstallIndexedSelects makes.
void DraStvElemQueryTextsNoApproach(int key, int sortClass, int tcode, char* buffer) {
  char text[DRA_STV_QUERY_TEXT];
  int n = 0;
  qyEachRow(kQyElemRows, std::size(kQyElemRows), key, [&](const DraStvElemQueryRow& row) {
    DraStvFormatElemRelation(row, text, -1, tcode);
    if (qySortClassOf(text) == sortClass) std::memcpy(buffer + DRA_STV_QUERY_TEXT * n++, text, DRA_STV_QUERY_TEXT);
  });
}

void DraStvNodalQueryCount(int key, int sortClass, int* count) {
  char text[DRA_STV_QUERY_TEXT];
  qyEachRow(kQyNodalRows, std::size(kQyNodalRows), key, [&](const DraStvNodalQueryRow& row) {
    DraStvFormatNodalRelation(row, text, kQyCodeProbe, kQyCodeProbe);
    if (qySortClassOf(text) == sortClass) ++*count;
  });
}

// The unnamed parameter sits where the element routine takes the ply; keeping it lets one
// installer call either routine.
void DraStvNodalQueryTexts(int key, int sortClass, int acode, int tcode, int, char* buffer) {
  char text[DRA_STV_QUERY_TEXT];
  int n = 0;
  qyEachRow(kQyNodalRows, std::size(kQyNodalRows), key, [&](const DraStvNodalQueryRow& row) {
    DraStvFormatNodalRelation(row, text, acode, tcode);
    if (qySortClassOf(text) == sortClass) std::memcpy(buffer + DRA_STV_QUERY_TEXT * n++, text, DRA_STV_QUERY_TEXT);
  });
}

// The sort class plays no part here: a key from 1 to 10 adds 2, another key adds nothing.
void DraStvGpfQueryCount(int key, int, int* count) {
  qyEachRow(kQyGpfRows, std::size(kQyGpfRows), key, [&](const DraStvGpfQueryRow&) { ++*count; });
}

// Rows are copied as they stand, with the tcode already written in them, so sort class, codes and
// ply go unused.
void DraStvGpfQueryTexts(int key, int, int, int, int, char* buffer) {
  int n = 0;
  qyEachRow(kQyGpfRows, std::size(kQyGpfRows), key, [&](const DraStvGpfQueryRow& row) {
    std::snprintf(buffer + DRA_STV_QUERY_TEXT * n++, DRA_STV_QUERY_TEXT, "%s", row.text);
  });
}

namespace {

// The installation shared by both entries: `first` are the texts installed
// after "select(nothing)"; `write` fills the buffer of one key for one
// datablock entry and its ident.
template <class Write>
int qyInstall(const std::vector<int>& keys, DraStvQueryCountFn count, const std::vector<DraStvDatablock*>& entries,
              const std::vector<DraStvIndexLocation>& list, const std::vector<const char*>& first, Write write) {
  // Each new entry first.
  const std::vector<DraStvDatablock*> servers(entries.rbegin(), entries.rend());
  // A failed check returns before any select has reached a server.
  if (const int rc = DraStvCheckServers(servers); rc != 0) return rc;
  char text[DRA_STV_QUERY_TEXT];
  for (const char* t : first) {
    std::memset(text, 0, sizeof text);
    std::snprintf(text, sizeof text, "%s", t);
    if (const int rc = DraStvInstallSelects(servers, 1, text); rc != 0) return rc;
  }
  std::vector<char> buffer(static_cast<size_t>(DRA_STV_QUERY_SLOTS) * DRA_STV_QUERY_TEXT);
  // The two vectors run in parallel, entry d with the ident at place d, and the shorter one sets
  // the limit.
  const size_t n = std::min(entries.size(), list.size());
  for (size_t d = 0; d < n; ++d) {
    DraStvDatablock* entry = entries[d];
    int acode = 0, tcode = 0, id11 = 0, sort = 1;
    // Codes and sort belong to one datablock, so its texts are made anew; the preset values stand
    // if a call leaves its output untouched.
    DraStvIdentRawCodes(entry, list[d].ident, &acode, &tcode, &id11);
    DraStvIdentSortCode(entry, list[d].ident, &sort);
    for (int key : keys) {
      // The scan below takes a zero first byte as the end of the texts. Without clearing, a key
      // that counts 3 but writes 2 would install the third text of an earlier key.
      std::fill(buffer.begin(), buffer.end(), '\0');
      int texts = 0;
      count(key, sort, &texts);
      // The text routine is not told the size of the buffer, so the count has to be checked before
      // it writes. A larger count ends the installation with 0.
      if (texts > DRA_STV_QUERY_SLOTS) return 0;
      if (texts == 0) continue;
      write(key, sort, acode, tcode, buffer.data());
      // Slots the text routine left empty are not installed.
      int filled = 0;
      while (filled < texts && buffer[static_cast<size_t>(filled) * DRA_STV_QUERY_TEXT] != '\0') ++filled;
      // Goes to all servers, not just to the entry whose codes the texts carry. Selects installed
      // before a failure are not taken back here.
      if (const int rc = DraStvInstallSelects(servers, filled, buffer.data()); rc != 0) return rc;
    }
  }
  return 0;
}

}  // namespace

// The extra value lands where DraStvElemQueryTexts takes its ply. The count and text functions
// must pick the same rows, since the count bounds how many slots get installed.
int DraStvInstallResultSelects(const std::vector<int>& keys, DraStvQueryCountFn count,
                               const std::vector<DraStvDatablock*>& entries,
                               const std::vector<DraStvIndexLocation>& list, int extra, DraStvQueryTextFn text) {
  return qyInstall(
      keys, count, entries, list, {"select(nothing)"},
      [&](int key, int sort, int acode, int tcode, char* buffer) { text(key, sort, acode, tcode, extra, buffer); });
}

// Differs from DraStvInstallResultSelects in a second opening text, the element-index select, and
// in not passing acode on to the text function.
int DraStvInstallIndexedSelects(const std::vector<int>& keys, DraStvQueryCountFn count,
                                const std::vector<DraStvDatablock*>& entries,
                                const std::vector<DraStvIndexLocation>& list, DraStvIndexedTextFn text) {
  return qyInstall(keys, count, entries, list,
                   {"select(nothing)", "select(ekey,flag,pos1,pos2),relation(keyname=eleindex)"},
                   [&](int key, int sort, int, int tcode, char* buffer) { text(key, sort, tcode, buffer); });
}
