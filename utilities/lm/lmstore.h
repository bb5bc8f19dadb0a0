// The storage layer under the list manager's operations: the blocks that
// hold a type's items, finding a slot, freeing one (with the collection of
// emptied blocks it may start) and the ".lmrc" settings. Every entry returns
// 0 or a status of lm.h.
#pragma once

// Finds or makes a slot of `size` bytes (a fixed-size type's item size), and
// links the new item into the list (in front of the head when atHead is not
// 0 or the list has no current item, else after the current item); it
// becomes the current item. The list must be of the type.
int lm__Insert(int typeId, int listId, int size, void** data, int* id, int atHead);
// Allocates the type's first block of granularity slots (none when the type
// has blocks already); the used bytes start at 0.
int lm__InitList(int typeId);
// Appends a block of slotCount slots of slotSize data bytes to the type's
// chain: slots chained free for a fixed-size type (whose item size it must
// be), one free chunk of the block's data bytes less one header for a
// variable-size type. LM_NO_MEMORY when it cannot be allocated.
int lm__NewBlock(int typeId, int slotCount, int slotSize);
// Unlinks and frees the item whose data address is `data` (LM_NOT_AN_ITEM
// when it is no live item of the list); the current item moves as
// LM_DELETE_PREV or LM_DELETE_NEXT says. The freed slot is reused first;
// collection may follow, and its failure is returned.
int lm__Delete(int typeId, int listId, void* data, int deleteMode);
// Frees every block of the type; the counts of blocks and of items that
// were in use. The type's lists are left empty.
int lm__DeleteAllBlocks(int typeId, int* blockCount, int* itemsInUse);
// Reads ".lmrc" in the current directory; the number of lines that set a
// granularity or switched collection off (0 when there is no file).
int lm__ReadRc();
