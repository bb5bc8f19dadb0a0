// Memory probes for the user, the allocate-or-free entry of the geometry
// code, and a pool that carves small pieces out of large blocks.
#pragma once

enum { MEM_PROBE_NO_MEMORY = 2001082 };

// Megabytes of memory available: the memory the system reports as available
// plus the probe's own 400000-byte table. 0, or 2001082 when the table cannot
// be allocated.
int MemAvailable_MB_Dbl(double* megabytes);
int MemAvailable_MB_Flt(float* megabytes);
int MemAvailable_MB_KVS(float* megabytes);
// 1 when one block of that many megabytes can be allocated, else 0.
int MemIsAvailable_MB_Dbl(const double* megabytes);
int MemIsAvailable_MB_Flt(const float* megabytes);
int MemIsAvailable_MB(float megabytes);
// Releases what an earlier call held, then holds the amount (0 holds
// nothing). 0, or -1 when it could not be held (nothing stays held).
int MemHold_MB_Dbl(const double* megabytes);
int MemHold_MB_Flt(const float* megabytes);
int MemHold_MB(float megabytes);
// Bytes held by MemHold_MB_Dbl.
double MemHeldBytes();

// mode 1: allocates size rounded up to 8 (at least 8) bytes into *block
// (application 15), 1 when that failed; mode 2: frees *block and nulls it;
// other modes: 2.
int MemGet(int mode, unsigned size, void** block);

// Pieces carved downward from the end of blocks of at least blockSize bytes,
// all released at once.
class TxMemBlk {
 public:
  TxMemBlk(int blockSize, int app) : blockSize_(blockSize), app_(app) {}
  ~TxMemBlk() { freeAll(); }
  TxMemBlk(const TxMemBlk&) = delete;
  TxMemBlk& operator=(const TxMemBlk&) = delete;

  // A piece of size rounded up to 8 bytes, or null.
  void* alloc(int size);
  void freeAll();
  int blockCount() const;

 private:
  char* first_ = nullptr;
  char* current_ = nullptr;
  char* freeEnd_ = nullptr;
  char* previousFreeEnd_ = nullptr;
  int blockSize_;
  int app_;
};
