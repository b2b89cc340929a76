#include "shared/TextList.h"

#include <algorithm>
#include <cstdint>

#include "shared/Text.h"
#include "shared/TextListSpill.h"

namespace vostrel {

namespace {

std::size_t HashOf(std::string_view lowered) { return std::hash<std::string_view>{}(lowered); }

// How many bytes a string object holds without an allocation of its own.
const std::size_t kHeadSize = std::string().capacity();

// Comparing two texts on disk reads them piece by piece, the pieces growing,
// so that texts which differ early cost little to compare.
constexpr std::size_t kFirstPiece = 256;
constexpr std::size_t kLargestPiece = std::size_t{64} << 10;

}  // namespace

void clsTXTList_MD5::Clear() {
  std::vector<Item>().swap(items_);
  memoryBytes_ = 0;
  spill_.reset();
  spillSize_ = 0;
  spillWriting_ = false;
  byHash_.clear();
  readFailed_ = false;
  OriginalCase = false;
}

void clsTXTList_MD5::Add(const std::string& text) {
  std::string lowered = LowerCase(text);
  Item item;
  item.Hash = HashOf(lowered);
  std::string stored = OriginalCase ? text : std::move(lowered);
  const bool fits = memoryBytes_ <= MemoryBudget && stored.size() <= MemoryBudget - memoryBytes_;
  if (fits || !Spill(item, stored)) {
    memoryBytes_ += stored.size();
    item.Text = std::move(stored);
  }
  byHash_.emplace(item.Hash, items_.size());
  items_.push_back(std::move(item));
}

bool clsTXTList_MD5::Spill(Item& item, const std::string& text) {
  // Past what the file functions can seek to, the text stays in memory.
  if (text.size() > UINT32_MAX || spillSize_ + text.size() > static_cast<std::uint64_t>(INT64_MAX))
    return false;
  if (!spill_) {
    spill_.reset(OpenSpillFile());
    if (!spill_) return false;
    spillWriting_ = false;
  }
  // Reading and writing take turns on one stream only across a seek.
  if (!spillWriting_ && !SeekSpillFile(spill_.get(), spillSize_)) return false;
  spillWriting_ = true;
  if (std::fwrite(text.data(), 1, text.size(), spill_.get()) != text.size()) {
    // Whatever part was written is overwritten by the next text.
    spillWriting_ = false;
    return false;
  }
  item.OnDisk = true;
  item.Offset = spillSize_;
  item.Size = static_cast<std::uint32_t>(text.size());
  item.Text.assign(text, 0, std::min(text.size(), kHeadSize));
  spillSize_ += text.size();
  return true;
}

bool clsTXTList_MD5::ReadAt(std::uint64_t offset, char* out, std::size_t count) const {
  spillWriting_ = false;
  if (count == 0) return true;
  return SeekSpillFile(spill_.get(), offset) && std::fread(out, 1, count, spill_.get()) == count;
}

bool clsTXTList_MD5::Load(const Item& item, std::string& buffer, std::string_view& text) const {
  if (!item.OnDisk) {
    text = item.Text;
    return true;
  }
  buffer.resize(item.Size);
  if (!ReadAt(item.Offset, buffer.data(), item.Size)) return false;
  text = buffer;
  return true;
}

bool clsTXTList_MD5::Exists(const std::string& text) const {
  // A stored text lower-cased is the added text lower-cased whatever
  // OriginalCase said at the time, so the index gives the scan's answer.
  const std::string lowered = LowerCase(text);
  auto [match, end] = byHash_.equal_range(HashOf(lowered));
  std::string buffer;
  for (; match != end; ++match) {
    const Item& item = items_[match->second];
    std::string_view stored;
    // A text the disk lost is equal to nothing.
    if (!Load(item, buffer, stored)) continue;
    if (stored == lowered || LowerCase(stored) == lowered) return true;
  }
  return false;
}

bool clsTXTList_MD5::Less(const Item& a, const Item& b) const {
  // After a failed read every pair is equal: no sorting loop runs on
  // while the order is unknown, and the caller hears of the failure.
  if (readFailed_) return false;
  if (!a.OnDisk && !b.OnDisk) return a.Text < b.Text;
  const std::size_t sizeA = a.OnDisk ? a.Size : a.Text.size();
  const std::size_t sizeB = b.OnDisk ? b.Size : b.Text.size();
  // The heads first: they decide most pairs without a read.
  std::size_t at = std::min(a.Text.size(), b.Text.size());
  if (int c = std::string_view(a.Text).substr(0, at).compare(std::string_view(b.Text).substr(0, at)); c != 0)
    return c < 0;
  auto piece = [this](const Item& item, std::size_t from, std::size_t count, std::string& buffer,
                      std::string_view& out) {
    if (!item.OnDisk) {
      out = std::string_view(item.Text).substr(from, count);
      return true;
    }
    buffer.resize(count);
    out = buffer;
    return ReadAt(item.Offset + from, buffer.data(), count);
  };
  for (std::size_t size = kFirstPiece; at < sizeA && at < sizeB; size = std::min(size * 2, kLargestPiece)) {
    const std::size_t count = std::min({size, sizeA - at, sizeB - at});
    std::string_view pieceA, pieceB;
    if (!piece(a, at, count, pieceA_, pieceA) || !piece(b, at, count, pieceB_, pieceB)) {
      readFailed_ = true;
      return false;
    }
    if (int c = pieceA.compare(pieceB); c != 0) return c < 0;
    at += count;
  }
  return sizeA < sizeB;
}

void clsTXTList_MD5::IndexAll() {
  byHash_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) byHash_.emplace(items_[i].Hash, i);
}

bool clsTXTList_MD5::ForEachSorted(const std::function<void(std::string_view)>& sink) {
  readFailed_ = false;
  std::sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) { return Less(a, b); });
  IndexAll();
  std::string().swap(pieceA_);
  std::string().swap(pieceB_);
  if (readFailed_) return false;
  std::string buffer;
  for (const Item& item : items_) {
    std::string_view text;
    if (!Load(item, buffer, text)) return false;
    sink(text);
  }
  return true;
}

std::string clsTXTList_MD5::ListToTXT() {
  std::string joined;
  ForEachSorted([&joined, first = true](std::string_view text) mutable {
    if (!first) joined += CRLF;
    first = false;
    joined += text;
  });
  return joined;
}

}  // namespace vostrel
