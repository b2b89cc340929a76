#pragma once
// The vendor's black list of blocked serial numbers in use, and where it
// came from.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/Dates.h"

namespace vostrel {

struct Program;

enum class BlackListSource : std::int32_t {
  SourceNone = 0,
  SourceBuiltIn = 1,
  SourceAntivirus = 2,
  SourceProgramFolder = 3,
  SourceUserFile = 4,
};

class BlackList {
 public:
  explicit BlackList(Program& program) : program_(program) {}

  bool IsBlackListed(std::int32_t serial) const;
  Date BlackListDate() const;
  std::int32_t BlackListLength() const;

 private:
  Program& program_;
};

}  // namespace vostrel
