// Which of a set of nodes belong to the application regions of a load/BC.
#pragma once

// flags[i] becomes 1 when nodeIds[i] is a node item of the load/BC's first two
// application regions, else 0. 0, a database status, or 13000210 when memory
// runs out.
int lbcAreNodesInAppRgn(int lbcId, int nodeCount, const int* nodeIds, int* flags);
