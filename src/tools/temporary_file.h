// A file under a temporary name that is removed on every path unless it was handed on.
#pragma once

#include <string>
#include <utility>

#include "platform/files.h"

/// Owns the file at `path`: deletes it when it goes out of scope, unless Release() was called
/// (the file was renamed into place or taken over).
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) platform::DeleteFile(path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};
