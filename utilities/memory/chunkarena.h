// Memory for many small objects that are freed together: blocks handed out in order from large
// chunks, with no header per block and no hole left between blocks, and every chunk given back
// at once by release(). The arena runs no destructors: its user destroys what it placed.
//
// Chunks of kDefaultChunkBytes that an arena gives back are kept, up to kSpareChunkLimit of them,
// for the next arena that needs a chunk of that size: memory the process has written already is
// used again instead of being returned to the system and faulted in anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

class ChunkArena {
 public:
  static constexpr std::size_t kDefaultChunkBytes = 256 * 1024;
  // Spare chunks kept at most (4 MB of kDefaultChunkBytes).
  static constexpr std::size_t kSpareChunkLimit = 16;

  explicit ChunkArena(std::size_t chunkBytes = kDefaultChunkBytes) : chunkBytes_(chunkBytes) {}
  ChunkArena(const ChunkArena&) = delete;
  ChunkArena& operator=(const ChunkArena&) = delete;
  ~ChunkArena() { release(); }

  // Room for bytes (at least 1) aligned to align, a power of two no larger than that of
  // std::max_align_t. A request larger than a chunk gets a chunk of its own.
  void* allocate(std::size_t bytes, std::size_t align = alignof(std::max_align_t)) {
    if (bytes == 0) bytes = 1;
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (chunks_.empty() || at + bytes > room_) {
      newChunk(bytes);
      at = 0;
    }
    used_ = at + bytes;
    inUse_ += bytes;
    return static_cast<char*>(chunks_.back().base) + at;
  }

  // Gives back every chunk; blocks handed out before are invalid.
  void release() {
    for (std::size_t i = firstLive_; i < chunks_.size(); ++i) giveChunk(chunks_[i].base, chunks_[i].bytes);
    chunks_.clear();
    chunks_.shrink_to_fit();
    firstLive_ = 0;
    used_ = room_ = inUse_ = 0;
  }

  // Gives back the chunks handed out before the one holding p (a block of this arena): blocks
  // in them are invalid; p and the blocks after it stay. Linear in the chunks given back.
  void releaseBefore(const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    while (firstLive_ + 1 < chunks_.size()) {
      const Chunk& c = chunks_[firstLive_];
      const auto base = reinterpret_cast<std::uintptr_t>(c.base);
      if (at >= base && at < base + c.bytes) break;
      giveChunk(c.base, c.bytes);
      chunks_[firstLive_].base = nullptr;
      ++firstLive_;
    }
  }

  // Gives back the block p of bytes when it is the last one handed out, so that the next block
  // takes its place; any other block stays handed out.
  void giveBackLast(const void* p, std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (chunks_.empty() || used_ < bytes) return;
    if (static_cast<const char*>(chunks_.back().base) + (used_ - bytes) != p) return;
    used_ -= bytes;
    inUse_ -= bytes;
  }

  // Gives back the chunks before the one of index `index` (chunks counted in the order handed out
  // since the last release, those given back included): blocks in them are invalid.
  void releaseChunksBefore(std::size_t index) {
    if (index >= chunks_.size()) index = chunks_.size() == 0 ? 0 : chunks_.size() - 1;
    for (; firstLive_ < index; ++firstLive_) {
      giveChunk(chunks_[firstLive_].base, chunks_[firstLive_].bytes);
      chunks_[firstLive_].base = nullptr;
    }
  }

  // Start of the chunk of that index (counted as for releaseChunksBefore), null for a chunk given
  // back or not handed out. Blocks of one size b (a multiple of their alignment) lie side by side
  // from the start of each chunk, blocksPerChunk(b) to a chunk, the last chunk filled in part.
  void* chunkBase(std::size_t index) const { return index < chunks_.size() ? chunks_[index].base : nullptr; }
  std::size_t blocksPerChunk(std::size_t bytes) const {
    if (bytes == 0) bytes = 1;
    return bytes >= chunkBytes_ ? 1 : chunkBytes_ / bytes;
  }

  // Bytes handed out since the last release (those of chunks given back by releaseBefore among
  // them), and the chunks not given back.
  std::size_t bytesInUse() const { return inUse_; }
  std::size_t chunks() const { return chunks_.size() - firstLive_; }

  // Spare chunks kept for the next arena, and giving them all back to the system (when the
  // process turns to work that allocates elsewhere).
  static std::size_t spareChunks();
  static void dropSpareChunks();

 private:
  void newChunk(std::size_t bytes) {
    const std::size_t room = bytes > chunkBytes_ ? bytes : chunkBytes_;
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(Chunk{takeChunk(room), room});  // the room is reserved: no throw after the take
    room_ = room;
    used_ = 0;
  }

  // A chunk of room bytes: a spare one when room is kDefaultChunkBytes and one is kept.
  static void* takeChunk(std::size_t room);
  // Ends a chunk of takeChunk(bytes): kept as a spare or given back to the system.
  static void giveChunk(void* base, std::size_t bytes);

  struct Chunk {
    void* base;
    std::size_t bytes;
  };

  std::size_t chunkBytes_;
  std::vector<Chunk> chunks_;  // in the order handed out
  std::size_t firstLive_ = 0;  // chunks before it are given back
  std::size_t used_ = 0;       // bytes of the last chunk handed out or skipped
  std::size_t room_ = 0;       // size of the last chunk
  std::size_t inUse_ = 0;
};
