// Data descriptors in memory and in the database: records, growth, list
// operations, labels, copies, comparison, validation, reset, deletion and
// dumps, checked against the record layout worked out by hand.
#include "results/DataRegister/drdesc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "results/DataRegister/drop.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// The stream must be closed before `text` and `size` are read, since open_memstream settles them
// on flush or close. The buffer belongs to the caller, so it is copied into the string and freed.
std::string dumpOf(const DrDataDescriptor& d) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  d.Dump(f);
  std::fclose(f);
  std::string s(text, size);
  std::free(text);
  return s;
}

// For descriptors whose record is expected to be readable: the status is dropped and the pointer
// is dereferenced at once.
const DrDbDescriptor& rec(const DrDataDescriptor& d) {
  int st = 0;
  return *d.record(&st);
}

// Reads the holder count through a view on the existing record. Views are not holders: the tests
// expect 1 while this view and one from GetDescriptor are both open.
int refCount(RecordKey ref) {
  const DrDataDescriptor view(1, ref);
  int st = 0;
  return view.GetRefCount(ref, &st);
}

// A list descriptor of one further source, made as a list member is: a
// descriptor of the same type and location whose source names the member.
RecordKey makeList(const DrDataDescriptor& owner, int member) {
  DrDataDescriptor list(owner.dbBacked(), DR_TENSOR, DR_NODAL);
  list.AddSource(3, 4, &member);
  RecordKey ref = RES_DB_NO_RECORD;
  EXPECT_EQ(DrDataDescriptorCopyToRef(list, owner.dbBacked(), &ref, 0), 0);
  // The returned reference names a separate copy. A database-backed builder leaves its own stored
  // record behind when the object goes, so that one is deleted here, through a local key because
  // deletion overwrites the key it is given.
  if (list.dbBacked()) {
    RecordKey made = list.ref();
    DrDataDescriptorDeleteStored(&made);
  }
  return ref;
}

// Writes the list straight into the record without copying it, so each call needs a list made for
// that descriptor alone.
void attachList(DrDataDescriptor& d, RecordKey list) {
  int st = 0;
  DrDbDescriptor* r = d.recordForUpdate(&st);
  r->listCount = 1;
  r->listDescRef = list;
}

class DrDescTest : public femtest::FemSession {};

TEST_F(DrDescTest, NewDescriptorDump) {
  DrDataDescriptor d(0, DR_TENSOR, DR_CENTROIDAL);
  EXPECT_EQ(dumpOf(d),
            "  DrDataDescriptor Dump: dataType=Tensor, dataLocation=Centroidal\n"
            "   opCount=0, sourceCount=0, descCount=0\n"
            " recordCount=0, maxCount=200, dataSize=0, maxSize=40960, listCount=0\n");
  // The list size counts the descriptor itself, so it is 1 with no list attached. An absent list
  // has page -1 and offset 0, unlike a deleted reference, which has -1 in both.
  EXPECT_EQ(d.GetListSize(), 1);
  EXPECT_EQ(rec(d).listDescRef.page, -1);
  EXPECT_EQ(rec(d).listDescRef.offset, 0);
}

