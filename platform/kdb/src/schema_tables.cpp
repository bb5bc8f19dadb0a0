// Schema tables of the model schema alone, for the shipped programs.
#include "platform/kdb/src/schema_tables.h"
