/*
 * Prints the names of the built-in functions, then the entry names of each library on the search
 * list, and returns one integer status for the whole listing.
 */
#include <cctype>
#include <cstdio>
#include <string>

#include "sm/interface/smblt.h"
#include "sm/interface/smlib.h"
#include "sm/misc/smbltarg.h"

namespace {

// Four blanks and the name in upper case.
void smBltListName(const char* name, void*) {
  std::string line = "    ";
  // toupper takes a non-negative code, so a byte above 127 must pass through unsigned char first.
  for (const char* c = name; *c; ++c) line += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  SmTraceWrite(line.c_str());
}

}  // namespace

void SmBltList(int argc, SmValue*, SmValue* result) {
  (void)argc;
  std::fputs("\n", stdout);
  SmTraceWrite(" ");
  SmTraceWrite("Built-in KVS function list:");
  SmTraceWrite(" ");
  SmBltWalk(smBltListName, nullptr);
  int status = 0;
  for (int i = 0; i < SmLibSearchCount(); ++i) {
    const SmLibrary* listed = SmLibSearchEntry(i);
    if (!listed) continue;
    char line[300];
    SmTraceWrite(" ");
    SmTraceWrite("Library or .pbl KVS function list for the library named:");
    std::snprintf(line, sizeof line, "     %.255s", listed->fileName);
    SmTraceWrite(line);
    SmTraceWrite(" ");
    SmTraceWrite(" ");
    SmLibrary lib;
    SmLibInit(&lib, listed->fileName, 0);
    // A library that does not open sets status 5 and the listing goes on; a later success does not
    // reset it. Both paths release lib.
    if (SmLibOpen(&lib) != 0) {
      status = 5;
      SmLibRelease(&lib);
      continue;
    }
    int cursor = 0, size = 0;
    char name[SM_LIB_SLOT + 1] = {};
    while (SmLibNextEntry(&lib, &cursor, name, &size) >= 0) smBltListName(name, nullptr);
    SmLibRelease(&lib);
  }
  SmBltResultInt(result, status);
}
