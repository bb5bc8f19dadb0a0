// Results bulk loading: the bracket around a load of results data into the
// model database's bulk rows.
#pragma once

// Begins a bulk load; the buffers fill as entries arrive, so nothing is
// prepared. Returns 0.
int DbBeginResultsDataBulk();
// Ends a bulk load: the pending bulk buffers are written and freed.
// Returns 0.
int DbEndResultsDataBulk();
