/*
 * Reads the grid records of GEOM1 and the element records of GEOM2 into a model held by the
 * current database entry, then serves lookups and node and element groups from it. Both reads pass
 * key pairs to one batched record stream, whose start fills a buffer and whose next call hands out
 * one record and refills when needed. Fixed tables turn a record type into an element kind, and a
 * kind into node words and node locations. The finished lists are sorted by id, and the lookups
 * are binary searches that rely on that order. Grids have to be read before an element group is
 * built, because elements naming unknown grids are left out.
 */
#include "results/DirectAccess/stvmodel.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <tuple>

#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvelemresmap.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvtrace.h"

namespace {

// Words in front of each record's data. Word 0 is the record length with these four included, and
// word 1 is the record type.
constexpr int kMdlHeader = 4;
constexpr int kMdlGridType = 1;
constexpr int kMdlGridWords = 9;

// (record type, element kind), by record type.
constexpr int kMdlKinds[][2] = {{47, 1},   {48, 2},   {49, 3},   {50, 4},   {60, 28},  {61, 5},   {63, 6},
                                {64, 7},   {65, 8},   {66, 9},   {69, 10},  {70, 11},  {73, 12},  {74, 13},
                                {104, 14}, {107, 25}, {177, 15}, {180, 16}, {217, 17}, {252, 18}, {253, 18},
                                {261, 19}, {280, 20}, {282, 21}, {298, 22}, {326, 24}, {327, 23}, {367, 26},
                                {385, 27}, {507, 30}, {508, 30}, {559, 29}, {610, 31}};

// Data word numbers of an element's nodes, in node order and counted from 1. A 0 ends the list,
// but kind 18 fills all 20 entries and has no end mark, so a scan must also stop at 20.
struct MdlNodeWords {
  int words[20];
};

// Consecutive words from first on, with the rest left 0 as the end mark: mdlRun(3, 4) gives 3, 4,
// 5, 6, 0 and so on. count must not exceed 20.
MdlNodeWords mdlRun(int first, int count) {
  MdlNodeWords w{};
  for (int i = 0; i < count; ++i) w.words[i] = first + i;
  return w;
}

const MdlNodeWords* mdlNodeWordsOf(int kind) {
  // Entry kind - 1 belongs to that kind, so the order of the entries is the lookup. A new kind
  // goes at the end, and both the array size and the range test below must grow with it.
  static const MdlNodeWords table[31] = {
      mdlRun(2, 2), mdlRun(3, 2),  mdlRun(3, 2),  mdlRun(3, 2), mdlRun(3, 4),
      mdlRun(2, 1), mdlRun(2, 1),  mdlRun(3, 2),  mdlRun(3, 2), mdlRun(3, 2),
      mdlRun(3, 2), mdlRun(3, 2),  mdlRun(3, 2),  mdlRun(3, 2), mdlRun(3, 4),
      mdlRun(3, 2), mdlRun(3, 10), mdlRun(3, 20), mdlRun(3, 2), mdlRun(3, 15),
      mdlRun(3, 3), mdlRun(3, 2),  mdlRun(3, 6),  mdlRun(3, 8), MdlNodeWords{{3, 5, 7, 4, 6, 8}},
      mdlRun(3, 4), mdlRun(3, 3),  mdlRun(3, 2),  mdlRun(5, 2), mdlRun(3, 9),
      mdlRun(3, 3)};
  return kind >= 1 && kind <= 31 ? &table[kind - 1] : nullptr;
}

struct MdlLocation {
  int kind, node, shape, coordType;
  float coords[4];
};

// Appends the same node list for each kind given. Nodes are numbered from 1 in list order, so
// moving a coordinate row changes which node it belongs to.
void mdlAdd(std::vector<MdlLocation>* rows, std::initializer_list<int> kinds, int shape, int coordType,
            std::initializer_list<std::array<float, 4>> nodes) {
  for (int kind : kinds) {
    int n = 0;
    for (const auto& c : nodes) rows->push_back({kind, ++n, shape, coordType, {c[0], c[1], c[2], c[3]}});
  }
}

const std::vector<MdlLocation>& mdlLocations() {
  static const std::vector<MdlLocation> rows = [] {
    std::vector<MdlLocation> r;
    const std::array<float, 4> o{0, 0, 0, 0}, x{1, 0, 0, 0}, xy{1, 1, 0, 0}, y{0, 1, 0, 0};
    mdlAdd(&r, {1, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 16, 19, 22, 28, 29}, 1, 1, {o, x});
    mdlAdd(&r, {6, 7}, 1, 1, {o});
    mdlAdd(&r, {5, 15, 26}, 3, 1, {o, x, xy, y});
    // With coordinate type 3 the four values are weights that add up to 1: a corner has a single
    // 1, and the node halfway between the first two corners is 0.5, 0.5, 0, 0.
    mdlAdd(&r, {17}, 4, 3,
           {{1, 0, 0, 0},
            {0, 1, 0, 0},
            {0, 0, 1, 0},
            {0, 0, 0, 1},
            {0.5f, 0.5f, 0, 0},
            {0, 0.5f, 0.5f, 0},
            {0.5f, 0, 0.5f, 0},
            {0.5f, 0, 0, 0.5f},
            {0, 0.5f, 0, 0.5f},
            {0, 0, 0.5f, 0.5f}});
    mdlAdd(&r, {18}, 6, 1,
           {o,
            x,
            xy,
            y,
            {0, 0, 1, 0},
            {1, 0, 1, 0},
            {1, 1, 1, 0},
            {0, 1, 1, 0},
            {0.5f, 0, 0, 0},
            {1, 0.5f, 0, 0},
            {0.5f, 1, 0, 0},
            {0, 0.5f, 0, 0},
            {0, 0, 0.5f, 0},
            {1, 0, 0.5f, 0},
            {1, 1, 0.5f, 0},
            {0, 1, 0.5f, 0},
            {0.5f, 0, 1, 0},
            {1, 0.5f, 1, 0},
            {0.5f, 1, 1, 0},
            {0, 0.5f, 1, 0}});
    // With coordinate type 2 the first three values are weights adding up to 1, and the fourth
    // runs separately from 0 at one end face to 1 at the other, with 0.5 for the nodes between.
    mdlAdd(&r, {20}, 5, 2,
           {{1, 0, 0, 0},
            {0, 1, 0, 0},
            {0, 0, 1, 0},
            {1, 0, 0, 1},
            {0, 1, 0, 1},
            {0, 0, 1, 1},
            {0.5f, 0.5f, 0, 0},
            {0, 0.5f, 0.5f, 0},
            {0.5f, 0, 0.5f, 0},
            {1, 0, 0, 0.5f},
            {0, 1, 0, 0.5f},
            {0, 0, 1, 0.5f},
            {0.5f, 0.5f, 0, 1},
            {0, 0.5f, 0.5f, 1},
            {0.5f, 0, 0.5f, 1}});
    mdlAdd(&r, {21, 27}, 2, 2, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}});
    mdlAdd(&r, {23}, 2, 2,
           {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0.5f, 0, 0}, {0, 0.5f, 0.5f, 0}, {0.5f, 0, 0.5f, 0}});
    mdlAdd(&r, {24}, 3, 1, {o, x, xy, y, {0.5f, 0, 0, 0}, {1, 0.5f, 0, 0}, {0.5f, 1, 0, 0}, {0, 0.5f, 0, 0}});
    mdlAdd(&r, {25}, 2, 2,
           {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}, {0, 0.5f, 0.5f, 0}, {0, 0, 1, 0}, {0.5f, 0, 0.5f, 0}});
    mdlAdd(&r, {30}, 3, 1,
           {o, x, xy, y, {0.5f, 0, 0, 0}, {1, 0.5f, 0, 0}, {0.5f, 1, 0, 0}, {0, 0.5f, 0, 0}, {0.5f, 0.5f, 0, 0}});
    mdlAdd(&r, {31}, 1, 1, {o, {0.5f, 0, 0, 0}, x});
    // The rows above are grouped by shape, so kind 6 follows kind 29. DraStvElementNodeLocation
    // searches by kind and then node, and would miss rows without this sort.
    std::sort(r.begin(), r.end(), [](const MdlLocation& a, const MdlLocation& b) {
      return std::tie(a.kind, a.node) < std::tie(b.kind, b.node);
    });
    return r;
  }();
  return rows;
}

