// The settings files of the data folder (ads.json, review.json, notifications.json) as anything
// may have left them: nothing crashes or overflows, what loads is within its ranges, and what the
// game writes back reads back the same.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/AdSettings.h"
#include "platform/services/Notifications.h"
#include "platform/services/ReviewService.h"

namespace {

// A data folder in memory: files by path, written through numbered handles.
class MemoryFolder final : public vx::PrefFileSystem {
 public:
  // Keyed by the whole path as text, so a file is found again only under the same spelling; the
  // checks below build theirs as kFolder / kFileName.
  std::map<std::string, std::string> files;

  std::error_code Read(const std::filesystem::path& f, std::string& out) override {
    const auto it = files.find(f.string());
    if (it == files.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    out = it->second;
    return {};
  }
  bool Exists(const std::filesystem::path& p) override { return files.count(p.string()) != 0; }
  std::error_code CreateFolders(const std::filesystem::path&) override { return {}; }
  std::error_code Create(const std::filesystem::path& f, Handle& out) override {
    // Creation is exclusive: a path already present is refused and its text left untouched.
    if (Exists(f)) return std::make_error_code(std::errc::file_exists);
    // The lookup alone inserts an empty entry, so the file exists before its first write.
    files[f.string()];
    // Counting up before use makes the first handle 1, and a closed handle's number is not given
    // out again.
    open_[++last_] = f.string();
    out = last_;
    return {};
  }
  std::error_code Write(Handle h, std::string_view data) override {
    // A handle that is closed or was never given out makes at() throw instead of writing to some
    // other file.
    files[open_.at(h)].append(data);
    return {};
  }
  std::error_code Sync(Handle) override { return {}; }
  std::error_code Close(Handle h) override {
    open_.erase(h);
    return {};
  }
  std::error_code Rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    const auto it = files.find(from.string());
    if (it == files.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    // The text is taken out before its entry is erased and stored afterwards, so an existing
    // target is replaced and a rename onto the same path keeps its text.
    std::string text = std::move(it->second);
    files.erase(it);
    files[to.string()] = std::move(text);
    return {};
  }
  std::error_code SyncFolder(const std::filesystem::path&) override { return {}; }
  std::error_code Remove(const std::filesystem::path& f) override {
    return files.erase(f.string()) ? std::error_code{} : std::make_error_code(std::errc::no_such_file_or_directory);
  }
  std::optional<std::filesystem::path> LinkTarget(const std::filesystem::path&) override { return std::nullopt; }

 private:
  std::map<Handle, std::string> open_;
  Handle last_ = 0;
};

const std::filesystem::path kFolder = "/data";

void Ads(const std::string& text) {
  // Refused text is a fine outcome; only settings that were accepted have to be in range.
  const auto s = vx::AdSettings::ParseJson(text, vx::AdSettings{}, nullptr);
  if (!s) return;
  // The range is tested in the negated form because NaN fails both comparisons and so aborts too;
  // share < 0 || share > 1 would let it through.
  for (double share : {s->fill, s->failLoad, s->failShow, s->withholdReward, s->loseClosed})
    if (!(share >= 0.0 && share <= 1.0)) std::abort();
  for (double secs : {s->loadSeconds, s->videoSeconds})
    if (!(secs >= 0.0 && secs <= 3600.0)) std::abort();
}

void Review(const std::string& text) {
  auto folder = std::make_shared<MemoryFolder>();
  folder->files[(kFolder / vx::ReviewService::kFileName).string()] = text;
  int requests = 0;
  {
    // This service is gone before the second one opens, so the count can reach it only through the
    // shared folder.
    vx::ReviewService review(std::nullopt, kFolder, folder);
    if (review.requests() < 0 || review.launches() < 0 || review.prompts() < 0) std::abort();
    review.RequestReviewFlow();
    review.LaunchReviewFlow({});
    requests = review.requests();
    // Whatever count was loaded, one more request must leave at least 1; a count that wrapped to a
    // negative aborts here.
    if (requests < 1) std::abort();
  }
  const vx::ReviewService back(std::nullopt, kFolder, folder);
  if (back.requests() != requests) std::abort();
}

void Reminders(const std::string& text) {
  auto folder = std::make_shared<MemoryFolder>();
  const std::string file = (kFolder / vx::Notifications::kFileName).string();
  folder->files[file] = text;
  vx::Notifications::Settings settings;
  settings.dataFolder = kFolder;
  settings.fileSystem = folder;
  vx::Notifications notes(settings);
  // A change, so that it writes; what it wrote reads back as what it holds.
  if (!notes.RegisterChannel({"fuzz", "Fuzz", 3, "a channel of its own"})) std::abort();
  std::string error;
  const auto back = vx::Notifications::ReadFile(file, &error, folder.get());
  if (!back || back->channels.size() != notes.channels().size() || back->pending.size() != notes.pending().size())
    std::abort();
  // The sizes are known to be equal by now, so the index fits both lists; comparing by position
  // means the order must survive as well.
  for (std::size_t i = 0; i < notes.pending().size(); ++i)
    if (back->pending[i].id != notes.pending()[i].id) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    vx::SetLogSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  // Without a first byte there is nothing to choose by, and size - 1 would wrap round to a huge
  // length.
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first byte picks the check and is not part of the text: 7 % 3 is 1, so it goes to Review.
  switch (data[0] % 3) {
    case 0: Ads(text); break;
    case 1: Review(text); break;
    default: Reminders(text); break;
  }
  return 0;
}
