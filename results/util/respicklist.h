// The list processor's pick-list services as the results utilities reach
// them: the list processor fills the table at start-up. Without it every
// entry answers RES_PICK_STS_ABSENT and decodes or evaluates nothing.
#pragma once

#include <vector>

#include "results/util/femlist.h"

// Status of every entry while no list processor is installed.
constexpr int RES_PICK_STS_ABSENT = 14000001;

struct ResPickListService {
  // Decodes a pick-list text, keeping only the entities that exist, into its
  // items in order (their next links unset); the decoder's status. The
  // decoder's own chain is released whatever happens.
  int (*decodeWithLookup)(const char* text, std::vector<FEMPickItem>* items);
  // Evaluates the text as a pick list of the class into a handle; 0 or a
  // list-processor status.
  int (*evalToHandle)(const char* text, int listClass, int* handle);
  // The text of the handle's current sublist into a buffer of the size.
  int (*sublistFetch)(int handle, int size, char* buffer, int* length);
  // Releases the list of a handle.
  int (*cleanup)(int handle);
  // The code of a keyword text in a keyword row; 0 when absent.
  int (*keywordCode)(const char* text, int row);
  // The geometry keyword of a class code followed by the compressed ids,
  // into a buffer of size bytes; the list processor's status.
  int (*geometryText)(int classCode, int count, const int* ids, int size, char* buffer);
};

// Installs the entries (a null entry answers as if absent).
void ResSetPickListService(const ResPickListService& service);
const ResPickListService& ResPickList();
