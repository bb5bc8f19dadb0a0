// Database ids carried as widget values of the command language: a record
// whose first word is its kind (135 to 137 for database ids; 0 to 35 are the
// user interface's widget classes), holding an id or a parameter-set id.
#pragma once

constexpr int DBW_KIND_ID = 135;
constexpr int DBW_KIND_LAST_ID = 137;
constexpr int DBW_SUBTYPE_ID = 3;
constexpr int DBW_SUBTYPE_PARAM_SET = 5;
constexpr int DBW_STS_NOT_AN_ID = 7000009;

struct DbwIdRecord {
  int kind;
  int subtype;
  const char* listType;
  int value;
};

// Makes a record of kind 135 holding the id; a database-id record already in
// *record is freed first. 1 for a null pointer, 2 (nothing changed) when
// *record holds a widget of another kind.
int DbwCreateId(int id, void** record);
// Frees a database-id record and clears the pointer; 1 when it holds none.
int DbwFreeWid(void** record);
// The id of a database-id record; 7000009 (id 0) for anything else.
int DbwWidToId(int* id, const void* record);
// The widget's kind, subtype and list-type name (at most 31 characters into
// a buffer of 32). 7000009 for a null record, 2 without a kind output, 1
// without a name buffer.
int DbwWidListType(int* kind, int* subtype, char* name, const void* record);
// A record holding the database's largest parameter-set id, marked as one;
// the SQL code of a failed read of the control record (the record then holds
// 0).
int DbwGetMaxParamSetId(void** record);