FILE* mdlDump(int category) {
  // The first file obtained is kept and serves every later call, whatever category that call
  // passes. A null result is not kept, so the next call asks again.
  static FILE* f = nullptr;
  if (!f) f = DraStvDebugFile(category);
  return f;
}

// Null means no current database, no model yet when make is false, or no memory when it is true.
// The model belongs to the database entry, so switching the current database switches the model
// too.
DraStvModelRecord* mdlModel(bool make) {
  DraStvDatabaseEntry* e = DraStvCurrentDatabase();
  if (!e) return nullptr;
  if (!e->model && make) e->model = new (std::nothrow) DraStvModelRecord();
  return e->model;
}

// Record types of the kept pairs, in their order.
std::vector<int> mdlKeepPairs(const std::vector<int>& keys, int words, bool (*keep)(int)) {
  // The test looks at the second word of each pair, the record type, but both words are copied so
  // that the result can serve as stream keys. With mdlIsGrid, {5, 1, 6, 47} becomes {5, 1}. A
  // single word left at the end is ignored.
  std::vector<int> out;
  for (int i = 0; i + 1 < words; i += 2)
    if (keep(keys[static_cast<size_t>(i) + 1])) {
      out.push_back(keys[static_cast<size_t>(i)]);
      out.push_back(keys[static_cast<size_t>(i) + 1]);
    }
  return out;
}

