#pragma once
// Runs a built tool as a user would, from a shell, and keeps its exit code and both outputs.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vexa::test {

// The tools are built next to the tests: <build>/apps/<name> beside <build>/tests/.
inline std::filesystem::path BuiltTool(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path().parent_path() / "apps" / name;
}

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

// `args` is shell text, so tests can pass quoted and empty arguments exactly.
inline Outcome RunTool(const std::filesystem::path& tool, const std::string& args, const std::string& input = "",
                       const std::string& env = "") {
  namespace fs = std::filesystem;
  static int serial = 0;
  const fs::path dir =
      fs::temp_directory_path() / ("vexa-tools-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  fs::create_directories(dir);
  std::ofstream(dir / "in.txt") << input;
  const std::string cmd = env + " '" + tool.string() + "' " + args + " < '" + (dir / "in.txt").string() +
                          "' 2> '" + (dir / "err.txt").string() + "'";
  Outcome r;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::ostringstream err;
  err << std::ifstream(dir / "err.txt").rdbuf();
  r.err = err.str();
  fs::remove_all(dir);
  return r;
}

}  // namespace vexa::test
