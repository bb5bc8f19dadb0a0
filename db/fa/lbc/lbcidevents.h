// The LBC and application-region side of node and element id changes made
// by the FEM entity writers: renumbered, equivalenced and deleted entities.
#pragma once

// Registers the listeners of node (123) and element (124) id events; calling
// it again changes nothing.
void DbLbcRegisterIdListeners();

// What the listeners do with one event (a DbIdChangeEvent, or the in-use
// question, which they leave unanswered): renumbered entities take their new
// ids in the application regions, input rows and markers; nodes merged by
// equivalencing are renumbered onto the node that they end on (following
// chains); deleted entities leave the regions, markers and input rows. 0 or
// the first failing status.
int DbLbcOnIdEvent(void* event);
