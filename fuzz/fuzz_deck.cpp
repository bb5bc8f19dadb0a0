// The deck reader with the translator's card table: each input is read as a
// FEM deck.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_util.h"
#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/mpc.h"
#include "trans/krv7zep/main/zepdeck.h"
#include "trans/krv7zep/deckmodel/cdata.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzStartUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string deck = fuzzWriteDeck("deck.fem", data, size);
  {
    CZepCursor cursor(deck.c_str(), 8);
    cursor.setDeckName(deck.c_str());
    CZepDeck reader;
    GroupStore groups;
    MpcStore mpcs;
    CDataStore clientData;
    CZepFEM model(groups, mpcs, clientData);
    try {
      reader.read(cursor, model);
    } catch (...) {
      // The message log ended the translation.
    }
  }
  CMessageLog::resetCounts();
  return 0;
}
