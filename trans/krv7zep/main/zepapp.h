// The translator's application: the forward direction (database -> FEM file)
// and the reverse direction (FEM deck -> database).
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/deck/deckapp.h"

// Reports an exception that reached main: " Exception caught at top level."
// on standard output and, with its text when it has one, an error line in
// the .err file (echoed to standard output).
void zepReportTopLevelError(const char* text);

// Whether the C library's tunables `tunables` (GLIBC_TUNABLES, or null) have it advise its own heap
// to be huge pages: glibc.malloc.hugetlb set to anything but 0. The translator then leaves the
// heap's growth and its huge pages to the library.
bool zepLibraryHeapInHugePages(const char* tunables);

class CZepApp : public CDeckApp {
 public:
  CZepApp(int* argc, char*** argv) : CDeckApp(argc, argv) {}

  // Opens the database and translates, the opening's heap blocks in huge pages where the system
  // gives them.
  int run() override;
  int reverse() override;
  int forward() override;

  // Last backslash- or slash-separated component of a name without its
  // extensions (a leading "." drops the first two characters).
  static RWCString baseName(const RWCString& name);
  // Job name of a reverse translation: database base name + "_" + deck base name.
  static RWCString reverseJobName(const RWCString& dbName, const RWCString& deckName);
};
