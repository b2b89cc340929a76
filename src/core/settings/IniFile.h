#pragma once
// Reader of the Windows private-profile (INI) format: section and key names
// compared without regard to letter case, values trimmed.
#include <cstdint>
#include <filesystem>
#include <string>

namespace vostrel {

// Where a settings file lies. Only the program's folder has a meaning off
// Windows; the other kinds fall back to it.
enum class IniBaseFolder : int {
  UserAppData = 1,
  UserLocalAppData = 2,
  CommonAppData = 3,
  ProgramFolder = 4,
  Desktop = 5,
};

class IniFile {
 public:
  void SetINIFile(IniBaseFolder baseKind, const std::filesystem::path& programFolder,
                  const std::string& subFolder, const std::string& fileName, bool create,
                  const std::string& section);
  // Names the file directly (the command line's choice of settings file);
  // the section is kept when the given one is empty.
  void SetFilePath(const std::filesystem::path& file, const std::string& section);
  bool INIFileExists() const;
  // At most 2047 characters; the default when the file, the section or the
  // key is missing. Values lose surrounding blanks and one pair of matching
  // quotes; lines beginning with ";" are comments.
  std::string ReadINIString(const std::string& key, const std::string& defaultText) const;
  // A decimal number (sign, fraction and exponent allowed, rounded half to
  // even); not a number or too large for 32 bits gives the default, out of
  // range gives the nearer bound when clamp is set, else the default.
  std::int32_t ReadINILong(const std::string& key, std::int32_t defaultValue, std::int32_t minimum,
                           std::int32_t maximum, bool clamp) const;

  const std::filesystem::path& FilePath() const { return path_; }
  const std::string& Section() const { return section_; }

 private:
  std::filesystem::path path_;
  std::string section_;
};

}  // namespace vostrel