// Reads the next batch of keys over the old buffer content, so record pointers handed out earlier
// stop being valid. requestSize, consumed and remaining count key words, two per pair, while the
// reader is given pairs.
void mdlFill(DraStvIfpStream* s) {
  s->words = 0;
  s->inProgress = 0;
  if (s->remaining <= 0 || s->requestSize <= 0) {
    s->hasData = 0;
    return;
  }
  int status = 0;
  const int rc =
      DraStvUtilsReadKeyedRecords(s->datablock, s->buffer.data(), DRA_STV_STREAM_WORDS, s->keys + s->consumed,
                                  s->requestSize / 2, &s->words, &s->inProgress, &status);
  if (rc != 0 && rc != DRA_STV_MORE_DATA) {
    // A failed batch ends the stream where it stands.
    s->words = 0;
    s->remaining = 0;
    s->hasData = 0;
    return;
  }
  // When the buffer filled up first, inProgress holds the number of pairs that were delivered.
  // Only those count as consumed, and the next batch starts at the first pair after them.
  if (rc == DRA_STV_MORE_DATA) s->requestSize = 2 * s->inProgress;
  s->consumed += s->requestSize;
  s->remaining -= s->requestSize;
  if (s->words > 0) {
    // Sizes the next batch from the density of this one: the estimate is the number of pairs
    // expected to fill the buffer. If 200 key words filled a quarter of it, the estimate is 400
    // pairs, so 800 key words are asked for next. The product is formed in 64 bits because it can
    // exceed an int.
    const long long estimate =
        static_cast<long long>(s->requestSize) * DRA_STV_STREAM_WORDS / (2LL * static_cast<long long>(s->words));
    // Doubling turns pairs into key words and keeps the size even, so a pair is never split. The
    // lower bound of 2 asks for at least one pair when records are large, and the upper bound
    // keeps the value within an int.
    s->requestSize = static_cast<int>(std::clamp<long long>(estimate * 2, 2, 1LL << 30));
  }
  s->requestSize = std::min(s->remaining, s->requestSize);
  s->inProgress = 0;
  s->hasData = s->words > 0 ? 1 : 0;
  s->readPosition = 0;
  // A batch without any words ends the stream even when keys are left; otherwise the next call
  // would go on asking.
  if (!s->hasData) s->remaining = 0;
}

bool mdlIsGrid(int type) { return type == kMdlGridType; }
bool mdlIsElement(int type) {
  int kind = 0;
  return DraStvElementKind(type, &kind) == 0;
}

// Opens the datablock and reads its key pairs; 0 with the pairs.
int mdlOpenKeys(DraStvDatablock* d, std::vector<int>* keys, int* words) {
  int status = 0;
  // Callers run mdlClose after this function whether it succeeded or not.
  if (DraStvUtilsOpenRDatablock(d, &status) != 0) return status;
  DraStvUtilsReadIFPKeys(d, words, keys, &status);
  return status;
}

void mdlClose(DraStvDatablock* d) {
  int status = 0;
  DraStvUtilsCloseRDatablock(d, &status);
}

}  // namespace

// ---- Record stream ----

int DraStvIfpStreamStart(DraStvIfpStream* stream, DraStvDatablock* datablock, const int* keys, int keyWords) {
  // Only the pointers are stored, so the key array and the datablock must stay alive and in place
  // until the last read from the stream.
  stream->datablock = datablock;
  stream->keys = keys;
  // An odd last word is dropped, so 7 key words are used as 6.
  stream->keyWords = keyWords - keyWords % 2;
  stream->words = stream->inProgress = stream->readPosition = stream->damaged = 0;
  stream->consumed = 0;
  // The first batch asks for all keys at once. If they do not fit, mdlFill continues from what was
  // delivered and sizes the later batches.
  stream->requestSize = stream->remaining = stream->keyWords;
  try {
    stream->buffer.assign(DRA_STV_STREAM_WORDS, 0);
  } catch (const std::bad_alloc&) {
    stream->hasData = 0;
    return DRA_STV_ALLOC_FAILED;
  }
  // The first batch is read here, and its failure is not returned: the stream is then simply
  // empty, and the first next call gives DRA_STV_NO_MORE_DATA.
  mdlFill(stream);
  return 0;
}

