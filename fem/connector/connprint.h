// Printing a connector read back by id.
#pragma once

#include <iostream>

#include "platform/kdb/kdb.h"

// The connector of class C with this id printed to standard output (its
// error line when it cannot be read); 0.
template <class C>
int ConnPrintById(int id) {
  KdbRef<Connector> ref;
  C connector(ref, id);
  connector.print(std::cout);
  std::cout.flush();
  return 0;
}
