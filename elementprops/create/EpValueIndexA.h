// An in-memory search index of integer keys, each holding two values: built
// empty, filled by adds, searched by key and freed. It lives from its build
// (or the first add) until the free.
#pragma once

// Releases the previous index and starts an empty one: 0, or 29001001 when
// it cannot be created.
int EpBuildValueIndexA();
// Adds (key, first, second), starting the index when none is built: 0 when
// added, 1 when the key is held already (its first values are kept), or
// 29001001 when memory runs out.
int EpValueIndexAAdd(int key, int first, int second);
// found 1 with the key's two values, else 0 with the values untouched; an
// index never built is empty. Always 0.
int EpValueIndexAFind(int key, int* found, int* first, int* second);
// The number of keys held.
int EpValueIndexACount();
void EpFreeValueIndexA();