// Gives 0 with a record, DRA_STV_NO_MORE_DATA at the end, which includes a failed batch, and
// DRA_STV_NO_DATA for a damaged record and on each call after it. The data pointer leads into the
// stream's buffer, so use or copy the data before the next call.
int DraStvIfpStreamNext(DraStvIfpStream* stream, int* dataWords, const int** data, int* recordType) {
  if (stream->damaged) return DRA_STV_NO_DATA;
  // The refill waits until the call after the last buffered record, which keeps that record's data
  // intact while the caller works on it.
  if (stream->hasData && stream->readPosition >= stream->words) {
    if (stream->remaining > 0)
      mdlFill(stream);
    else
      stream->hasData = 0;
  }
  if (!stream->hasData) return DRA_STV_NO_MORE_DATA;
  const int* record = stream->buffer.data() + stream->readPosition;
  const int length = record[0];
  // The length must cover the header and stay inside the words read. A length of 0 would otherwise
  // leave the read position where it is and return the same record forever, and one too large
  // would run past the batch. A length of 13 gives 9 data words.
  if (length < kMdlHeader || length > stream->words - stream->readPosition) {
    stream->damaged = 1;
    stream->hasData = 0;
    return DRA_STV_NO_DATA;
  }
  *recordType = record[1];
  *dataWords = length - kMdlHeader;
  *data = record + kMdlHeader;
  stream->readPosition += length;
  return 0;
}

// ---- Model read ----

DraStvModelRecord* DraStvCurrentModel() { return mdlModel(false); }

// A failed grid read stops here before GEOM2 is looked up. The 0 at the end means that both
// datablocks were found and the grids were read; the status of the element read is not part of it.
int DraStvReadModelGeometry() {
  int status = 0;
  DraStvDatablock* geom1 = DraStvFindDatablock("GEOM1", DRA_STV_IFP, &status);
  if (geom1 && DraStvReadGrids(geom1) != 0) return 1;
  status = 0;
  DraStvDatablock* geom2 = DraStvFindDatablock("GEOM2", DRA_STV_IFP, &status);
  // With table code 19 present, GEOM2 is opened as a test, and table id 18 is removed when the
  // datablock is absent or does not open.
  if (DraStvHasTableCode19()) {
    int open = 1;
    if (geom2) {
      int st = 0;
      open = DraStvUtilsOpenRDatablock(geom2, &st) == 0;
    }
    if (!open || !geom2) DraStvRemoveTableId18();
  }
  if (geom2) DraStvReadElements(0);
  return geom1 && geom2 ? 0 : 1;
}

int DraStvReadGrids(DraStvDatablock* geom1) {
  DraStvModelRecord* model = mdlModel(true);
  if (!model) return DRA_STV_ALLOC_FAILED;
  // The old grids go first and the new ones are moved in only after a complete read, so a failure
  // past this point leaves an empty list, not a partial one.
  model->grids.clear();
  std::vector<int> keys;
  int words = 0;
  int status = mdlOpenKeys(geom1, &keys, &words);
  if (status != 0 || words < 2) {
    mdlClose(geom1);
    return status;
  }
  const std::vector<int> kept = mdlKeepPairs(keys, words, mdlIsGrid);
  std::vector<DraStvGridRecord> grids;
  try {
    grids.reserve(kept.size() / 2);
  } catch (const std::bad_alloc&) {
    mdlClose(geom1);
    return DRA_STV_ALLOC_FAILED;
  }
  if (!kept.empty()) {
    DraStvIfpStream stream;
    status = DraStvIfpStreamStart(&stream, geom1, kept.data(), static_cast<int>(kept.size()));
    int n = 0, type = 0;
    const int* data = nullptr;
    int rc = 0;
    while (status == 0 && (rc = DraStvIfpStreamNext(&stream, &n, &data, &type)) == 0) {
      // Each kept pair stands for one grid, so the list never outgrows the space reserved for it.
      // Further records are read but not stored.
      if (type != kMdlGridType || grids.size() >= kept.size() / 2) continue;
      if (n < kMdlGridWords) {
        rc = DRA_STV_NO_DATA;
        break;
      }
      // Word 1 is the id, word 2 the reference frame, words 3 to 8 the coordinates and word 9 the
      // analysis frame. The coordinates are copied as bytes because they are not integers and the
      // int buffer does not guarantee their alignment.
      DraStvGridRecord g{data[0], data[8], data[1], {}};
      std::memcpy(g.xyz, data + 2, sizeof g.xyz);
      grids.push_back(g);
    }
    // Only a damaged or short record becomes an error; DRA_STV_NO_MORE_DATA is the normal way out
    // of the loop.
    if (status == 0 && rc == DRA_STV_NO_DATA) status = DRA_STV_NO_DATA;
  }
  mdlClose(geom1);
  if (status != 0) return status;
  // The id searches below need this order. The sort is stable, so of several grids with the same
  // id the one read first stays in front and is the one a lookup finds.
  const auto gridOrder = [](const DraStvGridRecord& a, const DraStvGridRecord& b) { return a.id < b.id; };
  if (!std::is_sorted(grids.begin(), grids.end(), gridOrder)) std::stable_sort(grids.begin(), grids.end(), gridOrder);
  model->grids = std::move(grids);
  return 0;
}

// Links the positions collected by the first element read to a further result type without reading
// GEOM2 again. Without a model it does nothing and still returns 0.
int DraStvAssocElemPositions(int resultType) {
  const DraStvModelRecord* model = mdlModel(false);
  if (!model) return 0;
  for (int id : model->elementPositions) DraStvAddRtEp(resultType, id);
  return 0;
}

