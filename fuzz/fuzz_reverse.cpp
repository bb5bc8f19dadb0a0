// The whole reverse translation: each input is read as a FEM deck into a
// fresh model database.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "db/util/dbsession.h"
#include "fuzz/fuzz_util.h"
#include "tools/kdbinit/kdbinit.h"
#include "trans/krv7zep/main/zepapp.h"

namespace {

std::string fuzzTemplate;

void fuzzCopy(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzStartUp();
  fuzzTemplate = fuzzScratch() + "/template.db";
  std::remove(fuzzTemplate.c_str());
  std::string error;
  if (kdbinitCreate(fuzzTemplate, kdbinitDefaultDataFile(), error) != 0) {
    std::fprintf(stderr, "cannot create the template database: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string deck = fuzzWriteDeck("deck.fem", data, size);
  const std::string db = fuzzScratch() + "/model.db";
  fuzzCopy(fuzzTemplate, db);
  {
    std::string a0 = "krv7zep", a1 = "-d", a2 = db, a3 = "-i", a4 = deck;
    char* args[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    int argc = 5;
    char** argv = args;
    CZepApp app(&argc, &argv);
    try {
      if (app.parseCommandLine() == 0) (void)app.run();
    } catch (const std::exception& e) {
      zepReportTopLevelError(e.what());
    } catch (...) {
      // The message log ended the translation.
    }
  }
  // A translation ended by an exception leaves its session open.
  (void)DbCloseDatabase();
  fuzzResetModel();
  return 0;
}
