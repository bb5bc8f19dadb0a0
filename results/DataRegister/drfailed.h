// The failed-element filter of explicit analyses: the elements an explicit
// run reports as failed (read by the direct-results source of the request's
// outside results file) are taken out of element and node lists and put
// back afterwards. One failed-element list and its active flag serve the
// process (DrFailedElements).
#pragma once

#include <memory>

class DrDataDescriptor;
class DrDataSourceList;
class FEMEntityList;

// The filter runs for the default analysis codes 17 and 10001, and for
// code 1 with analysis type 6, unless it is suppressed.
void DrSuppressFailedElements(int flag);
int DrFailedElementsSuppressed();
int DrFailedElementFilterApplies();

// The animation over the result cases of a request: its current frame (0:
// none) of frameCount frames. A host that animates results sets it.
void DrSetAnimationFrame(int frame, int frameCount);

// The sources the filter asks for a request. With a list interpolation as
// its last operation and an animation frame above 0 of more than one frame:
// the members (the request's own result case first, then its list) ordered
// by the interpolation's global variable, and of them the one or two around
// the frame's key value, first key + (last key - first key) / (frames - 1)
// x frame, as the interpolation's method picks them. Otherwise the
// request's own source. Null and the status when a source cannot be made
// ("Unable to get the connection object", 4600114) or the ordering fails.
std::unique_ptr<DrDataSourceList> DrFailedElementSources(const DrDataDescriptor& descriptor, int* status);

// The failed elements of the request: the list starts empty and takes the
// failed element ids of every source of DrFailedElementSources whose result
// case lies in an outside results file, united. 0, or the status of the
// sources after their message.
int DrCollectFailedElements(const DrDataDescriptor& descriptor);

// Clear the failed elements from the list, or the nodes that only failed
// elements use (those node ids are kept); the active flag follows whether
// the filter applies.
void DrRemoveFailedElements(FEMEntityList* elements, const DrDataDescriptor& descriptor);
void DrRemoveFailedElementNodes(FEMEntityList* nodes, const DrDataDescriptor& descriptor);
// Set them again when the filter is active and not suppressed.
void DrRestoreFailedElements(FEMEntityList* elements);
void DrRestoreFailedElementNodes(FEMEntityList* nodes);
