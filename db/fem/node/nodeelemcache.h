// Transient per-node element lists built for node-element walks.
#pragma once

// Drops the lists; 0 (also when there is no cache).
int DbFreeNodeElemCache();
