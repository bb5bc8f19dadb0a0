// The structural solver's p-element results read from an attached results
// file: values on the visualisation grid of each element at the grid
// resolution of a p-element location, laid out with the p-element patterns,
// and the one-shot standard-deviation clamp of outlying value sets.
#pragma once

#include <cstdio>
#include <vector>

#include "results/DataRegister/drdirect.h"

constexpr int DR_STS_PELEM_LOCATION = 4700148;  // not the p-element location of the source
constexpr int DR_STS_NO_GRID_POINTS = 4600116;  // the requested elements have no grid points
constexpr int DR_MSG_STV_SERVER_DIED = 4012152;
constexpr int DR_MSG_STV_SERVER_ERROR = 4012153;
constexpr int DR_MSG_STV_SERVER_MEMORY = 4012154;
constexpr int DR_MSG_STV_SERVER_REFUSED = 4012156;

class DrDraStvPElemDataSource : public DrDRAStavrikDataSource {
 public:
  // As the structural-solver source; the data location is the current
  // p-element location (DrDataRegisterGetPElementLocation).
  DrDraStvPElemDataSource(const char* loadCase, const char* resultCase, const char* primary, const char* secondary,
                          const char* layer, const char* fileName, DataTransport* transport, int* status);

  // One element's grid values (the pattern's points, grid-number order)
  // into values; on a failing read the status and values untouched.
  int GetElementData(int position, const DrDataPattern* pattern, float* values) override;
  int GetElementConjData(int position, const DrDataPattern* pattern, float* values) override;
  void Dump(std::FILE* out) override;
  // The grid values of the source's own location.
  int BulkGetElemData(const FEMEntityList* request, DrSourceData* out) override;
  // The grid values of the wanted location: 4700148 when it is not the
  // source's; the resolution goes to the transport (request 10004), the
  // values of each element follow its grid count, and a pending clamp runs
  // over them. An empty request gives 0 and nothing.
  int BulkGetPElemData(const FEMEntityList* request, DrSourceData* out, int wantedLocation);

  // Trace of the reads, and of the clamp's statistics and scalings.
  static bool trace;
  static bool statsTrace;

 private:
  int pelemRead(int position, int typeId, const DrDataPattern* pattern, float* values);
  int layoutGrids(const FEMEntityList* request, int resolution, int wantedLocation, int idCount, const int* ids,
                  int sets, std::vector<float>& values, std::vector<float>* second, DrSourceData* out);
};

// Grid resolution of a location: the p-element index plus 1 (2 to 10) for
// the p-element locations, else 0.
int DrPElemLocationResolution(int location);

// The one-shot outlier clamp over valueCount values of a data type: per
// value set the measure of "ASIS", "MAG" or "OCT"; bound = k x SD + mean
// over the sets; sets above the bound are scaled down to it. Sets holding
// a missing value take no part. Nothing for k < 1e-6, fewer than two sets
// or a bound below 1e-6 (the second array is then not treated either).
void DrPElemStdDevClamp(float k, int dataType, int valueCount, float* values, float* second);

// Shows the message of a results-server status of a read (40003 to 40007)
// and forgets the server connection where the status asks for it.
void DrStvServerStatusReport(int status);
// The server memory quoted in message 4012154: VANTRA_STVR_MEM (at most 80
// characters) or "UNSPECIFIED"; text holds 81 bytes.
void DrStvServerMemoryText(char text[81]);

// The handle of the results-product server connection, and the record
// cleared without closing the connection.
int DraServerConnection();
void DraServerConnectionReset();
