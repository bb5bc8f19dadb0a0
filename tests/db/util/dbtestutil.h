// Fixtures of the database session tests: scratch files, model databases
// made through the engine, message capture and file snapshots.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/io/filename.h"
#include "utilities/message/message.h"
#include "utilities/sys/app.h"

namespace dbtest {

inline std::string scratchDir() {
  const char* env = std::getenv("KRV_TEST_TMP");
  std::string dir = env && *env ? env : "/tmp/krv_db_tests";
  std::filesystem::create_directories(dir);
  return dir;
}

// Removes the scratch paths of a test that passed when it ends; a failed test keeps its files.
class ScratchCleaner : public ::testing::EmptyTestEventListener {
 public:
  static ScratchCleaner& instance() {
    static ScratchCleaner* cleaner = [] {
      auto* c = new ScratchCleaner;  // owned by the listener list
      ::testing::UnitTest::GetInstance()->listeners().Append(c);
      return c;
    }();
    return *cleaner;
  }
  void add(const std::string& path) { paths_.push_back(path); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (info.result()->Passed()) {
      std::error_code ec;
      for (const auto& p : paths_) {
        std::filesystem::remove_all(p, ec);
        std::filesystem::remove_all(p + "-journal", ec);
      }
    }
    paths_.clear();
  }

 private:
  std::vector<std::string> paths_;
};

// Unique scratch path for the running test, removed when the test passes.
inline std::string scratchPath(const std::string& suffix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + suffix;
  for (auto& c : name)
    if (c == '/') c = '_';
  std::string path = scratchDir() + "/" + name;
  std::filesystem::remove_all(path);
  ScratchCleaner::instance().add(path);
  return path;
}

// Writes a model database of the current schema through the engine and closes it.
inline void writeModelDb(const std::string& path, const char* productVersion, const char* schemaVersion) {
  Database db;
  ASSERT_TRUE(db.create(path.c_str(), productVersion).isOk()) << path;
  InstanceHandle h;
  ASSERT_TRUE(db.insert(h, ControlInfo::entity).isOk());
  ASSERT_TRUE(h.setValue(ControlInfo::a_databaseVersion, schemaVersion).isOk());
  ASSERT_TRUE(h.setValue(ControlInfo::a_kv8Version, productVersion).isOk());
  ASSERT_TRUE(h.update().isOk());
  ASSERT_TRUE(db.commit().isOk());
  ASSERT_TRUE(db.close().isOk());
}

// The model databases a test process has written once, by product and schema version; the
// process that wrote them removes their files when it ends (a forked child leaves them).
class ModelDbTemplates {
 public:
  static ModelDbTemplates& instance() {
    static ModelDbTemplates templates;
    return templates;
  }
  ModelDbTemplates(const ModelDbTemplates&) = delete;
  ModelDbTemplates& operator=(const ModelDbTemplates&) = delete;
  ~ModelDbTemplates() {
    std::error_code ec;
    for (const auto& t : files_)
      if (t.writer == ::getpid()) std::filesystem::remove(t.path, ec);
  }
  // The file of the versions' database, written on first use; "" when it could not be written.
  std::string file(const char* productVersion, const char* schemaVersion) {
    for (const auto& t : files_)
      if (t.product == productVersion && t.schema == schemaVersion) return t.path;
    const std::string path =
        scratchDir() + "/model_" + std::to_string(::getpid()) + "_" + std::to_string(files_.size()) + ".db";
    std::error_code ec;
    std::filesystem::remove(path, ec);
    bool written = false;
    [&] {
      writeModelDb(path, productVersion, schemaVersion);
      written = true;
    }();
    if (!written) {
      std::filesystem::remove(path, ec);
      return "";
    }
    files_.push_back({productVersion, schemaVersion, path, ::getpid()});
    return path;
  }

