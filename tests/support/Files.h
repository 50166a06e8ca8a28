#pragma once
// Reads and writes a whole file in one call, bytes as they are.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vxtest {

inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const std::filesystem::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << data;
}

}  // namespace vxtest
