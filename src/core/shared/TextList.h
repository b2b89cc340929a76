#pragma once
// A list of texts with a case-blind presence test and a sorted text form.
// The key reader keeps the product rows of the alternative naming mode in it.
//
// Each text is held once. The rows come from untrusted key files (a key may
// carry a product name of nearly 32 KB, so one row may take up to about
// 96 KB as UTF-8), so past MemoryBudget bytes the texts go to a scratch
// file (TextListSpill.h), removed when the list is cleared or destroyed (or
// the program ends); such a text adds to memory only its place in the file,
// its first bytes and its entry in the presence index, about a hundred
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vostrel {

// The name is the one the program's documents give this list (its first
// use held MD5 digests as text); it holds any text.
class clsTXTList_MD5 {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  // Empties the list and turns OriginalCase off; MemoryBudget stays.
  void Clear();
  void Add(const std::string& text);
  bool Exists(const std::string& text) const;
  // Sorts the stored texts (the stored order stays sorted) and joins them by CR LF.
  std::string ListToTXT();
  // Sorts the stored texts like ListToTXT and hands them to sink one by one
  // in that order, so that a long list can be written without being joined
  // in memory. False when a text held on disk could not be read back; sink
  // has then seen only the texts before it.
  bool ForEachSorted(const std::function<void(std::string_view)>& sink);

  bool OriginalCase = false;
  // Bytes of text held in memory before further texts go to the temporary
  // file. Far above what real collections of keys come to.
  std::size_t MemoryBudget = std::size_t{1} << 20;

 private:
  struct Item {
    // The whole text, or for a text on disk its first bytes (as many as fit
    // into the string object itself), which settle most comparisons.
    std::string Text;
    bool OnDisk = false;
    std::uint32_t Size = 0;    // of a text on disk
    std::uint64_t Offset = 0;  // of a text on disk, in the temporary file
    std::size_t Hash = 0;      // of the text lower-cased
  };
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  // The whole text of item into buffer (a view of Text when in memory);
  // false when it cannot be read back.
  bool Load(const Item& item, std::string& buffer, std::string_view& text) const;
  bool Less(const Item& a, const Item& b) const;
  bool ReadAt(std::uint64_t offset, char* out, std::size_t count) const;
  bool Spill(Item& item, const std::string& text);
  void IndexAll();

  std::vector<Item> items_;
  std::size_t memoryBytes_ = 0;  // of the texts held whole in memory
  std::unique_ptr<std::FILE, FileCloser> spill_;
  std::uint64_t spillSize_ = 0;
  mutable bool spillWriting_ = false;  // the stream's last use was a write
  // Hash of a text lower-cased to its index in items_; equal hashes are
  // told apart by the texts themselves, so Exists answers as a scan would.
  std::unordered_multimap<std::size_t, std::size_t> byHash_;
  // Set when a text on disk could not be read back while sorting.
  mutable bool readFailed_ = false;
  mutable std::string pieceA_, pieceB_;  // what a comparison reads from disk
};

}  // namespace vostrel
