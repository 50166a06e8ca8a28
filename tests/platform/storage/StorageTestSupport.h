#pragma once
// Shared pieces of the preference store tests: a scratch folder, a log catcher and a file system
// that fails or stops the process at a chosen step of a save.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/PrefFileSystem.h"
#include "support/Files.h"
#include "support/LogCatcher.h"
#include "support/ScratchFolder.h"

namespace vxtest {

namespace fs = std::filesystem;


// Wraps the real file system. Once armed, every changing call is a numbered step; at `failAt` the
// call fails with `failure` without doing anything, at `stopAt` the process ends on the spot as if
// the power went (with `tornWrite`, a write puts half its bytes down first).
class FaultyFileSystem final : public vx::PrefFileSystem {
 public:
  explicit FaultyFileSystem(std::shared_ptr<vx::PrefFileSystem> real = vx::PrefFileSystem::Posix())
      : real_(std::move(real)) {}

  bool armed = false;
  int failAt = -1;
  bool keepFailing = false;  // every counted step from failAt on fails
  int stopAt = -1;
  bool tornWrite = false;
  // Only this kind of step counts for failAt/stopAt when set (e.g. "rename").
  std::string only;
  std::error_code failure = std::make_error_code(std::errc::no_space_on_device);
  std::vector<std::string> steps;  // names of the steps taken while armed

  std::error_code Read(const fs::path& f, std::string& out) override { return real_->Read(f, out); }
  bool Exists(const fs::path& p) override { return real_->Exists(p); }
  std::error_code CreateFolders(const fs::path& f) override { return real_->CreateFolders(f); }
  std::error_code Create(const fs::path& f, Handle& out) override {
    if (auto ec = Step("create")) return *ec;
    return real_->Create(f, out);
  }
  std::error_code Write(Handle h, std::string_view data) override {
    if (auto ec = Step("write", [&] { (void)real_->Write(h, data.substr(0, data.size() / 2)); })) return *ec;
    return real_->Write(h, data);
  }
  std::error_code Sync(Handle h) override {
    if (auto ec = Step("sync")) return *ec;
    return real_->Sync(h);
  }
  std::error_code Close(Handle h) override {
    if (auto ec = Step("close")) {
      (void)real_->Close(h);  // the descriptor is gone either way, as with close(2)
      return *ec;
    }
    return real_->Close(h);
  }
  std::error_code Rename(const fs::path& a, const fs::path& b) override {
    if (auto ec = Step("rename")) return *ec;
    return real_->Rename(a, b);
  }
  std::error_code SyncFolder(const fs::path& f) override {
    if (auto ec = Step("syncfolder")) return *ec;
    return real_->SyncFolder(f);
  }
  std::error_code Remove(const fs::path& f) override {
    if (auto ec = Step("remove")) return *ec;
    return real_->Remove(f);
  }

 private:
  template <class Torn = void (*)()>
  std::optional<std::error_code> Step(
      const char* name, Torn torn = [] {}) {
    if (!armed) return std::nullopt;
    if (!only.empty() && only != name) {
      steps.emplace_back(name);
      return std::nullopt;
    }
    const int index = counted_++;
    steps.emplace_back(name);
    if (index == stopAt) {
      if (tornWrite) torn();
      std::_Exit(0);
    }
    if (index == failAt || (keepFailing && failAt >= 0 && index >= failAt)) return failure;
    return std::nullopt;
  }

  std::shared_ptr<vx::PrefFileSystem> real_;
  int counted_ = 0;
};

}  // namespace vxtest
