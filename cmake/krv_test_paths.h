// Paths of the build that test programs use: the source tree, the test data and the built
// programs. Test programs see them as the macros KRV_SOURCE_DIR, KRV_TEST_DATA_DIR, KRV7ZEP_EXE
// and KDBINIT_EXE, which call this function; the values live in one generated source file of
// the build, so that the test sources compile alike in every checkout.
#pragma once

// The path named `name`, or "" for a name the build does not know.
const char* krvTestPath(const char* name);
