#include "Json.h"

#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel::cli {

namespace {

using nlohmann::ordered_json;

void WriteString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char32_t c : FromGeneralizedUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF)) {
          out += {'\\', 'u', kHex[c >> 12], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
        } else {
          out += GeneralizedUtf8(std::u32string_view(&c, 1));
        }
    }
  }
  out += '"';
}

void Write(std::string& out, const ordered_json& value, std::size_t indent) {
  const std::string inner(indent + 2, ' ');
  if (value.is_object() && !value.empty()) {
    out += "{\n";
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      WriteString(out, it.key());
      out += ": ";
      Write(out, it.value(), indent + 2);
    }
    out += '\n' + std::string(indent, ' ') + '}';
  } else if (value.is_array() && !value.empty()) {
    out += "[\n";
    bool first = true;
    for (const ordered_json& item : value) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      Write(out, item, indent + 2);
    }
    out += '\n' + std::string(indent, ' ') + ']';
  } else if (value.is_string()) {
    WriteString(out, value.get_ref<const std::string&>());
  } else {
    // Numbers, true, false, null, and the empty "{}" and "[]".
    out += value.dump();
  }
}

}  // namespace

ordered_json JsonPath(const std::filesystem::path& path) { return PathLosslessText(path); }

std::string JsonText(const ordered_json& value) {
  std::string out;
  Write(out, value, 0);
  return out;
}

}  // namespace vostrel::cli
