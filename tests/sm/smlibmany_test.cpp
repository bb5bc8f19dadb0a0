// Libraries of many entries: a seeded run of writes, replacements in any
// letter case, deletions, reopenings and writes through a second context,
// checked against a plain map of what was stored, with the file's directory
// read from its bytes; and the interpreter evicting thousands of functions,
// calling them back, redefining and clearing them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "tests/file_bytes.h"
#include "utilities/message/message.h"

namespace {

void smManyQuiet(const char*) {}
void smManyQuietTitled(const char*, const char*) {}

// Messages and information lines are dropped while a case runs.
struct SmManyQuiet {
  UiTextHook message, info;
  SmManyQuiet() {
    message = UiSetMessageHook(smManyQuiet);
    info = UiSetInfoHook(smManyQuiet);
    UiSetErrorHooks(smManyQuietTitled, smManyQuietTitled, nullptr);
  }
  ~SmManyQuiet() {
    UiSetErrorHooks(nullptr, nullptr, nullptr);
    UiSetInfoHook(info);
    UiSetMessageHook(message);
  }
};

std::string smManyDir() {
  const char* base = std::getenv("KRV_TEST_TMP");
  const std::string root = std::string(base && *base ? base : "/tmp") + "/smlibmany";
  ::mkdir(root.c_str(), 0755);
  return root + "/";
}

std::string smManyLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The name with each letter in a random case.
std::string smManyAnyCase(const std::string& name, std::mt19937& rng) {
  std::string out = name;
  for (char& c : out)
    if (rng() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// A library file read from its bytes as the layout lays it down: block
// files of 4096-byte blocks, data offset p at file byte 160 + p; the words
// of the library header; the chain of directory blocks (next, slot count,
// the slots' names, their (offset, size) pairs); the free-block list.
struct SmManyFile {
  std::vector<unsigned char> bytes;
  bool ok = true;
  std::int32_t word(long long offset) {
    const long long at = 160 + offset;
    if (offset < 0 || at + 4 > static_cast<long long>(bytes.size())) {
      ok = false;
      return 0;
    }
    std::int32_t w;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
  }
  std::string text(long long offset, int most) {
    std::string out;
    for (int i = 0; i < most; ++i) {
      const long long at = 160 + offset + i;
      if (at >= static_cast<long long>(bytes.size()) || bytes[static_cast<size_t>(at)] == 0) break;
      out += static_cast<char>(bytes[static_cast<size_t>(at)]);
    }
    return out;
  }
};

struct SmManyEntry {
  std::string slot;  // name as the slot holds it
  std::int32_t offset, size;
};

// Every used slot of a chained directory; checks that the entries and free
// blocks lie apart inside the used space and that each entry begins with
// the record of a function of its slot's name.
std::vector<SmManyEntry> smManyReadDirectory(const std::string& path) {
  SmManyFile f;
  const std::string bytes = krvTestFileBytes(path);
  f.bytes.assign(bytes.begin(), bytes.end());
  std::vector<SmManyEntry> entries;
  EXPECT_EQ(f.word(4), 779);
  EXPECT_EQ(f.word(8), 0);  // chained
  EXPECT_EQ(f.word(12), 64);
  const std::int32_t freePosition = f.word(0);
  std::vector<std::pair<std::int32_t, std::int32_t>> spans;  // [start, end) of used space
  for (std::int32_t block = 20, guard = 0; block != 0 && guard < 100000 && f.ok; ++guard) {
    const std::int32_t next = f.word(block), count = f.word(block + 4);
    EXPECT_EQ(count, 64);
    spans.push_back({block, block + 8 + count * 72});
    for (int k = 0; k < count; ++k) {
      const std::string slot = f.text(block + 8 + k * 64, 64);
      if (slot.empty()) continue;
      const std::int32_t offset = f.word(block + 8 + count * 64 + k * 8);
      const std::int32_t size = f.word(block + 8 + count * 64 + k * 8 + 4);
      entries.push_back({slot, offset, size});
      spans.push_back({offset, offset + (size + 3) / 4 * 4});
      // The entry's record begins with the function's name.
      EXPECT_EQ(smManyLower(f.text(offset, 32)), smManyLower(slot)) << slot;
    }
    EXPECT_TRUE(next == 0 || next > block);
    block = next;
  }
  for (std::int32_t block = f.word(16), guard = 0; block != 0 && guard < 100000 && f.ok; ++guard) {
    spans.push_back({block, block + f.word(block + 4)});
    block = f.word(block);
  }
  EXPECT_TRUE(f.ok) << path;
  std::sort(spans.begin(), spans.end());
  for (size_t i = 0; i < spans.size(); ++i) {
    EXPECT_LE(spans[i].second, freePosition);
    if (i > 0) {
      EXPECT_LE(spans[i - 1].second, spans[i].first) << "overlap at " << spans[i].first;
    }
  }
  return entries;
}

// Bodies told apart by their code: function k returns 1000 + k. Their
// sizes differ by a string constant of k x k x 40 characters, so that a
// later entry may fit a freed block whole, be cut from its end, or fit none.
constexpr int SM_MANY_BODIES = 6;

struct SmManyBodies {
  std::vector<SmFunction> records;
  std::vector<std::vector<unsigned char>> code;
  SmManyBodies() {
    for (int k = 0; k < SM_MANY_BODIES; ++k) {
      const std::string name = "lm_body" + std::to_string(k);
      const std::string text(static_cast<size_t>(k * k * 40 + 1), static_cast<char>('a' + k));
      SmExecString(("FUNCTION " + name + "()\n  STRING s[" + std::to_string(text.size()) + "]\n  s = \"" + text +
                    "\"\n  RETURN " + std::to_string(1000 + k) + "\nEND FUNCTION")
                       .c_str(),
                   nullptr);
      const SmFunction* f = SmFuncFind(name.c_str());
      EXPECT_NE(f, nullptr) << name;
      if (!f) continue;
      records.push_back(*f);
      code.emplace_back(f->code, f->code + f->codeLength);
    }
  }
  // The body whose code the record carries; -1 for none.
  int which(const SmFunction& r) const {
    for (int k = 0; k < static_cast<int>(code.size()); ++k)
      if (r.codeLength == static_cast<int>(code[static_cast<size_t>(k)].size()) &&
          std::equal(code[static_cast<size_t>(k)].begin(), code[static_cast<size_t>(k)].end(), r.code))
        return k;
    return -1;
  }
};

// A seeded run over one library file against a map from lower-case name to
// the body stored under it.
void smManyLibraryRun(unsigned seed, const SmManyBodies& bodies) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::string base = smManyDir() + "many" + std::to_string(seed);
  const std::string path = base + ".plb";
  std::remove(path.c_str());
  std::vector<std::string> pool;
  for (int i = 0; i < 2500; ++i) pool.push_back("lm" + std::to_string(rng() % 100000) + "_" + std::to_string(i));
  std::map<std::string, int> model;

  SmLibrary lib;
  auto openOurs = [&]() {
    lib.flags |= SM_LIB_WRITING;
    int created = 0;
    return SmLibOpenOrCreate(&lib, 0, &created);
  };
  SmLibInit(&lib, base.c_str(), 0);
  ASSERT_EQ(openOurs(), 0);
  auto write = [&](SmLibrary* to, const std::string& name) {
    const int k = static_cast<int>(rng() % SM_MANY_BODIES);
    SmFunction copy = bodies.records[static_cast<size_t>(k)];
    std::snprintf(copy.name, sizeof copy.name, "%s", name.c_str());
    ASSERT_EQ(SmFuncWrite(to, &copy), 0) << name;
    model[smManyLower(name)] = k;
  };
  auto remove = [&](SmLibrary* from, const std::string& name) {
    const bool held = model.erase(smManyLower(name)) > 0;
    EXPECT_EQ(SmLibDeleteEntry(from, name.c_str()), held ? 0 : -1) << name;
  };
  for (int step = 0; step < 4000; ++step) {
    const std::string name = smManyAnyCase(pool[rng() % pool.size()], rng);
    const unsigned op = rng() % 100;
    if (op < 66) {
      write(&lib, name);
    } else if (op < 91) {
      remove(&lib, name);
    } else if (op < 96) {
      // Closed and opened again.
      SmLibClose(&lib);
      ASSERT_EQ(openOurs(), 0);
    } else {
      // Another context writes the file in between.
      SmLibClose(&lib);
      SmLibrary other;
      SmLibInit(&other, base.c_str(), 0);
      other.flags |= SM_LIB_WRITING;
      ASSERT_EQ(SmLibOpen(&other), 0);
      for (int n = 0; n < 5; ++n) {
        const std::string touched = smManyAnyCase(pool[rng() % pool.size()], rng);
        if (rng() % 3) {
          write(&other, touched);
        } else {
          remove(&other, touched);
        }
      }
      SmLibRelease(&other);
      ASSERT_EQ(openOurs(), 0);
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(model.size(), 1000u);
  EXPECT_GE(SmLibCountEntries(&lib), static_cast<int>(model.size()));
  SmLibRelease(&lib);

  // The directory as the file lays it down holds the model's names once each.
  std::map<std::string, SmManyEntry> onDisk;
  for (const SmManyEntry& e : smManyReadDirectory(path))
    EXPECT_TRUE(onDisk.emplace(smManyLower(e.slot), e).second) << "twice: " << e.slot;
  std::vector<std::string> stored, expected;
  for (const auto& [name, e] : onDisk) stored.push_back(name);
  for (const auto& [name, k] : model) expected.push_back(name);
  EXPECT_EQ(stored, expected);
  std::set<int> sizes;
  for (const auto& [name, e] : onDisk) sizes.insert(e.size);
  EXPECT_EQ(sizes.size(), static_cast<size_t>(SM_MANY_BODIES));

  // A fresh context reads every function back with its body, found by name.
  SmLibrary fresh;
  SmLibInit(&fresh, base.c_str(), 0);
  ASSERT_EQ(SmLibOpen(&fresh), 0);
  int cursor = 0, size = 0, seen = 0;
  char slot[SM_LIB_SLOT + 1] = {};
  for (int index; (index = SmLibNextEntry(&fresh, &cursor, slot, &size)) >= 0;) {
    ++seen;
    const auto it = model.find(smManyLower(slot));
    ASSERT_NE(it, model.end()) << slot;
    SmFunction record;
    ASSERT_EQ(SmFuncRead(&fresh, index, size, &record), 0) << slot;
    EXPECT_EQ(smManyLower(record.name), it->first);
    EXPECT_EQ(bodies.which(record), it->second) << slot;
    SmFuncReadFree(&record);
    if (seen % 50 == 0) {
      EXPECT_EQ(SmLibFindFunction(&fresh, smManyAnyCase(it->first, rng).c_str()), index);
    }
  }
  EXPECT_EQ(seen, static_cast<int>(model.size()));
  for (int i = 0; i < 200; ++i) {
    const std::string name = smManyAnyCase(pool[rng() % pool.size()], rng);
    const int index = SmLibLookup(name.c_str(), &fresh);
    EXPECT_EQ(index >= 0, model.count(smManyLower(name)) > 0) << name;
  }
  SmLibRelease(&fresh);
  std::remove(path.c_str());
}

TEST(SmLibraryMany, ThousandsOfEntriesReadBackAsStored) {
  SmInit();
  SmSetLibrary("NONE", "");
  SmFuncClear(nullptr);
  SmManyQuiet quiet;
  const SmManyBodies bodies;
  ASSERT_EQ(bodies.records.size(), static_cast<size_t>(SM_MANY_BODIES));
  for (unsigned seed : {11u, 2027u, 90001u}) smManyLibraryRun(seed, bodies);
  SmFuncClear(nullptr);
}

int smManyCall(const std::string& name) {
  SmValue result;
  SmSymbInit(&result);
  SmMsgLastClear();
  SmExecString((name + "()").c_str(), &result);
  const int value = (result.dataType & SM_TYPE_MASK) == SM_TYPE_INTEGER ? result.value.i : -1;
  SmSymbFree(&result);
  return value;
}

// The interpreter with thousands of functions: far more than the table
// holds, so that most live in the library of evicted functions. Each is
// defined (again, in any case), called, or cleared at random; every call
// returns what the last definition of that name returns, and a cleared
// name is undefined.
TEST(SmLibraryMany, EvictedFunctionsComeBackAsLastDefined) {
  SmInit();
  SmSetLibrary("NONE", "");
  SmFuncClear(nullptr);
  SmManyQuiet quiet;
  // Names of their own at each run in the process: the library of evicted
  // functions outlives the run.
  static int runs = 0;
  const std::string prefix = "ev" + std::to_string(++runs) + "_";
  for (unsigned seed : {5u, 640u, 77003u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<std::string> pool;
    for (int i = 0; i < 1500; ++i) pool.push_back(prefix + std::to_string(seed) + "_" + std::to_string(i));
    std::map<std::string, int> model;
    for (int step = 0; step < 5000; ++step) {
      const std::string& name = pool[rng() % pool.size()];
      const std::string written = smManyAnyCase(name, rng);
      const unsigned op = rng() % 100;
      if (op < 50) {
        const int value = static_cast<int>(rng() % 1000000);
        SmExecString(("FUNCTION " + written + "() ; RETURN " + std::to_string(value) + " ; END FUNCTION").c_str(),
                     nullptr);
        model[name] = value;
      } else if (op < 92) {
        const auto it = model.find(name);
        const int got = smManyCall(written);
        if (it != model.end()) {
          ASSERT_EQ(got, it->second) << written << " at step " << step;
        } else {
          EXPECT_EQ(SmMsgLastCode(), 7000040) << written;
        }
      } else {
        SmExecString(("!!clear function " + written).c_str(), nullptr);
        model.erase(name);
      }
    }
    EXPECT_GT(model.size(), 500u);
    for (const auto& [name, value] : model) ASSERT_EQ(smManyCall(smManyAnyCase(name, rng)), value) << name;
    for (const std::string& name : pool)
      if (!model.count(name)) {
        EXPECT_EQ(smManyCall(name), -1) << name;
        EXPECT_EQ(SmMsgLastCode(), 7000040) << name;
      }
  }
  // The library of evicted functions holds more of this run's functions
  // than a directory of 512 entries would.
  SmLibrary* temporary = SmLibTemporary();
  ASSERT_NE(temporary, nullptr);
  const int flags = temporary->flags;
  temporary->flags |= SM_LIB_WRITING;
  ASSERT_EQ(SmLibOpen(temporary), 0);
  int cursor = 0, size = 0, ours = 0;
  char slot[SM_LIB_SLOT + 1] = {};
  while (SmLibNextEntry(temporary, &cursor, slot, &size) >= 0) ours += std::string(slot).rfind(prefix, 0) == 0;
  EXPECT_GT(ours, 512);
  temporary->flags = (temporary->flags & ~SM_LIB_WRITING) | (flags & SM_LIB_WRITING);
  // The temporary library the evictions opened is closed again.
  SmLibReleaseAll();
  SmFuncClear(nullptr);
}

}  // namespace
