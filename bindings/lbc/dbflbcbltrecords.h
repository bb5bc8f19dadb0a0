// Load/BC record, input-data and FE-data built-ins of the load/BC binding
// file: whole records by id and by walk, input-data rows singly and in bulk,
// application-region entities, FE data counts and contents, the merge of
// equivalenced nodes, the script-variable queries, the deletion of all FE
// regions and data, and the evaluated flag.
#pragma once

// Registers the built-ins by script name, in table order.
void DbFlbcBltRegisterRecords();
