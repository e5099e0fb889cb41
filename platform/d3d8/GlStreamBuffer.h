#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace d3d8 {

// A GL buffer that draws stream their vertices or indices through. Each write goes after
// the one before; when the storage is full, writing moves on to the next of a few storages
// made once, in turn, and starts again at its beginning. A storage that is left is fenced;
// before it is written again its fence is waited for, so that no draw still reads what is
// overwritten (at the game's rates the fence is long signalled by then). The storages are
// not orphaned: a GL that hands out fresh storage for each orphan (Mesa's software
// rasteriser allocates it from the C heap) would make and free a block of the buffer's
// size every few frames, and the small blocks made in between would leave the heap
// fragmented and growing with every level played. Needs the GL context current, and the
// buffer bound to its target (which the constructor and each move do: nothing else binds
// these targets).
class GlStreamBuffer {
 public:
  // The storages a buffer writes through in turn.
  static constexpr size_t kStorages = 3;

  // target is GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER (the latter with the vertex array
  // that keeps it bound).
  GlStreamBuffer(uint32_t target, size_t capacity);
  ~GlStreamBuffer();
  GlStreamBuffer(const GlStreamBuffer&) = delete;
  GlStreamBuffer& operator=(const GlStreamBuffer&) = delete;

  // The storage written now: it changes when a write moves on to the next one.
  uint32_t Name() const { return storages_[current_].name; }
  size_t Capacity() const { return capacity_; }
  // Writes the bytes at the next offset that is a multiple of align and returns it. A
  // write larger than the storage grows every storage before it is next written.
  size_t Write(const void* data, size_t bytes, size_t align);
  // How often writing moved on to the next storage.
  uint64_t Moves() const { return moves_; }
  // Bytes of storage GL was asked to make, over the buffer's life: the storages' sizes,
  // and again for each storage that grew.
  uint64_t StorageBytesMade() const { return storageBytesMade_; }

 private:
  struct Storage {
    uint32_t name = 0;
    size_t size = 0;        // bytes GL holds for it; 0 before its first use
    void* fence = nullptr;  // GLsync of the draws that read it, set when it was left
  };

  // Fences the storage written now and makes the next one ready to write from its start.
  void MoveOn();
  // Gives the current storage the buffer's capacity.
  void Provide();

  uint32_t target_;
  size_t capacity_;
  std::array<Storage, kStorages> storages_{};
  size_t current_ = 0;
  size_t position_ = 0;
  uint64_t moves_ = 0;
  uint64_t storageBytesMade_ = 0;
};

}  // namespace d3d8
