// Damaged result records behind valid checksums: a model database is opened once in the process
// and given, through the writers' own calls, a stored results descriptor (operations, a source, an
// embedded descriptor, labels), element scalar and node deformation tables, a graphics vector with
// its entries and a plane. Each input changes words of those records' heap blocks (their block
// headers included: bits flipped, words set to small, large or negative values, words copied from
// elsewhere in the block), runs the readers that walk them (the descriptor's validation, dump,
// comparison, operations, sources and attributes; the result-display walks and the vector's entry
// index; the element scalar source; the plane) and puts the words back. Every count, offset and
// length those readers take from the records is then as the input made it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/util/dbfatal.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbrelprocs.h"
#include "db/util/dbresdisp.h"
#include "db/util/dbsession.h"
#include "fuzz/fuzz_util.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drop.h"
#include "results/DataRegister/drsource.h"
#include "results/DataRegister/drtypes.h"
#include "sgm/sgmplanevec.h"
#include "tools/kdbinit/kdbinit.h"

namespace {

// A heap block the inputs damage: its key and body bytes (the 8-byte header lies before it).
struct FuzzBlock {
  RecordKey key;
  int32_t bytes;
};

std::vector<FuzzBlock> fuzzBlocks;
RecordKey fuzzDescriptor{-1, -1};
DrDataDescriptor* fuzzIntact = nullptr;  // a memory copy made before any damage
int32_t fuzzScalarTable = 0, fuzzPlane = 0;
std::FILE* fuzzNull = nullptr;

// The body length in a block's header, as written.
int32_t fuzzBlockBytes(RecordKey key) {
  char* body = nullptr;
  if (dbAddressForRead(key, reinterpret_cast<void**>(&body)) != 0) return 0;
  int32_t n = 0;
  std::memcpy(&n, body - 8, 4);
  return n;
}

void fuzzAddBlock(RecordKey key) {
  if (key.page <= 0) return;
  const int32_t bytes = fuzzBlockBytes(key);
  if (bytes > 0) fuzzBlocks.push_back({key, bytes});
}

// The descriptor at `ref` and, at every depth, its record table, data block, embedded descriptors
// and list descriptor.
void fuzzAddDescriptor(RecordKey ref) {
  const DrDataDescriptor view(1, ref);
  int st = 0;
  const DrDbDescriptor* d = view.record(&st);
  if (!d) return;
  fuzzAddBlock(ref);
  fuzzAddBlock(d->recordTableRef);
  fuzzAddBlock(d->dataBlockRef);
  const int count = d->recordCount;
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<DrDataDescriptor> embedded(view.GetDescriptor(i));
    if (embedded) fuzzAddDescriptor(embedded->ref());
  }
}

// A result-display record of `bytes` bytes written as the relation's writers write it: the title,
// the table id (the largest + 1, into `id`) and the words given from byte 92 on; its key.
RecordKey fuzzResDispRecord(int relation, int32_t bytes, const std::vector<int32_t>& words, int32_t* madeId = nullptr) {
  const RelationMethods* m = dbRelMethods(relation);
  RecordKey key{0, 0};
  if (m->allocate(bytes, &key) != 0) std::abort();
  char* record = nullptr;
  if (dbAddressForWrite(key, reinterpret_cast<void**>(&record)) != 0) std::abort();
  std::memset(record, 0, static_cast<std::size_t>(bytes));
  std::snprintf(record, 80, "table of relation %d", relation);
  int32_t id = 0;
  if (dbRelHighestId(relation, &id) != 0) std::abort();
  ++id;
  std::memcpy(record + DB_RESDISP_ID_OFFSET, &id, 4);
  std::memcpy(record + DB_RESDISP_SCALAR_COUNT_OFFSET, words.data(), words.size() * 4);
  if (m->insert(&key) != 0) std::abort();
  if (madeId) *madeId = id;
  return key;
}

