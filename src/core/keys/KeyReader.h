#pragma once
// Reads one key file into the one current KeyRecord and derives its state,
// new file name, filter verdict and report.
#include <filesystem>

#include "keys/KeyRecord.h"

namespace vostrel {

struct Program;

class KeyReader {
 public:
  explicit KeyReader(Program& program) : program_(program) {}

  void InitKeyReader();
  void ReadKey(const std::filesystem::path& path);
  const KeyRecord& Record() const { return record_; }

 private:
  Program& program_;
  KeyRecord record_;
};

}  // namespace vostrel
