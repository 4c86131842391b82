/*
 * Maps a regular file's bytes read-only and passes ownership of the mapping between MappedFile
 * objects. MapFileReadOnly fills an object, a move leaves its source empty, and reset, which the
 * destructor and move assignment also call, unmaps, so a mapping is released once. A span taken
 * from bytes() must not be used after that.
 */
#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace orvo::platform {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() { reset(); }

void MappedFile::reset() {
  if (data_) munmap(const_cast<uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

bool MapFileReadOnly(const std::filesystem::path& path, MappedFile* out) {
  out->reset();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  void* at = MAP_FAILED;
  // mmap refuses a length of zero, so an empty file leaves MAP_FAILED here and is reported as a
  // failure.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    at = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);  // the mapping stays valid without the descriptor
  if (at == MAP_FAILED) return false;
  out->data_ = static_cast<const uint8_t*>(at);
  out->size_ = static_cast<size_t>(st.st_size);
  return true;
}

}  // namespace orvo::platform