// The first successful call reads GEOM2 and links each node position to resultType as it goes;
// later calls only link the stored positions. After a failure elementsBuilt stays false, so the
// next call reads again.
int DraStvReadElements(int resultType) {
  DraStvModelRecord* model = mdlModel(true);
  if (!model) return DRA_STV_ALLOC_FAILED;
  if (model->elementsBuilt) return DraStvAssocElemPositions(resultType);
  int status = 0;
  DraStvDatablock* geom2 = DraStvFindDatablock("GEOM2", DRA_STV_IFP, &status);
  if (!geom2) return 0;
  std::vector<int> keys;
  int words = 0;
  status = mdlOpenKeys(geom2, &keys, &words);
  if (status != 0 || words < 2) {
    mdlClose(geom2);
    return status;
  }
  int slots = 0;
  // Counts the pairs whose record type is a known element. The number sizes the list and also ends
  // the loop below, so records after the last expected element are not fetched.
  DraStvCountElementKeys(keys.data(), words, &slots);
  std::vector<DraStvElementRecord> elements;
  try {
    elements.reserve(static_cast<size_t>(slots));
  } catch (const std::bad_alloc&) {
    mdlClose(geom2);
    return DRA_STV_ALLOC_FAILED;
  }
  std::vector<std::pair<int, int>> pairs;  // (result type, position) made by the read
  DraStvIfpStream stream;
  status = DraStvIfpStreamStart(&stream, geom2, keys.data(), words);
  int n = 0, type = 0, rc = 0;
  const int* data = nullptr;
  while (status == 0 && static_cast<int>(elements.size()) < slots &&
         (rc = DraStvIfpStreamNext(&stream, &n, &data, &type)) == 0) {
    int kind = 0;
    if (DraStvElementKind(type, &kind) != 0) continue;
    int nodeWords[20];
    DraStvElementNodeWords(kind, nodeWords);
    // Starts with all fields zero, which makes position 0 the mark of a node without a position.
    // The node count is then the number of leading nonzero node words, at most 20.
    DraStvElementRecord e{};
    e.id = n > 0 ? data[0] : 0;
    e.kind = kind;
    while (e.nodeCount < 20 && nodeWords[e.nodeCount] != 0) ++e.nodeCount;
    bool shortRecord = n < 1;
    for (int i = 0; i < e.nodeCount && !shortRecord; ++i) {
      // Node words count from 1, so word w needs at least w data words. Kind 1 uses words 2 and 3,
      // and a record with only 2 data words is short at its second node.
      if (nodeWords[i] > n) {
        shortRecord = true;
        break;
      }
      e.nodes[i] = data[nodeWords[i] - 1];
      // A node id of 0 or less is an absent node. It keeps its slot, so later nodes keep their
      // numbers, but it gets no position.
      if (e.nodes[i] > 0) {
        e.positions[i] = DraStvElementNodePosition(kind, i + 1);
        if (e.positions[i] > 0) DraStvAddRtEp(resultType, e.positions[i]);
      }
    }
    // One short record rejects the whole read: the local list is dropped and the model keeps its
    // previous state.
    if (shortRecord) {
      rc = DRA_STV_NO_DATA;
      break;
    }
    elements.push_back(e);
  }
  mdlClose(geom2);
  if (status == 0 && rc == DRA_STV_NO_DATA) status = DRA_STV_NO_DATA;
  if (status != 0) return status;
  const auto elementOrder = [](const DraStvElementRecord& a, const DraStvElementRecord& b) { return a.id < b.id; };
  if (!std::is_sorted(elements.begin(), elements.end(), elementOrder))
    std::stable_sort(elements.begin(), elements.end(), elementOrder);
  model->elements = std::move(elements);
  model->elementsBuilt = true;
  model->elementPositions.clear();
  // Collects each position id once, with seen indexed by the id. Inserting at the front reverses
  // the order of first appearance: ids 2, 5, 2, 7 are stored as 7, 5, 2.
  std::vector<char> seen;
  for (const DraStvElementRecord& e : model->elements)
    for (int i = 0; i < e.nodeCount; ++i) {
      const int p = e.positions[i];
      if (p <= 0) continue;
      if (static_cast<size_t>(p) >= seen.size()) seen.resize(static_cast<size_t>(p) + 1, 0);
      if (seen[static_cast<size_t>(p)]) continue;
      seen[static_cast<size_t>(p)] = 1;
      model->elementPositions.insert(model->elementPositions.begin(), p);
    }
  return 0;
}

// Pointers obtained from DraStvCurrentModel are invalid after this. Clearing the entry's pointer
// makes a second call harmless and lets the next read create a new model.
void DraStvFreeModel() {
  DraStvDatabaseEntry* e = DraStvCurrentDatabase();
  if (!e || !e->model) return;
  delete e->model;
  e->model = nullptr;
}

