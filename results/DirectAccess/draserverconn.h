// The connection record of the results-product server client: the server
// handle and two further words, one record for the process.
#pragma once

struct DraServerConnectionWords {
  int handle = 0;
  int word1 = 0;
  int word2 = 0;
};

// The process-wide record (all zero until a connection is made).
DraServerConnectionWords& DraServerConnectionRecord();