// Padding, the counters and the growth of table and block.
TEST_F(DrDescTest, RecordsPadAndGrow) {
  // The same steps run on a memory descriptor and on a database one; both must give the same
  // layout.
  for (int dbBacked : {0, 1}) {
    DrDataDescriptor d(dbBacked, DR_SCALAR, DR_NODAL);
    const char five[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(d.AddRecord(DR_REC_OPERATION, 7, 5, five), 0);
    // Bodies are padded to a multiple of 8, so 5 bytes take 8, and the three spare bytes must be
    // zero. The table still keeps the true length, 5.
    EXPECT_EQ(rec(d).dataSize, 8);
    int st = 0;
    const char* data = d.DrDescDataAddrRead(&st);
    EXPECT_EQ(std::memcmp(data, five, 5), 0);
    EXPECT_EQ(data[5] | data[6] | data[7], 0);
    // These 199 sources fill the table to exactly 200, its first capacity. It must not grow until
    // the next record arrives, which takes it to 400.
    for (int i = 1; i < 200; ++i) d.AddRecord(DR_REC_SOURCE, 1, 4, &i);
    EXPECT_EQ(rec(d).maxCount, 200);
    d.AddRecord(DR_REC_SOURCE, 1, 4, five);
    EXPECT_EQ(rec(d).maxCount, 400);
    EXPECT_EQ(rec(d).recordCount, 201);
    EXPECT_EQ(rec(d).opCount, 1);
    EXPECT_EQ(rec(d).sourceCount, 200);
    // The first records survive the growth of the table.
    const DrDescRecord* table = d.DrDescRecAddrRead(&st);
    EXPECT_EQ(table[0].recordType, DR_REC_OPERATION);
    EXPECT_EQ(table[0].kind, 7);
    EXPECT_EQ(table[0].length, 5);
    // One padded body of 8 bytes, then 149 four-byte bodies padded to 8 each: record 150 starts at
    // 8 + 1192 = 1200.
    EXPECT_EQ(table[150].offset, 8 + 149 * 8);
    const std::vector<char> big(40000, 9);
    d.AddRecord(DR_REC_OPERATION, 3, static_cast<int>(big.size()), big.data());
    // The 201 records so far use 1608 bytes. With 40000 more the total is 41608, past 40960, so
    // the block doubles; the earlier bodies must be carried over.
    EXPECT_EQ(rec(d).maxSize, 81920);
    data = d.DrDescDataAddrRead(&st);
    EXPECT_EQ(std::memcmp(data, five, 5), 0);
    int kind = 0;
    const void* body = nullptr;
    ASSERT_EQ(d.GetOperation(201, &kind, &body), 0);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(std::memcmp(body, big.data(), big.size()), 0);
    // Record 1 is a source. Asking for it as an operation succeeds but gives no kind and no body,
    // so a caller has to look at the kind before using the body.
    ASSERT_EQ(d.GetOperation(1, &kind, &body), 0);
    EXPECT_EQ(kind, DR_OP_NONE);
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(d.Validate(), 0);
    RecordKey ref = d.ref();
    // The stored record outlives the object and has to be deleted explicitly; deletion also marks
    // the passed key with page -1.
    if (dbBacked) {
      DrDataDescriptorDeleteStored(&ref);
      EXPECT_EQ(ref.page, -1);
    }
  }
}

// A list operation is removed by whatever operation follows it.
TEST_F(DrDescTest, ListOperationsAreReplaced) {
  DrDataDescriptor d(0, DR_TENSOR, DR_NODAL);
  const DrOpDerive derive{0, {12, 0}};
  d.AppendOperation(DR_OP_DERIVE, DrOpRecordSize(DR_OP_DERIVE), &derive);
  const float weights[3] = {1.0f, -1.0f, 0.5f};
  // For a list sum the second argument is the number of weights, whereas the other operations pass
  // a size in bytes.
  d.AppendOperation(DR_OP_LIST_SUM, 3, weights);
  EXPECT_EQ(rec(d).recordCount, 2);
  EXPECT_EQ(rec(d).opCount, 2);
  // The derive body takes 16 padded bytes, and three 4-byte weights take 12, padded to 16.
  EXPECT_EQ(rec(d).dataSize, 16 + 16);
  int kind = 0;
  const void* body = nullptr;
  d.GetOperation(1, &kind, &body);
  EXPECT_EQ(kind, DR_OP_LIST_SUM);
  // The body handed back is a DrOpListSum put together from the weights record, not the stored
  // bytes themselves: the record holds the weights and keeps their number in its kind.
  const auto* sum = static_cast<const DrOpListSum*>(body);
  EXPECT_EQ(sum->nWeights, 3);
  EXPECT_EQ(sum->weights[2], 0.5f);
  const DrOpListMinMax minmax{2, 0};
  d.AppendOperation(DR_OP_LIST_MINMAX, DrOpRecordSize(DR_OP_LIST_MINMAX), &minmax);
  EXPECT_EQ(rec(d).recordCount, 2);
  // The sum's 16 bytes are given back before the 8 of the new operation are added, so the data
  // shrinks from 32 to 24 and the record count stays at 2.
  EXPECT_EQ(rec(d).dataSize, 16 + 8);
  d.GetOperation(1, &kind, &body);
  EXPECT_EQ(kind, DR_OP_LIST_MINMAX);
  const DrOpComplex complex{2, 0.0f};
  d.AppendOperation(DR_OP_COMPLEX, DrOpRecordSize(DR_OP_COMPLEX), &complex);
  EXPECT_EQ(rec(d).recordCount, 2);
  EXPECT_EQ(rec(d).opCount, 2);
  d.GetOperation(1, &kind, &body);
  EXPECT_EQ(kind, DR_OP_COMPLEX);
  // The last operation is no longer a list operation, so nothing is replaced and the count rises
  // to 3.
  d.AppendOperation(DR_OP_COMPLEX, DrOpRecordSize(DR_OP_COMPLEX), &complex);
  EXPECT_EQ(rec(d).recordCount, 3);
}

TEST_F(DrDescTest, Labels) {
  DrDataDescriptor d(0, DR_SCALAR, DR_NODAL);
  const std::string longText(2000, 'x');
  std::vector<const char*> texts(12, "label");
  texts[1] = longText.c_str();
  ASSERT_EQ(d.SetLabels(12, texts.data()), 0);
  int count = 0;
  d.GetLabelCount(&count);
  // Twelve labels were passed and ten are kept; the surplus is dropped without an error status.
  EXPECT_EQ(count, 10);
  char first[1100], second[1100], third[1100];
  char* buffers[3] = {first, second, third};
  ASSERT_EQ(d.GetLabels(3, 1050, buffers), 0);
  EXPECT_STREQ(first, "label");
  // The text is cut to 1023 characters when stored, since the 1050 allowed here would have let
  // more through.
  EXPECT_EQ(std::strlen(second), 1023u);
  // The length does not include the terminator: 3 gives "lab" plus a zero byte, so each buffer
  // needs one byte more than the length passed.
  ASSERT_EQ(d.GetLabels(2, 3, buffers), 0);
  EXPECT_STREQ(first, "lab");
}

// Equal building steps compare equal; embedded bodies are not compared; the
// lists only count when a list operation ends the records.
TEST_F(DrDescTest, CompareByContent) {
  // `source` goes into the descriptor's own key and `embeddedSource` only into the embedded one.
  // So `a` and `b` differ inside the embedded descriptor alone, and `c` differs from `a` in its
  // own key.
  auto build = [](DrDataDescriptor& d, int source, int embeddedSource) {
    d.AddSource(3, 4, &source);
    DrDataDescriptor inner(0, DR_SCALAR, DR_NODAL);
    inner.AddSource(3, 4, &embeddedSource);
    d.AddDescriptor(inner);
    const DrOpMathOp plus{0};
    d.AppendOperation(DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &plus);
  };
  DrDataDescriptor a(0, DR_SCALAR, DR_NODAL), b(0, DR_SCALAR, DR_NODAL), c(0, DR_SCALAR, DR_NODAL);
  build(a, 1, 5);
  build(b, 1, 6);
  build(c, 2, 5);
  EXPECT_EQ(a.Compare(b), 0);
  EXPECT_EQ(a.Compare(a), 0);
  EXPECT_EQ(a.Compare(c), -1);  // first differing body byte 1 < 2
  EXPECT_EQ(c.Compare(a), 1);
  // The records match those of `a`; only the data location differs, and that must be enough to
  // make them unequal.
  DrDataDescriptor d(0, DR_SCALAR, DR_ELEMENT);
  build(d, 1, 5);
  EXPECT_NE(a.Compare(d), 0);

  attachList(a, makeList(a, 10));
  attachList(b, makeList(b, 11));
  // The lists differ, 10 against 11, but the records end with a math operation, so the lists are
  // not looked at.
  EXPECT_EQ(a.Compare(b), 0);
  const DrOpListMinMax minmax{2, 0};
  a.AppendOperation(DR_OP_LIST_MINMAX, DrOpRecordSize(DR_OP_LIST_MINMAX), &minmax);
  b.AppendOperation(DR_OP_LIST_MINMAX, DrOpRecordSize(DR_OP_LIST_MINMAX), &minmax);
  // The min-max operation now ends both record tables and brings the lists in: source 10 sorts
  // before 11.
  EXPECT_LT(a.Compare(b), 0);
  EXPECT_EQ(a.GetListSize(), 2);
  EXPECT_EQ(a.Validate(), 0);
}

// Words a damaged database can hold anywhere in a descriptor or its record table (the data
// type and location, a record's type and kind) compare by the sign of their exact difference,
// both ways, for values at the ends of the int range, as the results fuzz target met them.
TEST_F(DrDescTest, CompareOrdersDamagedWordsAtTheEndsOfTheRange) {
  // Each entry returns the address of one stored word, so the loop can overwrite it in place and
  // every word goes through the same checks.
  const struct {
    const char* name;
    int32_t* (*word)(DrDataDescriptor&);
  } words[] = {
      {"data type",
       [](DrDataDescriptor& d) {
         int st = 0;
         return &d.recordForUpdate(&st)->dataType;
       }},
      {"data location",
       [](DrDataDescriptor& d) {
         int st = 0;
         return &d.recordForUpdate(&st)->dataLocation;
       }},
      {"record type",
       [](DrDataDescriptor& d) {
         int st = 0;
         return &d.DrDescRecAddrUpdate(&st)[0].recordType;
       }},
      {"record kind",
       [](DrDataDescriptor& d) {
         int st = 0;
         return &d.DrDescRecAddrUpdate(&st)[0].kind;
       }},
  };
  // The expected sign is worked out in 64 bits, because subtracting a positive number from
  // INT32_MIN does not fit in 32.
  auto sign = [](std::int64_t v) { return (v > 0) - (v < 0); };
  for (const auto& w : words)
    for (int32_t value : {INT32_MIN, INT32_MIN + 1, -7, INT32_MAX - 1, INT32_MAX}) {
      SCOPED_TRACE(std::string(w.name) + " " + std::to_string(value));
      DrDataDescriptor a(0, DR_SCALAR, DR_NODAL), b(0, DR_SCALAR, DR_NODAL);
      const int source = 9;
      a.AddSource(3, 4, &source);
      b.AddSource(3, 4, &source);
      // The untouched word in `b`, read before `a` is changed, is what the damaged value is
      // measured against.
      const int32_t kept = *w.word(b);
      *w.word(a) = value;
      const int want = sign(std::int64_t{value} - kept);
      EXPECT_EQ(sign(a.Compare(b)), want);
      EXPECT_EQ(sign(b.Compare(a)), -want);
      *w.word(b) = value > 0 ? INT32_MIN : INT32_MAX;
      // The two words now lie at or near opposite ends. INT32_MAX - INT32_MIN is 4294967295, which
      // wraps to -1 in 32 bits, so a comparison by plain int subtraction would give the wrong
      // sign.
      EXPECT_EQ(sign(a.Compare(b)), value > 0 ? 1 : -1);
      EXPECT_EQ(sign(b.Compare(a)), value > 0 ? -1 : 1);
    }
}

// Copies with and without the list, and the holders of embedded records.
TEST_F(DrDescTest, CopiesShareEmbeddedRecords) {
  DrDataDescriptor inner(0, DR_VECTOR, DR_NODAL);
  const int key = 42;
  inner.AddSource(3, 4, &key);
  DrDataDescriptor d(0, DR_VECTOR, DR_NODAL);
  d.AddSource(3, 4, &key);
  d.AddDescriptor(inner);
  // The caller owns the returned object. Record 0 is a source, not an embedded descriptor, so the
  // same call gives null for it.
  std::unique_ptr<DrDataDescriptor> embedded(d.GetDescriptor(1));
  ASSERT_TRUE(embedded);
  EXPECT_EQ(d.GetDescriptor(0), nullptr);
  const RecordKey inside = embedded->ref();
  // The one holder is `d`; `inner`, though still alive, is not counted.
  EXPECT_EQ(refCount(inside), 1);
  EXPECT_EQ(embedded->Compare(inner), 0);
  attachList(d, makeList(d, 7));
  const DrOpListMinMax minmax{0, 0};
  d.AppendOperation(DR_OP_LIST_MINMAX, DrOpRecordSize(DR_OP_LIST_MINMAX), &minmax);
  {
    // The last argument keeps the list. The embedded record is shared, which raises its holder
    // count to 2, while the list is copied to a record of its own.
    DrDataDescriptor kept(d, 0, 1);
    EXPECT_EQ(refCount(inside), 2);
    EXPECT_EQ(kept.Compare(d), 0);
    EXPECT_NE(rec(kept).listDescRef.offset, rec(d).listDescRef.offset);
    EXPECT_EQ(rec(kept).listCount, 1);
    // Without its list the copy also loses the trailing min-max operation, which leaves two of the
    // three records. It still becomes the third holder of the embedded record.
    DrDataDescriptor dropped(d, 0, 0);
    EXPECT_EQ(refCount(inside), 3);
    EXPECT_EQ(rec(dropped).listCount, 0);
    EXPECT_EQ(rec(dropped).recordCount, 2);
    // The same as one built with the remaining records.
    DrDataDescriptor plain(0, DR_VECTOR, DR_NODAL);
    plain.AddSource(3, 4, &key);
    plain.AddDescriptor(inner);
    // The counters and the data size must shrink with the removed record; otherwise the copy would
    // differ from one that never had the operation.
    EXPECT_EQ(rec(dropped).opCount, rec(plain).opCount);
    EXPECT_EQ(dropped.Compare(plain), 0);
    EXPECT_EQ(rec(dropped).dataSize, rec(plain).dataSize);
  }
  // Both copies are gone at the end of the block, and each gave up its hold.
  EXPECT_EQ(refCount(inside), 1);
  // A database copy of a memory descriptor keeps its list in the database.
  RecordKey stored = RES_DB_NO_RECORD;
  ASSERT_EQ(DrDataDescriptorCopyToRef(d, 1, &stored, 1), 0);
  EXPECT_NE(stored.page, -1);
  const DrDataDescriptor view(1, stored);
  // Page -1 marks a record in memory, so another page shows that the list moved to the database
  // with its owner.
  EXPECT_NE(rec(view).listDescRef.page, -1);
  EXPECT_EQ(view.Compare(d), 0);
  EXPECT_EQ(view.Validate(), 0);
  // Its embedded descriptor is a database copy; the memory one keeps its
  // single holder.
  std::unique_ptr<DrDataDescriptor> storedInner(view.GetDescriptor(1));
  EXPECT_NE(storedInner->ref().page, -1);
  EXPECT_EQ(storedInner->Compare(inner), 0);
  EXPECT_EQ(refCount(inside), 1);
  DrDataDescriptorDeleteStored(&stored);
  // Deletion clears the caller's key to -1, -1, so it no longer names the freed record.
  EXPECT_EQ(stored.page, -1);
  EXPECT_EQ(stored.offset, -1);
}

// A key that grows moves the later bodies up.
TEST_F(DrDescTest, ReplaceSourceMovesLaterBodies) {
  DrDataDescriptor d(0, DR_SCALAR, DR_NODAL);
  const int a = 1, b = 2;
  d.AddSource(3, 4, &a);
  const DrOpMathOp abs{23};
  d.AppendOperation(DR_OP_MATH_OP, 4, &abs);
  d.AddSource(3, 4, &b);
  const char longKey[20] = "a much longer key";
  ASSERT_EQ(d.ReplaceSource(0, 20, longKey), 0);
  int st = 0;
  const DrDescRecord* table = d.DrDescRecAddrRead(&st);
  EXPECT_EQ(table[0].length, 20);
  // The three bodies started at 0, 8 and 16. The 20-byte key pads to 24, 16 more than before, so
  // the later ones move to 24 and 32 and the data ends at 40.
  EXPECT_EQ(table[1].offset, 24);
  EXPECT_EQ(table[2].offset, 32);
  EXPECT_EQ(rec(d).dataSize, 40);
  int kind = 0;
  const void* body = nullptr;
  d.GetOperation(1, &kind, &body);
  EXPECT_EQ(static_cast<const DrOpMathOp*>(body)->mathOp, 23);
  EXPECT_EQ(std::memcmp(d.GetRecordBody(2, &st), &b, 4), 0);
  EXPECT_STREQ(static_cast<const char*>(d.GetRecordBody(0, &st)), "a much longer key");
  // The second source, shorter: same slot.
  const short tiny = 7;
  // The index counts sources, not records: source 1 is record 2, because an operation lies between
  // the two.
  ASSERT_EQ(d.ReplaceSource(1, 2, &tiny), 0);
  table = d.DrDescRecAddrRead(&st);
  EXPECT_EQ(table[2].length, 2);
  EXPECT_EQ(rec(d).dataSize, 40);
  // An index past the two sources still returns status 0.
  EXPECT_EQ(d.ReplaceSource(5, 2, &tiny), 0);
}

TEST_F(DrDescTest, ResetKeepsCapacityAndDeletesEmbedded) {
  DrDataDescriptor inner(1, DR_SCALAR, DR_NODAL);
  DrDataDescriptor d(1, DR_SCALAR, DR_NODAL);
  d.AddDescriptor(inner);
  const char* labels[] = {"a"};
  d.SetLabels(1, labels);
  attachList(d, makeList(d, 3));
  // With the embedded descriptor this makes 251 records, so the table has grown to 400 before the
  // reset, which must keep that capacity.
  for (int i = 0; i < 250; ++i) d.AddRecord(DR_REC_OPERATION, 7, 4, &i);
  d.Reset();
  EXPECT_EQ(rec(d).recordCount, 0);
  EXPECT_EQ(rec(d).descCount, 0);
  EXPECT_EQ(rec(d).labelCount, 0);
  EXPECT_EQ(rec(d).listCount, 0);
  EXPECT_EQ(rec(d).maxCount, 400);
  EXPECT_EQ(rec(d).dataType, DR_SCALAR);
  int st = 0;
  // The reset also clears the table entries, not just the counters.
  EXPECT_EQ(d.DrDescRecAddrRead(&st)[0].kind, 0);
  // Both descriptors are in the database, and deleting `d` does not stand in for deleting `inner`.
  RecordKey own = d.ref(), innerRef = inner.ref();
  DrDataDescriptorDeleteStored(&own);
  DrDataDescriptorDeleteStored(&innerRef);
}

TEST_F(DrDescTest, ValidateFindsBrokenEmbeddedRecord) {
  DrDataDescriptor d(0, DR_SCALAR, DR_NODAL);
  DrDataDescriptor inner(0, DR_SCALAR, DR_NODAL);
  d.AddDescriptor(inner);
  EXPECT_EQ(d.Validate(), 0);
  int st = 0;
  char* data = d.DrDescDataAddrUpdate(&st);
  RecordKey saved;
  // The embedded descriptor is the only record, so the data block begins with its body, the key of
  // the embedded record.
  std::memcpy(&saved, data, sizeof saved);
  const RecordKey broken{-1, 99999};
  std::memcpy(data, &broken, sizeof broken);
  EXPECT_EQ(d.Validate(), DR_STS_NO_EMBEDDED_VIEW);
  // The real key goes back before `d` is destroyed, because a memory descriptor releases its
  // embedded records then.
  std::memcpy(data, &saved, sizeof saved);
}

// A list sum whose weights record is marked an operation record, as the results fuzz target
// found it: its body would be read as a count and a pointer. The descriptor is damaged: no
// operation, no dump of its records, a status from validation; marked back, it reads again.
TEST_F(DrDescTest, AListSumMarkedAnOperationRecordIsDamage) {
  DrDataDescriptor d(0, DR_SCALAR, DR_NODAL);
  const float weights[2] = {1.0f, 2.0f};
  ASSERT_EQ(d.AppendOperation(DR_OP_LIST_SUM, 2, weights), 0);
  int st = 0;
  DrDescRecord* table = d.DrDescRecAddrUpdate(&st);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table[0].recordType, DR_REC_WEIGHTS);
  table[0].recordType = DR_REC_OPERATION;
  table[0].kind = DR_OP_LIST_SUM;
  {
    int got = -1;
    // Starts non-null, so the null expected below has to be set by the failing call.
    const void* body = &got;
    EXPECT_EQ(d.GetOperation(0, &got, &body), DB_STS_HEAP_DAMAGED);
    EXPECT_EQ(body, nullptr);
    EXPECT_EQ(d.Validate(), DB_STS_HEAP_DAMAGED);
    EXPECT_EQ(dumpOf(d).find("DrOpListSum"), std::string::npos);
  }
  table[0].recordType = DR_REC_WEIGHTS;
  // In a weights record the kind is the number of weights, so both the type and this 2 must be
  // restored for the sum to read back.
  table[0].kind = 2;
  int kind = DR_OP_NONE;
  const void* body = nullptr;
  ASSERT_EQ(d.GetOperation(0, &kind, &body), 0);
  EXPECT_EQ(kind, DR_OP_LIST_SUM);
  const auto* sum = static_cast<const DrOpListSum*>(body);
  ASSERT_EQ(sum->nWeights, 2);
  EXPECT_EQ(sum->weights[1], 2.0f);
}