// ---- Queries ----

int DraStvModelCounts(int* gridCount, int* elementCount) {
  // Without a current database the outputs are left as they were, while a database without a model
  // gives two zeros. Both cases return 0, so callers should set the counts beforehand.
  if (!DraStvCurrentDatabase()) return 0;
  const DraStvModelRecord* m = mdlModel(false);
  *gridCount = m ? static_cast<int>(m->grids.size()) : 0;
  *elementCount = m ? static_cast<int>(m->elements.size()) : 0;
  return 0;
}

// The arrays must have room for the numbers given by DraStvModelCounts. Ids come out in ascending
// order, and each element is also written to the debug dump on the way. Without a model nothing is
// written.
int DraStvModelIds(int* gridIds, int* elementIds) {
  const DraStvModelRecord* m = mdlModel(false);
  if (!m) return 0;
  for (size_t i = 0; i < m->grids.size(); ++i) gridIds[i] = m->grids[i].id;
  for (size_t i = 0; i < m->elements.size(); ++i) {
    elementIds[i] = m->elements[i].id;
    DraStvDumpElement(&m->elements[i]);
  }
  return 0;
}

// The code is -1 when there are no grids, 1 for a grid whose analysis frame is negative, and 3
// otherwise. An id that is not in the list also gives 3, with frame 0.
void DraStvGridAnalysisFrame(int gridId, int* frame, int* code) {
  *frame = 0;
  *code = -1;
  const DraStvModelRecord* m = mdlModel(false);
  if (!m || m->grids.empty()) return;
  const auto it = std::lower_bound(m->grids.begin(), m->grids.end(), gridId,
                                   [](const DraStvGridRecord& g, int id) { return g.id < id; });
  *code = 3;
  if (it == m->grids.end() || it->id != gridId) return;
  if (it->analysisFrame >= 0)
    *frame = it->analysisFrame;
  else
    *code = 1;
}

// Gives a copy of the record, which stays usable after the model is freed. On 1, for no model or
// an unknown id, the output is not touched.
int DraStvFindElement(int elementId, DraStvElementRecord* element) {
  const DraStvModelRecord* m = mdlModel(false);
  if (!m) return 1;
  const auto it = std::lower_bound(m->elements.begin(), m->elements.end(), elementId,
                                   [](const DraStvElementRecord& e, int id) { return e.id < id; });
  if (it == m->elements.end() || it->id != elementId) return 1;
  *element = *it;
  return 0;
}

// The result is a status and not a truth value: 0 when the grid exists, 1 when it does not or when
// there is no model.
int DraStvGridExists(int gridId) {
  const DraStvModelRecord* m = mdlModel(false);
  if (!m) return 1;
  return std::binary_search(m->grids.begin(), m->grids.end(), DraStvGridRecord{gridId, 0, 0, {}},
                            [](const DraStvGridRecord& a, const DraStvGridRecord& b) { return a.id < b.id; })
             ? 0
             : 1;
}

// ---- Element kinds ----

int DraStvElementKind(int recordType, int* kind) {
  *kind = 0;
  // The binary search needs kMdlKinds in ascending record type, so new rows must go in at their
  // place. Type 107 gives kind 25; type 62 stops at the row for 63, does not match, and returns 1
  // with kind 0.
  const auto* end = std::end(kMdlKinds);
  const auto* it = std::lower_bound(std::begin(kMdlKinds), end, recordType,
                                    [](const int(&row)[2], int type) { return row[0] < type; });
  if (it == end || (*it)[0] != recordType) return 1;
  *kind = (*it)[1];
  return 0;
}

int DraStvElementNodeWords(int kind, int* words) {
  const MdlNodeWords* w = mdlNodeWordsOf(kind);
  // All 20 output words are cleared before the kind is tested, so an unknown kind reads as an
  // element without nodes even if the caller ignores the 1.
  std::fill(words, words + 20, 0);
  if (!w) return 1;
  std::copy(w->words, w->words + 20, words);
  return 0;
}

int DraStvElementNodeLocation(int kind, int node, int* coordType, float* coords) {
  const std::vector<MdlLocation>& rows = mdlLocations();
  const auto it = std::lower_bound(rows.begin(), rows.end(), std::make_pair(kind, node),
                                   [](const MdlLocation& r, const std::pair<int, int>& k) {
                                     return std::tie(r.kind, r.node) < std::tie(k.first, k.second);
                                   });
  if (it == rows.end() || it->kind != kind || it->node != node) return 1;
  *coordType = it->coordType;
  std::copy(it->coords, it->coords + 4, coords);
  return 0;
}

