// List manager: doubly linked lists of items whose memory the manager owns.
// A caller registers an item type (name, item size, granularity), makes lists
// of it, and inserts, finds, labels and deletes items. Items live in blocks
// of many items of one type; every item has an id, unique within its type
// and never reused, found through a hash table of its list, and may carry
// one integer label found through a second table. A list has a current item
// and a label cursor.
//
// Every operation returns 0 or a status below; predicates return 0 for true
// and LM_FALSE for false. Item data addresses stay valid until the item is
// deleted or a deletion in the same type collects blocks (items may then
// move: seek them again).
#pragma once

enum {
  LM_NOT_INIT = 17001002,
  LM_FALSE = 17001003,
  LM_NAME_TOO_LONG = 17002002,
  LM_BAD_TYPE = 17002003,
  LM_NULL_OUTPUT = 17002004,
  LM_BAD_SIZE = 17002005,
  LM_BAD_LIST = 17002006,
  LM_BAD_ORIGIN = 17002007,
  LM_BAD_MODE = 17002008,
  LM_OFF_END = 17002009,
  LM_EMPTY = 17002010,
  LM_NO_ID = 17002011,
  LM_NO_LABEL = 17002012,
  LM_NOT_LABELLED = 17002013,
  LM_RESERVED_LABEL = 17002015,
  LM_ALREADY_LABELLED = 17002016,
  LM_DUPLICATE_NAME = 17002019,
  LM_NO_NAME = 17002020,
  LM_UNKNOWN_NAME = 17002021,
  LM_ITEMS_LEFT = 17002022,
  LM_LISTS_LEFT = 17002023,
  LM_ZERO_SIZE = 17002024,
  LM_BAD_GRANULARITY = 17002025,
  LM_NOT_AN_ITEM = 17002028,
  LM_USER_LISTS = 17002029,
  LM_USER_TYPES = 17002030,
  LM_INIT_FAILED = 17004002,
  LM_INTERNAL = 17004003,
  LM_NO_MEMORY = 17004004
};

// Positioning codes.
enum {
  LM_HEAD = 1,
  LM_TAIL = 2,
  LM_CURRENT = 3,
  LM_MOVE_BOTH = 11,  // found item becomes current item and label cursor
  LM_MOVE_NONE = 12,
  LM_MOVE_CURRENT = 17,
  LM_MOVE_LABEL = 18,   // only the label cursor
  LM_DELETE_PREV = 5,   // a deleted current item gives way to its previous item
  LM_DELETE_NEXT = 6,   //   or to its next item
  LM_LABEL_NEW = 13,    // label only an unlabelled item
  LM_LABEL_ANY = 14,    // label or relabel
  LM_SEARCH_NTH = 15,   // the (step + 1)-th item with the label
  LM_SEARCH_LAST = 16,  // counted from the last item with the label
  LM_SEARCH_CURSOR = 4  // relative to the label cursor
};

constexpr int LM_NO_LABEL_VALUE = 2147483647;
// Bytes in front of every item's data.
constexpr int LM_HEADER_SIZE = 48;

int LM_Init();
int LM_Exit();
int LM_IsInit();

// itemSize < 0 makes a variable-size type of nominal size -itemSize. Sizes
// are rounded up to 8. firstId <= 0 starts the ids at 1.
int LM_RegisterType(const char* name, int itemSize, int granularity, int firstId, int* typeId);
int LM_RemoveType(int typeId);
int LM_NewList(int* listId, int typeId);
int LM_KillList(int listId);
int LM_ClearList(int listId);

// New item after the current item (LM_Insert) or in front of the head
// (LM_NewHead); it becomes the current item. id may be null.
int LM_Insert(int listId, void** data, int* id, int size);
int LM_NewHead(int listId, void** data, int* id, int size);
int LM_Delete(int listId, int step, int origin, int deleteMode);
int LM_DeleteById(int listId, int itemId, int step, int deleteMode);

// Outputs other than data may be null.
int LM_Seek(int listId, int step, int origin, int moveMode, void** data, int* id, int* label, int* size);
int LM_SeekById(int listId, int itemId, int step, int moveMode, void** data, int* label, int* size);
int LM_SeekByLabel(int listId, int label, int step, int searchMode, int moveMode, void** data, int* id, int* size);
// Labels the current item.
int LM_LabelItem(int listId, int label, int labelMode);

int LM_IsEmpty(int listId);
int LM_IsHead(int listId);
int LM_IsTail(int listId);
// State bits: 1 labelled items, 2 current is head, 4 current is tail, 8 empty,
// 0x20 variable-size type.
int LM_QueryList(int listId, int* typeId, int* count, int* state);
int LM_GetListByItem(const void* data, int* listId);

// Inspection of the storage: a type's block count, free and used bytes.
int LM_TypeStorage(int typeId, int* blocks, long* freeBytes, long* usedBytes);
// The bucket count of a list's id table (0 before the first insert).
int LM_IdTableSize(int listId);

// Adds `id` to the list as a new item labelled with it (an id set kept in a
// list): 0 when added; LM_NO_ID for an id below 1, LM_ALREADY_LABELLED when
// the list holds it already (nothing added), or the status of the list
// operation (LM_NOT_INIT, LM_BAD_LIST, LM_NO_MEMORY).
int LmGetRecord(int listId, int id);
