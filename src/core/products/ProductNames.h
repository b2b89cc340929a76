#pragma once
// The three product tables the program carries and the mapping of a key's
// product to its short name.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vostrel {

struct Program;

struct ProductIdentity {
  std::string ShortName;
  bool IsHomeProduct = false;
  bool IdentifiedByName = false;
};

class ProductNames {
 public:
  explicit ProductNames(Program& program) : program_(program) {}

  // Loads all three tables; on failure shows the three-line message and
  // answers false (the caller ends the program).
  bool LoadProductTables();

  ProductIdentity IdentifyProduct(std::int32_t major, std::int32_t minor, const std::string& productName);
  // FolderName of the OFTENNAMES row with that short name, or "".
  std::string FindOftenName(const std::string& shortName) const;

  const std::string& ShortNameById() const { return shortNameById_; }
  bool IdPrefersName() const { return idPrefersName_; }
  const std::string& ShortNameByName() const { return shortNameByName_; }

 private:
  Program& program_;
  std::string shortNameById_;
  bool idPrefersName_ = false;
  std::string shortNameByName_;
};

}  // namespace vostrel
