// Conversions between the marker record forms.
#include "loadsbcs/graphics/LbcMarkerRecords.h"

#include <bit>
#include <cstring>

// The zero fill clears the reserved byte and the label's tail, so equal markers give equal bytes.
MarkerEntityRecord LbcMarkerEntityFromRecord(const MarkerRecord& record) {
  MarkerEntityRecord out;
  std::memset(&out, 0, sizeof out);
  out.lbcId = record.lbcId;
  out.entityType = record.entityType;
  out.entityId = record.entityId;
  out.entitySubId = record.entitySubId;
  for (int i = 0; i < 3; ++i) {
    out.location[i] = record.location[i];
    out.normal[i] = record.vector[i];
  }
  out.faType = record.faType;
  out.vectorType = record.vectorType;
  out.anchorStyle = record.anchorStyle;
  // At most 32 of the 33 label bytes are copied, so the zeroed last byte terminates even a full
  // label.
  std::memcpy(out.label, record.label, strnlen(record.label, 32));
  out.useLocationFlag = record.useLocationFlag;
  out.labelStyle = record.labelStyle;
  out.inhibitAltCidDisplay = record.inhibitAltCidDisplay;
  out.conflictResolutionFlag = record.conflictResolutionFlag;
  out.cFrame = record.cFrame;
  for (int i = 0; i < 5; ++i) out.conflictResolution[i] = record.conflictResolution[i];
  return out;
}

DbMarkerEntityRecord LbcMarkerEntityForDb(const MarkerEntityRecord& record) {
  // The bit cast compiles only while both types have the same size and are trivially copyable.
  return std::bit_cast<DbMarkerEntityRecord>(record);
}
