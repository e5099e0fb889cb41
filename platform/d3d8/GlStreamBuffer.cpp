#include "platform/d3d8/GlStreamBuffer.h"

#include <cstring>

#include "platform/d3d8/GlHeaders.h"

namespace d3d8 {

namespace {

// A fence is waited for in steps of this many nanoseconds until GL says it is signalled
// or that waiting failed (a lost context: its draws are gone, and so the reason to wait).
constexpr GLuint64 kFenceStepNs = 100'000'000;

void WaitAndDelete(void*& fence) {
  if (!fence) return;
  const GLsync sync = static_cast<GLsync>(fence);
  GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
  for (;;) {
    const GLenum status = glClientWaitSync(sync, flags, kFenceStepNs);
    if (status != GL_TIMEOUT_EXPIRED) break;
    flags = 0;  // flushed once is enough
  }
  glDeleteSync(sync);
  fence = nullptr;
}

}  // namespace

GlStreamBuffer::GlStreamBuffer(uint32_t target, size_t capacity)
    : target_(target), capacity_(capacity) {
  for (Storage& storage : storages_) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    storage.name = name;
  }
  glBindBuffer(target_, Name());
  Provide();
}

GlStreamBuffer::~GlStreamBuffer() {
  for (Storage& storage : storages_) {
    if (storage.fence) glDeleteSync(static_cast<GLsync>(storage.fence));
    GLuint name = storage.name;
    glDeleteBuffers(1, &name);
  }
}

void GlStreamBuffer::Provide() {
  Storage& storage = storages_[current_];
  if (storage.size >= capacity_) return;
  glBufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  storage.size = capacity_;
  storageBytesMade_ += capacity_;
}

void GlStreamBuffer::MoveOn() {
  storages_[current_].fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  current_ = (current_ + 1) % kStorages;
  WaitAndDelete(storages_[current_].fence);
  glBindBuffer(target_, Name());
  Provide();
  position_ = 0;
  ++moves_;
}

size_t GlStreamBuffer::Write(const void* data, size_t bytes, size_t align) {
  size_t offset = (position_ + align - 1) / align * align;
  if (offset + bytes > capacity_) {
    while (bytes > capacity_) capacity_ *= 2;
    MoveOn();
    offset = 0;
  }
  // The range written is one no queued draw reads: GL need not wait for them.
  const GLbitfield access =
      GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
  void* target = glMapBufferRange(target_, static_cast<GLintptr>(offset),
                                  static_cast<GLsizeiptr>(bytes), access);
  if (target) {
    std::memcpy(target, data, bytes);
    glUnmapBuffer(target_);
  } else {
    glBufferSubData(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
  }
  position_ = offset + bytes;
  return offset;
}

}  // namespace d3d8
