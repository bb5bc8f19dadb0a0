/*
 * Wraps DbCommit and keeps the first failing status in a file-wide variable until
 * writerCommitReset clears it.
 */
#include "trans/krv7zep/writer/writercommit.h"

#include <iostream>
#include <string>

#include "db/util/dbsession.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {
int gFailedStatus = 0;
}

int writerCommit() {
  const int rc = DbCommit();
  if (rc != 0) {
    const std::string text = "ERROR - committing the database failed with status " + std::to_string(rc);
    errorStream << text << std::endl;
    std::cout << text << std::endl;
    // Later failures and successful commits leave the first failure's status in place.
    if (gFailedStatus == 0) gFailedStatus = rc;
  }
  return rc;
}

int writerCommitStatus() { return gFailedStatus; }

void writerCommitReset() { gFailedStatus = 0; }
