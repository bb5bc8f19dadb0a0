// Beam section relation (relation 36): variable-length records keyed by
// section id through the "id" index. The beam section library fills the
// records; this layer creates and removes them.
#pragma once

#include <cstdint>

// Fixed part of a record; the values follow it.
struct DbBeamSectionRecord {
  int32_t id;
  char typeName[33];
  char name[33];
  char reserved[2];
  int32_t valueCount;
  int32_t valueSize;
};
static_assert(sizeof(DbBeamSectionRecord) == 80, "beam section record header is 80 bytes");

constexpr int DB_BEAM_SECTION_FIXED_BYTES = 80;

struct RecordKey;
// The address of the record at `rk` whose fixed part and values lie inside its page (dbAddressSpan:
// a record that runs past the end of its page ends the run as a damaged page).
int DbBeamSectionAddress(const RecordKey& rk, int forWrite, void** address);

// Largest section id handed out by the beam section library; -1 when it must
// be read from the relation again. Process state, not stored.
extern int BLSectionIdCounter;

// Creates a zeroed record of `bytes` (at least the fixed part) under `id`,
// runs the relation's insert triggers, enters the id into the index and
// counts the record. The record's address for writing goes to `address`.
// An id already present gives 13000004 and leaves the relation unchanged.
int DbMemInsertBeamSection(int id, int bytes, void** address);
inline int DbBeamSectionInsert(int id, int bytes, void** address) { return DbMemInsertBeamSection(id, bytes, address); }
// Deletes the record of `id` (13000213 when absent). The relation's cached
// largest id and BLSectionIdCounter become -1 when they equal the id.
int DbMemDeleteBeamSection(int id);
inline int DbBeamSectionDelete(int id) { return DbMemDeleteBeamSection(id); }

// Deletes the section unless a property region holds it in property 39 (data
// type 11 or 12, integer +-id): 29003007 then. A missing section gives 0.
int DbDeleteBeamSection(int sectionId);
// 1 when a section holds a (kind 7, fieldId) value pair, else 0. Sections
// whose type name begins with "ARBITRARY" (outline data, not pairs) and
// records whose values are not 8-byte pairs are passed over.
int DbBeamSectionsUseField(int fieldId);
// Prints the relation to standard output in ascending id order; 0.
int DbDumpBeamSections();