// Adds the node's location to the position table and returns the id it gets there, so this is more
// than a lookup. 0 stands for a node without a location or a failed add, and callers treat it as
// no position.
int DraStvElementNodePosition(int kind, int node) {
  int type = 0, id = 0, status = 0;
  float coords[4];
  if (DraStvElementNodeLocation(kind, node, &type, coords) != 0) return 0;
  DraStvAddElementPosition(type, coords, &id, &status);
  return status == 0 ? id : 0;
}

int DraStvCountElementKeys(const int* keys, int keyWords, int* count) {
  *count = 0;
  for (int i = 0; i + 1 < keyWords; i += 2)
    if (mdlIsElement(keys[i + 1])) ++*count;
  return 0;
}

// Replaces the group's content with a single group of all grids in id order. Without a model this
// is one group with no nodes, still with status 0. When memory runs out the group is emptied, so
// no half-filled one is left.
int DraStvModelNodeGroup(DraStvNodeGroup* group) {
  DraStvFreeNodeGroup(group);
  const DraStvModelRecord* m = mdlModel(false);
  try {
    DraStvNodeGroup::Group g;
    const size_t n = m ? m->grids.size() : 0;
    g.nodeCount = static_cast<int>(n);
    g.ids.reserve(n);
    g.referenceFrames.reserve(n);
    g.analysisFrames.reserve(n);
    g.xyz.reserve(3 * n);
    for (size_t k = 0; k < n; ++k) {
      const DraStvGridRecord& r = m->grids[k];
      g.ids.push_back(r.id);
      g.referenceFrames.push_back(r.referenceFrame);
      // An analysis frame of -3 is handed out as 0; other negative values pass through unchanged.
      g.analysisFrames.push_back(r.analysisFrame == -3 ? 0 : r.analysisFrame);
      for (double c : r.xyz) g.xyz.push_back(static_cast<float>(c));
    }
    // Names are fields of 32 characters padded with blanks, without a terminating zero, which is
    // why the copy leaves it out and the dump prints with %.32s. This name takes 14 characters and
    // leaves 18 blanks.
    group->names.assign(32, ' ');
    static const char name[] = " Super Element";
    std::memcpy(group->names.data(), name, sizeof name - 1);
    group->groups.push_back(std::move(g));
    group->count = 1;
  } catch (const std::bad_alloc&) {
    DraStvFreeNodeGroup(group);
    return DRA_STV_ALLOC_FAILED;
  }
  return 0;
}

void DraStvFreeNodeGroup(DraStvNodeGroup* group) { *group = DraStvNodeGroup{}; }

void DraStvDumpNodeGroup(const DraStvNodeGroup* group) {
  FILE* f = mdlDump(DRA_STV_DEBUG_MY_PROC);
  if (!f) return;
  std::fprintf(f, " num of group  : %d\n", group->count);
  std::fprintf(f, "\n");
  for (int k = 0; k < group->count; ++k) {
    const DraStvNodeGroup::Group& g = group->groups[static_cast<size_t>(k)];
    std::fprintf(f, " Group Name     : %.32s\n", group->names.data() + 32 * static_cast<size_t>(k));
    std::fprintf(f, " number of nodes: %d\n", g.nodeCount);
    std::fprintf(f, "\n");
    std::fprintf(f, "   Node_ID Ref_Coord Anal_Coord         XYZ \n");
    for (int i = 0; i < g.nodeCount; ++i) {
      std::fprintf(f, " %8d %6d    %6d      ", g.ids[static_cast<size_t>(i)], g.referenceFrames[static_cast<size_t>(i)],
                   g.analysisFrames[static_cast<size_t>(i)]);
      for (int c = 0; c < 3; ++c) {
        const double v = g.xyz[3 * static_cast<size_t>(i) + static_cast<size_t>(c)];
        // A negative value gets one blank less in front, so its minus sign takes that place and
        // the columns stay aligned.
        std::fprintf(f, v >= 0 ? "  %1.5e " : " %-1.5e ", v);
      }
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "\n");
  }
  std::fflush(nullptr);
}

