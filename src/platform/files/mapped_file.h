#pragma once
// Read-only file mappings: a file's bytes without copying them, paged in only
// where they are read. Writers replace such files through a rename (never in
// place), so a mapping keeps the bytes it was made from.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace orvo::platform {

// Move-only; unmaps on destruction.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const uint8_t> bytes() const { return {data_, size_}; }
  bool mapped() const { return data_ != nullptr; }
  void reset();

 private:
  friend bool MapFileReadOnly(const std::filesystem::path& path, MappedFile* out);
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Maps a whole regular file. False (and *out empty) when it cannot be opened
// or mapped, or is empty.
[[nodiscard]] bool MapFileReadOnly(const std::filesystem::path& path, MappedFile* out);

}  // namespace orvo::platform