TEST_F(DrDescTest, DumpOfRecordsEmbeddedAndList) {
  DrDataDescriptor inner(0, DR_SCALAR, DR_NODAL);
  DrDataDescriptor d(0, DR_TENSOR, DR_NODAL);
  const char* labels[] = {"Stress", "Layer 1"};
  d.SetLabels(2, labels);
  d.AddDescriptor(inner);
  const DrOpDerive derive{0, {12, 0}};
  d.AppendOperation(DR_OP_DERIVE, DrOpRecordSize(DR_OP_DERIVE), &derive);
  const float weights[2] = {1.0f, 2.0f};
  d.AppendOperation(DR_OP_LIST_SUM, 2, weights);
  attachList(d, makeList(d, 5));
  const std::string text = dumpOf(d);
  const std::string innerDump =
      "  DrDataDescriptor Dump: dataType=Scalar, dataLocation=Nodal\n"
      "   opCount=0, sourceCount=0, descCount=0\n"
      " recordCount=0, maxCount=200, dataSize=0, maxSize=40960, listCount=0\n";
  // The embedded dump stands at its record's place, before the operations. The data size is 8 for
  // the embedded key, 16 for the derive body and 8 for two weights: 32. The list's source cannot
  // be created from its key, so the dump prints the failure line in its place.
  const std::string expected =
      "  DrDataDescriptor Dump: dataType=Tensor, dataLocation=Nodal\n"
      " Stress\n Layer 1\n"
      "   opCount=2, sourceCount=0, descCount=1\n"
      " recordCount=3, maxCount=200, dataSize=32, maxSize=40960, listCount=1\n"
      "  Dumping imbedded descriptor!!\n" +
      innerDump +
      " DrOpDerive Dump: deriveType=VONM, coordSysData=AsIs\n"
      " Sums Record:\n DrOpListSum Dump: nWeights=2\n 1.0000e+00  2.0000e+00 \n"
      "  ----- Start List Descriptor Dump -----\n"
      "  DrDataDescriptor Dump: dataType=Tensor, dataLocation=Nodal\n"
      "   opCount=0, sourceCount=1, descCount=0\n"
      " recordCount=1, maxCount=200, dataSize=8, maxSize=40960, listCount=0\n"
      "***Failure getting the dsource from CreateDrDataSource***\n"
      "  ----- End List Descriptor Dump -----\n";
  EXPECT_EQ(text, expected);
}

}  // namespace
