// Part data of CAD models: the table of parts whose transmit files the
// database commit and close write into their models' records, and the stored
// transmit data of a CAD model record (words 263-264: a size word, then the
// bytes of the transmit text).
#pragma once

#include <cstdint>

constexpr int SGM_STS_XMT_FILE = 8103002;   // file not opened or created, size not read
constexpr int SGM_STS_XMT_SHORT = 8103005;  // short read or write
// Bytes of the CAD model record used by the CAD link.
constexpr int32_t SGM_CAD_MODEL_VERSION = 1032;   // word 258
constexpr int32_t SGM_CAD_MODEL_EXTERNAL = 1036;  // word 259 (SGM_CAD_MODEL_REMOVE_ORPHAN_TAGS)
constexpr int32_t SGM_CAD_MODEL_XMT = 1052;       // words 263-264

// Registers the part for saving into the model: 0 (also when the part is
// registered already), 1000025 when the table cannot grow, or the status of
// the model-name lookup. The entry's path is the model's name up to its first
// blank + "_new__TKV_P_version_xmt__xmt" + the entry's index.
int EdsPsCreateTagForBlob(int32_t part, int32_t model);
// Number of registered entries, and the path of entry i ("" out of range).
int EdsPsBlobTransmitCount();
const char* EdsPsBlobTransmitPath(int i);
// Writes each registered part as a transmit file, stores the file in its
// model's record and deletes the files and the table. 0, the status of a
// failed transmit (the table stays), or the status of the last file load.
int EdsPsWriteBlobTransmitFiles();
// Deletes the registered files (a missing file is no error) and the table; 0.
int EdsPsDeleteBlobTransmitFiles();
// As the deletion, at the session's cache reset.
void EdsPsBlobTransmitReset();

// Stores the file in the model record: 0, 8103002 when the file cannot be
// opened or its size read, 8103005 on a short read; a lookup or heap status.
int SgmDbLoadXmtFile(int32_t model, const char* path);
// Writes the stored data to a new file (permission 0600): 0, 8103002 when it
// cannot be created, 8103005 on a short write; a lookup status.
int SgmDbSaveXmtFile(int32_t model, const char* path);
// Releases the stored data; 0 or a lookup or heap status.
int SgmDbFreeXmtData(int32_t model);
// The size of the stored data (0 when none); 0 or a lookup status.
int SgmDbXmtDataSize(int32_t model, int32_t* bytes);
