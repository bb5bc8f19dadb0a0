// Connector entity counts: the number of simulation entities a connector's
// class counts (the members of its group collection, one per group that
// holds the connector), and the connectors whose count is 0, which no group
// holds any longer.
#pragma once

#include "db/fem/conn/dbconn.h"

// The number of entities of the connector into *count through the class of
// its kind and form: 0, 13000243 for a null reference, 13000245 for a kind
// or form without a class, or the class's failure (*count then unchanged).
int DbCountConnectorEntities(KdbRef<Connector>& connector, int* count);
// counts[i]: the entity count of connector ids[i], 0 for an id that is not a
// connector or whose count fails. Always 0, with DbLastSqlCode 0.
int DbCountEntitiesOfConnectors(int n, const int ids[], int counts[]);
// Walks every connector; *count (always written) is the number whose entity
// count is 0. The first failing count stops the walk and is returned.
int DbCountEmptyConnectors(int* count);
// The same walk, appending the ids of the empty connectors to ids: 13000086
// when none was appended (whatever stopped the walk), 13000244 when there
// are more than capacity (the first capacity are written), else the failing
// count or 0.
int DbGetEmptyConnectorIds(int capacity, int ids[]);
