// Element-topology lookup caches.
#pragma once

// Empties the topology cache and the one-entry caches.
void DbElemTopCacheReset();