// Packs the node lists of all accepted elements one after another in a single array. No offsets
// are stored: a reader has to step through it by the node count of each topology, as
// DraStvDumpElementGroup does.
int DraStvModelElementGroup(DraStvElementGroup* group) {
  DraStvFreeElementGroup(group);
  const DraStvModelRecord* m = mdlModel(false);
  try {
    DraStvElementGroup::Group g;
    // Reserves at least 20 slots per element. Each element writes at most 20 and advances by no
    // more than it wrote, so the writes below stay inside the array.
    size_t room = 0;
    if (m)
      for (const DraStvElementRecord& e : m->elements) room += static_cast<size_t>(std::max(e.nodeCount, 20));
    g.nodes.assign(room, 0);
    size_t write = 0;
    if (m)
      for (const DraStvElementRecord& e : m->elements) {
        if (e.id == 0 && e.nodeCount == 0) continue;  // a slot the read left empty
        int corners = 0, setNodes = 0, status = 1;
        int positions[20];
        DraStvElementNodeSet(e.kind, &corners, &setNodes, positions, &status);
        const int p = std::clamp(setNodes, 0, 20);
        int last = 0;
        for (int i = 0; i < p; ++i) {
          const int node = i < e.nodeCount ? e.nodes[i] : 0;
          g.nodes[write + static_cast<size_t>(i)] = node;
          if (node > 0) last = i + 1;
        }
        // An element whose last present node is its last corner is reduced to its corner form;
        // otherwise the full set is used. With 4 corners in a set of 8, nodes in the first four
        // slots only give 4, while a sixth node gives 8 with the empty slots left 0.
        const int d = last == corners ? corners : p;
        int topology = 0;
        DraStvShapeTopology(DraStvElementKindShape(e.kind), d, &topology);
        bool accepted = true;
        for (int i = 0; i < d && accepted; ++i) {
          const int node = g.nodes[write + static_cast<size_t>(i)];
          // A node that is present must be a known grid. An absent one is allowed in the full form
          // but rejects the element when only corners are used, so a four-corner element without
          // its third node is dropped.
          if (node != 0 ? DraStvGridExists(node) != 0 : d == corners) accepted = false;
        }
        if (!accepted || d <= 0 || topology == 0) {
          // The write position does not move for a rejected element, so the next one reuses these
          // slots, and they are set back to zero first.
          std::fill(g.nodes.begin() + static_cast<long>(write), g.nodes.begin() + static_cast<long>(write) + p, 0);
          continue;
        }
        g.ids.push_back(e.id);
        g.topologies.push_back(topology);
        g.maxNodes = std::max(g.maxNodes, d);
        write += static_cast<size_t>(d);
        std::fill(g.nodes.begin() + static_cast<long>(write), g.nodes.begin() + static_cast<long>(write) + (p - d), 0);
      }
    // Cuts off the unused reserve, so the array ends with the last accepted element's nodes.
    g.nodes.resize(write);
    g.elementCount = static_cast<int>(g.ids.size());
    group->names.assign(32, ' ');
    static const char name[] = " Superelement";
    std::memcpy(group->names.data(), name, sizeof name - 1);
    group->groups.push_back(std::move(g));
    group->count = 1;
  } catch (const std::bad_alloc&) {
    DraStvFreeElementGroup(group);
    return DRA_STV_ALLOC_FAILED;
  }
  return 0;
}

void DraStvFreeElementGroup(DraStvElementGroup* group) { *group = DraStvElementGroup{}; }

void DraStvDumpElementGroup(const DraStvElementGroup* group) {
  FILE* f = mdlDump(DRA_STV_DEBUG_MY_PROC);
  if (!f) return;
  std::fprintf(f, " num of group  : %d\n", group->count);
  std::fprintf(f, "\n");
  for (int k = 0; k < group->count; ++k) {
    const DraStvElementGroup::Group& g = group->groups[static_cast<size_t>(k)];
    std::fprintf(f, " Group Name     : %.32s\n", group->names.data() + 32 * static_cast<size_t>(k));
    std::fprintf(f, " Maximum   nodes: %d\n", g.maxNodes);
    std::fprintf(f, " number of Elems: %d\n", g.elementCount);
    std::fprintf(f, "\n");
    std::fprintf(f, "   Elem_ID  Topology  Node_Ids  \n");
    // Runs on across the elements and is never reset, because the node lists lie one behind the
    // other. The test against the array size stops the output if the topologies ask for more nodes
    // than are stored.
    size_t node = 0;
    for (int e = 0; e < g.elementCount; ++e) {
      int n = 0;
      DraStvTopologyNodeCount(g.topologies[static_cast<size_t>(e)], &n);
      for (int i = 0; i < n && node < g.nodes.size(); ++i)
        std::fprintf(f, " %8d  %6d    %6d ", g.ids[static_cast<size_t>(e)], g.topologies[static_cast<size_t>(e)],
                     g.nodes[node++]);
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "\n");
  }
  std::fflush(nullptr);
}

void DraStvDumpElement(const DraStvElementRecord* element) {
  FILE* f = mdlDump(DRA_STV_DEBUG_TABLE);
  if (!f || !element) return;
  std::fprintf(f, "Element ID = %d\n", element->id);
  std::fprintf(f, "Number of Nodes = %d\n", element->nodeCount);
  for (int i = 0; i < element->nodeCount; ++i)
    std::fprintf(f, "(Node,EPOS) = (%d,%d)\n", element->nodes[i], element->positions[i]);
  std::fflush(nullptr);
}

void DraStvDumpElements() {
  FILE* f = mdlDump(DRA_STV_DEBUG_TABLE);
  if (!f) return;
  std::fprintf(f, "Dumping Element Connectivity data \n\n");
  if (const DraStvModelRecord* m = mdlModel(false))
    for (const DraStvElementRecord& e : m->elements) DraStvDumpElement(&e);
  std::fflush(nullptr);
}
