// The import of an attached structural-solver database's results into the
// model database: its load cases, result cases, result types, layers,
// element positions and values become records of the model database, read
// afterwards like any results stored there.
#pragma once

class DataTransport;

// Message of an import that cannot be made (with a text).
constexpr int DRA_MSG_IMPORT_FAILED = 4012057;

// Imports every result of the file attached through `transport` (analysis
// code 5). The model's nodes and elements name the entities whose values
// are read. 0; 4012057 with its message when the transport is not the
// structural-solver client's; else the first failing status of the client's
// reads or of the database's writers (what was written before stays).
int DraStvImportResults(DataTransport* transport, int fileId, int paramSetId);
