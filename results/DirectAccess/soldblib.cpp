/*
 * Supplies database access entry points that do no database work of their own and only pass their
 * name to a stub helper. Those with a status argument then report -1, so a caller that checks it
 * sees a failure. The integer functions at the end return whatever their helper gives.
 */
#include "results/DirectAccess/soldblib.h"

#include "utilities/sys/stubs.h"

// Without a status argument, these three give the caller no sign of failure; the helper's result
// is dropped.
void closgr() { (void)UtlStubListDirected("closgr"); }
void dicent() { (void)UtlStubListDirected("dicent"); }
void pagclr() { (void)UtlStubListDirected("pagclr"); }
void dbclos(int* status) {
  (void)UtlStubListDirected("dbclos");
  // A null status is accepted, here and in the routines below.
  if (status) *status = -1;
}
void dbopen(int* status) {
  (void)UtlStubListDirected("dbopen");
  if (status) *status = -1;
}
void dbvald(int* status) {
  (void)UtlStubListDirected("dbvald");
  if (status) *status = -1;
}
void dicrdr(int* status) {
  (void)UtlStubListDirected("dicrdr");
  if (status) *status = -1;
}
void openr(int* status) {
  (void)UtlStubListDirected("openr");
  if (status) *status = -1;
}
void opens(int* status) {
  (void)UtlStubListDirected("opens");
  if (status) *status = -1;
}
void opensq(int* status) {
  (void)UtlStubListDirected("opensq");
  if (status) *status = -1;
}
void pagcfg(int* status) {
  (void)UtlStubListDirected("pagcfg");
  if (status) *status = -1;
}
void pagcfgx(int* status) {
  (void)UtlStubListDirected("pagcfgx");
  if (status) *status = -1;
}
void readr(int* status) {
  (void)UtlStubListDirected("readr");
  if (status) *status = -1;
}
void reads(int* status) {
  (void)UtlStubListDirected("reads");
  if (status) *status = -1;
}
void readsq(int* status) {
  (void)UtlStubListDirected("readsq");
  if (status) *status = -1;
}

int utfree() { return UtlStubNeverComeHere("utfree", ""); }
int utrloc() { return UtlStubNeverComeHere("utrloc", ""); }
int cpya4str() { return UtlStubNeverComeHere("cpya4str", ""); }
int cpystra4() { return UtlStubNeverComeHere("cpystra4", ""); }
// The extra text tells which link order is expected.
int Check_DBset() {
  return UtlStubNeverComeHere("Check_DBset", ", link the client library before the database access library");
}
