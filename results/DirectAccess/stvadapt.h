// Adapted meshes of an adaptive explicit-dynamics run: one mesh per
// adaptivity step in the attached database (the step's own dictionary
// entries of GEOM1 grids and GEOM2 hexahedra, numbered by AUXMID, its time in
// the relation "TKREL700"), created in the model database as a group per
// step, and the group of a saved result's step shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int DRA_STV_MSG_DUPLICATE_NODE = 4012032;
constexpr int DRA_STV_MSG_DUPLICATE_ELEMENT = 4012033;
constexpr int DRA_STV_MSG_MORE_DUPLICATES = 4012036;
constexpr int DRA_STV_MSG_ELEMENTS_UNDONE = 4012037;
// Words of the module-wide read buffer.
constexpr int DRA_STV_ADAPT_BUFFER_WORDS = 10000;
// Longest group name that is posted.
constexpr int DRA_STV_ADAPT_GROUP_NAME_MAX = 32;

// The steps: numbers (AUXMID, ascending) and times (-1 when unread).
struct DraStvAdaptSteps {
  int count = 0;
  std::vector<int> numbers;
  std::vector<double> times;
};

struct DraStvGridMesh {
  int count = 0;
  std::vector<int> ids;
  std::vector<float> xyz;  // three per grid
};

struct DraStvHexaMesh {
  int count = 0;
  std::vector<int> ids;
  std::vector<int> nodes;  // 20 per element
};

// The dictionary answer of GEOM1 or GEOM2: a row per step.
struct DraStvAdaptDatablock {
  char name[12] = {};
  int queryResult = 0;
  int columns = 0;
  int rows = 0;
  int openEntry = 0;  // 0 none, -1 the open failed
  std::vector<int> steps;
  std::vector<int> entries;
  std::unique_ptr<DraStvGridMesh> grids;  // GEOM1: the step read last
  std::unique_ptr<DraStvHexaMesh> hexas;  // GEOM2: the step read last
};

struct DraStvAdaptContext {
  int databaseId = 0;
  char connection[128] = {};
  std::string stepColumn;
  std::unique_ptr<DraStvAdaptSteps> steps;
  DraStvAdaptDatablock geom1, geom2;
};

// Shows the mesh of a saved result: for an Eulerian material variable whose
// result-case label carries a step's time, that step's group becomes the
// current group and the only one posted; otherwise "default_group". 0, or
// the status of the posting.
int DraStvPutAdaptedMesh(const char* resultCaseLabel, const char* resultName);
// Creates every step whose time was read: grids, elements, grouping; 0.
int DraStvImportAdaptedMeshes(int databaseId);
// DraStvImportAdaptedMeshes for the current database.
int DraStvAdaptedMeshEntry();

// The three import steps of step index i (from 0).
int DraStvAdaptedGrids(int i);
int DraStvAdaptedElements(int i);
int DraStvAdaptedGroups(int i);

// Opens the step list: 0; 1 a dictionary query failed; 2 GEOM1 and GEOM2
// have different step counts; 3 their step numbers differ. *steps is the
// context's list (null without steps or on failure).
int DraStvAdaptOpen(int databaseId, const char* connection, int* stepCount, const DraStvAdaptSteps** steps);
// Forgets the step list, the dictionary answers and their meshes.
void DraStvAdaptClose();
// The open context, null when there is none.
const DraStvAdaptContext* DraStvAdaptCurrent();
// The time of a step number: 0, or -1 with time -1.0 (and a line on
// standard error).
int DraStvAdaptStepTime(int stepNumber, double* time);
// The grids or hexahedra of step index i into the answer's mesh: 0, or 1
// without a mesh.
int DraStvAdaptReadGrids(int i, const DraStvGridMesh** mesh);
int DraStvAdaptReadHexas(int i, const DraStvHexaMesh** mesh);

// 1 when the two labels carry the same time within a tenth of the mean
// step interval (no match without steps or with one step).
int DraStvMatchTimeLabel(const char* stepLabel, const char* resultCaseLabel, const double* times, int stepCount);
// 1 when the result name is one of the Eulerian material variables.
int DraStvIsEulerianVariable(const char* resultName);

// Names: the label of a step and the group of a step for a file number,
// without trailing blanks.
std::string DraStvAdaptStepLabel(int databaseId, double time);
std::string DraStvAdaptGroupName(int fileNumber, int stepIndex);

// Group posting: one group made current (-1 for a name longer than 32
// characters); groups shown in the current viewport; exactly the named
// groups posted in a viewport.
int DraStvPostMeshGroup(const char* name);
int DraStvShowGroups(int count, const char* const* names, int isCurrent);
int DraStvPostGroups(const char* viewport, int count, const char* const* names, int mode);
// Adds (type, id) entities to the group, found or created by name.
int DraStvAddToGroup(const char* groupName, int typeCode, int count, const int* ids);
// Removes trailing blanks in place.
void DraStvTrimBlanks(char* text);
