// The failed-element filter of explicit analyses: the elements an explicit
// run reports as failed (read by the direct-results source of the request's
// outside results file) are taken out of element and node lists and put
// back afterwards. One failed-element list and its active flag serve the
// process (DrFailedElements).
#pragma once

class DrDataDescriptor;
class FEMEntityList;

// The filter runs for the default analysis codes 17 and 10001, and for
// code 1 with analysis type 6, unless it is suppressed.
void DrSuppressFailedElements(int flag);
int DrFailedElementsSuppressed();
int DrFailedElementFilterApplies();

// The failed elements of the request's result case when its title names an
// outside results file: the file's source replaces the list with them. 0;
// the attribute or source status after its message ("Unable to get the
// subcase name - Status: %d\n", "Unable to get the connection object").
int DrCollectFailedElements(const DrDataDescriptor& descriptor);

// Clear the failed elements from the list, or the nodes that only failed
// elements use (those node ids are kept); the active flag follows whether
// the filter applies.
void DrRemoveFailedElements(FEMEntityList* elements, const DrDataDescriptor& descriptor);
void DrRemoveFailedElementNodes(FEMEntityList* nodes, const DrDataDescriptor& descriptor);
// Set them again when the filter is active and not suppressed.
void DrRestoreFailedElements(FEMEntityList* elements);
void DrRestoreFailedElementNodes(FEMEntityList* nodes);
