// The translator's application: the forward direction (database -> FEM file)
// and the reverse direction (FEM deck -> database).
#pragma once

#include "platform/rw/rwcstring.h"
#include "trans/gtrac/deck/deckapp.h"

// Reports an exception that reached main: " Exception caught at top level."
// on standard output and, with its text when it has one, an error line in
// the .err file (echoed to standard output).
void zepReportTopLevelError(const char* text);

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
