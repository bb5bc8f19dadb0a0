// Element-property bindings: the element-type and element-option built-ins
// registered by DbFepBltRegister, and the id-space entry that stands for an
// operation this system does not offer.
#pragma once

// Registers the element-type, option, possible-option and region-definition
// built-ins by script name.
void DbFepBltRegister();

// Reads and writes none of its six arguments; always a non-zero status.
int DbEpBindingNoOp(int* a, int* b, int* c, int* d, int* e, int* f);
constexpr int DB_EP_STS_NOT_AVAILABLE = 1;