void fuzzMakeRecords() {
  // An element scalar table of three rows (element id, value count, values).
  const std::vector<int32_t> rows = {3, 11, 2, 0, 0, 12, 1, 0, 13, 3, 0, 0, 0};
  fuzzAddBlock(
      fuzzResDispRecord(DB_REL_GRAPHICS_ELEM_SCALAR, DB_RESDISP_SCALAR_COUNT_OFFSET + 4 * 13, rows, &fuzzScalarTable));
  fuzzAddBlock(fuzzResDispRecord(DB_REL_GRAPHICS_NODE_DEFORM, 100, {0}));
  // A graphics vector of three entries keyed (5, 6), (5, 6), (7, 1).
  const int32_t entries = 3;
  const int32_t bytes = DB_RESDISP_VECTOR_ENTRY_OFFSET + DB_RESDISP_VECTOR_ENTRY_BYTES * entries;
  RecordKey vector{0, 0};
  if (DbInfoAlloc(bytes, &vector) != 0) std::abort();
  char* record = nullptr;
  if (dbAddressForWrite(vector, reinterpret_cast<void**>(&record)) != 0) std::abort();
  std::memset(record, 0, static_cast<std::size_t>(bytes));
  int32_t id = 0;
  if (dbRelHighestId(DB_REL_INFO, &id) != 0) std::abort();
  ++id;
  std::memcpy(record + DB_RESDISP_ID_OFFSET, &id, 4);
  std::memcpy(record + DB_RESDISP_VECTOR_COUNT_OFFSET, &entries, 4);
  const int32_t keys[3][2] = {{5, 6}, {5, 6}, {7, 1}};
  for (int i = 0; i < entries; ++i)
    std::memcpy(record + DB_RESDISP_VECTOR_ENTRY_OFFSET + DB_RESDISP_VECTOR_ENTRY_BYTES * i, keys[i], 8);
  if (DbInfoEnter(&vector) != 0) std::abort();
  fuzzAddBlock(vector);

  // A stored descriptor: a source over the scalar table, a math operation, an embedded descriptor,
  // a weights record and two labels.
  DrDataDescriptor embedded(1, DR_SCALAR, DR_NODAL);
  embedded.AddSource(5, 4, &fuzzScalarTable);
  DrDataDescriptor d(1, DR_SCALAR, DR_NODAL);
  d.AddSource(5, 4, &fuzzScalarTable);
  const int32_t op = 1;
  d.AppendOperation(DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &op);
  d.AddDescriptor(embedded);
  const float weights[2] = {0.5f, 2.0f};
  d.AppendOperation(DR_OP_LIST_SUM, 2, weights);
  const char* labels[2] = {"first label", "second label"};
  d.SetLabels(2, labels);
  fuzzDescriptor = d.ref();
  fuzzAddDescriptor(fuzzDescriptor);
  fuzzIntact = new DrDataDescriptor(d, 0, 1);

  // A plane through the writer.
  const float point[3] = {1, 2, 3}, normal[3] = {0, 0, 1};
  int label = 0, acceptAll = 0, refuseAll = 0, status = 0;
  SgmDbWritePlane(point, normal, &label, &acceptAll, &refuseAll, 0, &fuzzPlane, &status);
  if (status == 0 && fuzzPlane > 0) {
    void* planeRecord = nullptr;
    if (mDbGetPlaneReadKeyId(fuzzPlane, &planeRecord) == 0) {
      RecordKey data;
      std::memcpy(&data, static_cast<const char*>(planeRecord) + DB_PLANE_GEOM_KEY, sizeof data);
      fuzzAddBlock(data);
    }
  }
}

