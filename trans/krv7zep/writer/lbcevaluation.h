// FE data of the loads and boundary conditions that the forward translation
// writes: before their evaluated data are read, the LBCs of the load cases
// read into the store that are not evaluated yet are evaluated onto the FE
// entities of their application regions and stored.
#pragma once

#include <string>
#include <vector>

class LoadCaseStore;

// Evaluates the unevaluated LBCs of every load case of the store (each LBC
// once, in load-case order). An LBC whose evaluation fails keeps no FE
// regions, so that no card is written from data its evaluation did not
// make; one line per such LBC, naming it, its load case and the status,
// goes to *failures. The number of failed LBCs.
int writerEvaluateLoadCaseLbcs(LoadCaseStore& store, std::vector<std::string>* failures);
