#include <fstream>
#include <string>

// Placeholder until the real generator lands: writes an empty output file.
int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--out") std::ofstream(argv[i + 1], std::ios::binary);
  return 0;
}