// One change of eight input bytes to a word of a block (its header's two words first); the word's
// address and old value go to `undo`.
void fuzzDamage(const std::uint8_t* e, std::vector<std::pair<char*, std::int32_t>>* undo) {
  const FuzzBlock& b = fuzzBlocks[e[0] % fuzzBlocks.size()];
  char* body = nullptr;
  if (dbAddressForWrite(b.key, reinterpret_cast<void**>(&body)) != 0) return;
  const std::size_t words = static_cast<std::size_t>(b.bytes) / 4 + 2;
  const std::size_t word = (static_cast<std::size_t>(e[2]) | static_cast<std::size_t>(e[3]) << 8) % words;
  char* at = body - 8 + 4 * word;
  std::int32_t old = 0, value = 0;
  std::memcpy(&old, at, 4);
  std::memcpy(&value, e + 4, 4);
  switch (e[1] % 6) {
    case 0:  // one bit
      value = static_cast<std::int32_t>(static_cast<std::uint32_t>(old) ^ (1u << (e[6] % 32)));
      break;
    case 1:  // a small count or offset
      value = static_cast<std::int8_t>(e[6]);
      break;
    case 2:  // a large one
      value = static_cast<std::int32_t>(0x7FFFFF00u | e[6]);
      break;
    case 3: {  // a word from elsewhere in the block
      const std::size_t from = (word + e[6]) % words;
      std::memcpy(&value, body - 8 + 4 * from, 4);
      break;
    }
    case 4:  // near the current value
      value = static_cast<std::int32_t>(static_cast<std::uint32_t>(old) +
                                        static_cast<std::uint32_t>(static_cast<std::int8_t>(e[6]) | 1));
      break;
    default:  // the input's word as it is
      break;
  }
  undo->emplace_back(at, old);
  std::memcpy(at, &value, 4);
}

// The readers of the damaged records.
void fuzzRead() {
  const DrDataDescriptor view(1, fuzzDescriptor);
  (void)view.Validate();
  view.Dump(fuzzNull);
  (void)view.Compare(*fuzzIntact);
  (void)fuzzIntact->Compare(view);
  int labels = 0;
  (void)view.GetLabelCount(&labels);
  char texts[4][1025];
  char* buffers[4] = {texts[0], texts[1], texts[2], texts[3]};
  (void)view.GetLabels(4, 1024, buffers);
  for (int i = 0; i < 6; ++i) {
    int kind = DR_OP_NONE, st = 0;
    const void* body = nullptr;
    if (view.GetOperation(i, &kind, &body) == 0 && body) DrOpDump(fuzzNull, kind, body);
    (void)view.GetRecordType(i, &st);
    (void)view.GetRecordBody(i, &st);
    std::unique_ptr<DrDataDescriptor> embedded(view.GetDescriptor(i));
    if (embedded) (void)embedded->Validate();
  }
  for (int n = 0; n < 3; ++n) {
    std::unique_ptr<DrDataSource> source(view.CreateSource(n));
    if (source) source->Dump(fuzzNull);
  }
  std::unique_ptr<DrDataDescriptor> list(view.GetListDescriptor());
  (void)view.GetListSize();
  DrRequestAttributes attributes{};
  (void)view.GetAttributes(&attributes);

  int st = 0;
  DrElemScalarDataSource scalar(fuzzScalarTable, &st);
  scalar.Dump(fuzzNull);
  mDbFirstElemScalarRecord();
  while (mDbNextElemScalarRecord()) {
  }
  mDbFirstNodeDeformRecord();
  while (mDbNextNodeDeformRecord()) {
  }
  mDbFirstGraphicsVectorRecord();
  while (mDbNextGraphicsVectorRecord()) {
  }
  int32_t table = 0, index = 0;
  RecordKey key{0, 0};
  for (int s = mDbGetFirstInfo(5, 6, &table, &index, &key); s == 0; s = mDbGetNextInfo(&table, &index, &key)) {
  }
  float values[6];
  if (fuzzPlane > 0) (void)BsBDbGetPlane(fuzzPlane, values);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzStartUp();
  fuzzNull = std::fopen("/dev/null", "w");
  const std::string path = fuzzScratch() + "/results.db";
  std::string error;
  if (kdbinitCreate(path, kdbinitDefaultDataFile(), error) != 0) {
    std::fprintf(stderr, "cannot create the database: %s\n", error.c_str());
    std::abort();
  }
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  if (DbOpenDatabase(name.data()) != 0) {
    std::fprintf(stderr, "cannot open the database\n");
    std::abort();
  }
  fuzzMakeRecords();
  if (fuzzBlocks.empty()) {
    std::fprintf(stderr, "no records were made\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::pair<char*, std::int32_t>> undo;
  for (std::size_t i = 0; i + 8 <= size && i < 8 * 32; i += 8) fuzzDamage(data + i, &undo);
  try {
    fuzzRead();
  } catch (const DbFatalError&) {
    // A typed record address that names no record ends a run: the run would stop here.
  }
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) std::memcpy(it->first, &it->second, 4);
  return 0;
}