 private:
  ModelDbTemplates() = default;
  struct Entry {
    std::string product, schema, path;
    pid_t writer;
  };
  std::vector<Entry> files_;
};

// A model database of the current schema, written and closed. Every database of the same
// versions is alike, so a process writes each once through the engine and copies that file.
inline void createModelDb(const std::string& path, const char* productVersion = "2008 r2",
                          const char* schemaVersion = "3.9") {
  const std::string made = ModelDbTemplates::instance().file(productVersion, schemaVersion);
  ASSERT_FALSE(made.empty()) << "the model database of " << productVersion << " / " << schemaVersion;
  std::error_code ec;
  ASSERT_TRUE(std::filesystem::copy_file(made, path, ec)) << path << ": " << ec.message();
}

// Writes and commits real preference `id` (data type 3) into a closed
// database file, leaving the session's database current.
inline void setFileRealPref(const std::string& path, int id, float value) {
  Database* db = nullptr;
  ASSERT_TRUE(KdbSession::openDb(db, path.c_str(), kdbModeReadWrite, false).isOk() && db) << path;
  KdbRef<Preference> pref;
  KdbResult r = Preference::lookup(pref, id, db);
  if (!r.isOk()) r = Preference::insert(pref, id, db);
  if (r.isOk()) r = pref->set_dataType(static_cast<std::int16_t>(3));
  if (r.isOk()) r = pref->set_realPref(value);
  if (r.isOk()) r = pref.update();
  if (r.isOk()) r = db->commit();
  EXPECT_TRUE(r.isOk()) << "preference " << id << " of " << path;
  KdbSession::close(db);
}

// Inserts a test item into the session's database (not committed).
inline void insertItem(int id) {
  KdbRef<KdbTestItem> item;
  ASSERT_TRUE(KdbTestItem::insert(item, id).isOk());
  ASSERT_TRUE(item->set_name(("item" + std::to_string(id)).c_str()).isOk());
  ASSERT_TRUE(item.update().isOk());
}

// 1 when the committed file holds item `id`, 0 when not, -1 when it cannot be read.
inline int committedItem(const std::string& path, int id) {
  Database* db = nullptr;
  if (!KdbSession::openDb(db, path.c_str(), kdbModeReadOnly, false).isOk() || !db) return -1;
  KdbRef<KdbTestItem> item;
  KdbResult r = KdbTestItem::lookup(item, id, db);
  int found = r.isOk() ? 1 : 0;
  KdbSession::close(db);
  return found;
}

// kv8Version of a closed file ("" when unreadable).
inline std::string fileKv8Version(const std::string& path) {
  char buffer[257] = "";
  if (dbReadFileVersion(path.c_str(), buffer, sizeof buffer) != 0) return "";
  return buffer;
}

struct FileSnapshot {
  bool exists = false;
  std::string bytes;
  long long mtimeNs = 0;
  bool operator==(const FileSnapshot& o) const {
    return exists == o.exists && bytes == o.bytes && mtimeNs == o.mtimeNs;
  }
};

inline FileSnapshot snapshot(const std::string& path) {
  FileSnapshot s;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  s.bytes = os.str();
  return s;
}

// Captures the lines written through UtlWriteMessage.
class MessageCapture {
 public:
  MessageCapture() {
    previous_ = UiSetMessageHook(&MessageCapture::hook);
    lines().clear();
  }
  ~MessageCapture() { UiSetMessageHook(previous_); }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  int count(const std::string& needle) const {
    int n = 0;
    for (auto& l : lines()) n += l.find(needle) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  static void hook(const char* text) { lines().emplace_back(text ? text : ""); }
  UiTextHook previous_;
};

// Captures the coded messages shown in forms and answers questions: button
// index 0 accepts (answer 1), index 1 declines (answer 2).
class FormCapture {
 public:
  explicit FormCapture(int questionIndex = 1) {
    index() = questionIndex;
    codes().clear();
    previous_ = UiSetFormHook(&FormCapture::hook);
  }
  ~FormCapture() { UiSetFormHook(previous_); }
  static std::vector<int>& codes() {
    static std::vector<int> c;
    return c;
  }
  static int count(int code) {
    int n = 0;
    for (int c : codes()) n += c == code ? 1 : 0;
    return n;
  }

 private:
  static int& index() {
    static int i = 1;
    return i;
  }
  static int hook(int code, int style, const char*, const char*, int, const int*, int) {
    codes().push_back(code);
    return style == 4 ? index() : 0;
  }
  UiFormHook previous_;
};

// Session fixture: application identity, an empty helper search path and a
// clean session before and after each test.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppSetName("Korvin-Pre");
    AppSetVersion("KRV7ZEP test build", "2008 r2");
    helperDir_ = scratchPath("helpers");
    std::filesystem::create_directories(helperDir_);
    ::setenv("KV8_INITIAL_PATH", helperDir_.c_str(), 1);
    ::setenv("KV8_HOME", helperDir_.c_str(), 1);
    ::setenv("HOME", helperDir_.c_str(), 1);
    UtlInitScriptPath(2);
    if (DbIsOpen()) DbCloseDatabase();
    dbClearAbortPending();
  }
  void TearDown() override {
    if (DbIsOpen()) DbCloseDatabase();
    dbClearAbortPending();
  }
  // Writes an executable helper script into the search path.
  void writeHelper(const std::string& name, const std::string& body) {
    std::string path = helperDir_ + "/" + name;
    std::ofstream out(path);
    out << "#!/bin/sh\n" << body << "\n";
    out.close();
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
  int open(std::string path) {
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    return DbOpenDatabase(buffer.data());
  }
  std::string helperDir_;
};

}  // namespace dbtest
