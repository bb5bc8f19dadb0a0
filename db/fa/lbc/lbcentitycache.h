// Load/BC-by-entity choice and its cached lists.
#pragma once

// Forgets the four cached load/BC lists.
void DbResetLbcEntityCaches();
