// vostrel-sample: writes folders of synthetic key files (made-up serials)
// for the demo and the benchmark.
//
//   vostrel-sample DIR              a small, varied key folder and DIR/black.lst
//   vostrel-sample --corpus N DIR   N files for timing (see Corpus.h): nested
//                                   folders, 1-6 KB, about 20 % exact duplicates,
//                                   a few per cent non-keys and unknown-format
//                                   keys, one file in 250 not named *.key
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Corpus.h"
#include "support/BlackListBuilder.h"
#include "support/KeyBuilder.h"

namespace fs = std::filesystem;
using namespace vostrel::test;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  WriteKeyBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Today in the sample is 2008-11-20: run the program with --today 2008-11-20.
int Sample(const fs::path& dir) {
  std::vector<std::int32_t> blocked;

  auto key = [](unsigned index) { return TypicalKey(index); };
  auto expiring = [](KeyFields k, int year, int month, int day) {
    k.ExpiresOn = KeyDate{year, month, day};
    return k;
  };

  // Working and elapsing keys of several products, some in nested folders.
  WriteKey(dir / "kis7-home.key", expiring(key(0), 2009, 10, 1));
  WriteKey(dir / "kav7.key", expiring(key(1), 2009, 12, 31));
  WriteKey(dir / "office" / "wks" / "kav6-wks.key", expiring(key(3), 2009, 6, 30));
  WriteKey(dir / "office" / "servers" / "fs.key", expiring(key(6), 2010, 1, 15));
  WriteKey(dir / "elapsing-kis2009.key", expiring(key(4), 2008, 12, 10));
  WriteKey(dir / "office" / "elapsing-kav2009.key", expiring(key(5), 2009, 1, 20));

  // Expired keys.
  WriteKey(dir / "old" / "kav6-2007.key", expiring(key(2), 2007, 5, 1));
  WriteKey(dir / "old" / "trial.key", expiring(key(13), 2008, 3, 3));

  // Blocked keys: their serials go into the sample black list.
  KeyFields stolen = expiring(key(8), 2009, 8, 8);
  WriteKey(dir / "downloads" / "stolen.key", stolen);
  blocked.push_back(SerialValue(stolen));
  KeyFields leaked = expiring(key(9), 2010, 2, 2);
  WriteKey(dir / "downloads" / "leaked.key", leaked);
  blocked.push_back(SerialValue(leaked));

  // Exact duplicates under other names and in other folders.
  WriteKey(dir / "backup" / "copy of kis7-home.key", expiring(key(0), 2009, 10, 1));
  WriteKey(dir / "backup" / "2008" / "kav7 (2).key", expiring(key(1), 2009, 12, 31));

  // Two different keys that end up with the same new name.
  KeyFields twinA = expiring(key(20), 2009, 7, 7);
  KeyFields twinB = twinA;
  twinB.SignatureSeed = 77;  // same data, other signature bytes: another file
  WriteKey(dir / "twins" / "a.key", twinA);
  WriteKey(dir / "twins" / "b.key", twinB);

  // The user's "Ignored" folder, with a copy of a key that also lies elsewhere.
  WriteKey(dir / "Ignored" / "not-this-one.key", expiring(key(11), 2009, 9, 9));
  WriteKey(dir / "more" / "not-this-one-again.key", expiring(key(11), 2009, 9, 9));

  // Unknown formats: another magic, and a key whose signature was zeroed.
  KeyFields klkf = key(30);
  klkf.Magic = "KLKF";
  WriteKey(dir / "strange" / "klkf.key", klkf);
  WriteKeyBytes(dir / "strange" / "unsigned.key", WithSignaturesZeroed(BuildKey(key(31))));

  // Files that are no keys.
  WriteText(dir / "readme-not-a-key.key", std::string(300, 'x'));
  WriteText(dir / "notes.txt", "Keys of the office.\r\n");
  WriteText(dir / "tiny.key", "KLsw");

  BlackListBuilder list;
  list.OnDate(vostrel::Date{std::chrono::year{2008}, std::chrono::month{11}, std::chrono::day{5}});
  std::vector<std::int32_t> serials = blocked;
  for (std::int32_t s = 0x10000; s < 0x10000 + 40; ++s) serials.push_back(s * 97);
  std::sort(serials.begin(), serials.end());
  list.Serials(serials).PadTo(1024);
  list.Write(dir / "black.lst");
  std::printf("Sample key folder: %s\n", dir.string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 2) return Sample(argv[1]);
    if (argc == 4 && std::string(argv[1]) == "--corpus") {
      CorpusCounts n = WriteCorpus(static_cast<unsigned>(std::stoul(argv[2])), argv[3]);
      std::printf("%u files in %s: %u named *.key, %u others\n", n.Files, argv[3], n.KeyNames, n.Others);
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vostrel-sample: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: vostrel-sample DIR | vostrel-sample --corpus N DIR\n");
  return 1;
}
