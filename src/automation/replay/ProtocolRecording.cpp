/*
 * Holds one Recorder between two commands: Start makes it on a rebuilt level, and Stop finishes
 * it, then puts the replay's text in the reply or hands the replay to the writer.
 */
#include "automation/replay/ProtocolRecording.h"

#include <stdexcept>

#include "automation/replay/Attempt.h"
#include "game/GameManager.h"

namespace vexa::replay {

void ProtocolRecording::operator()(const std::string& name, const nlohmann::json& cmd, nlohmann::json& reply) {
  // Any name but record_start is taken as a stop, so the caller must route just the two commands
  // here.
  if (name == "record_start")
    Start(reply);
  else
    Stop(cmd, reply);
}

void ProtocolRecording::Start(nlohmann::json& r) {
  if (recorder_) throw std::runtime_error("already recording: record_stop first");
  if (s_.game().status != GameStatus::Waiting)
    throw std::runtime_error("record_start wants the home screen (a level not yet started)");
  // The attempt starts on the level rebuilt from what the header holds, as its check will.
  Header header = Capture(s_);
  s_.game().ResetScene();
  r["level"] = header.level;
  // Made after the rebuild, because its constructor takes the scene's current time as the
  // attempt's start.
  recorder_ = std::make_shared<Recorder>(s_, std::move(header));
}

void ProtocolRecording::Stop(const nlohmann::json& cmd, nlohmann::json& r) {
  if (!recorder_) throw std::runtime_error("not recording: record_start first");
  const nlohmann::json* file = cmd.contains("file") ? &cmd.at("file") : nullptr;
  // Both file checks come before Finish, so a refused command leaves the recording running and
  // record_stop can be sent again.
  if (file && !file->is_string()) throw std::runtime_error("\"file\" is a path");
  if (file && !writer_) throw std::runtime_error("this build cannot write replay files: leave out \"file\" for the lines");
  const Replay replay = recorder_->Finish();
  recorder_.reset();
  r["frames"] = replay.end.frame;
  r["status"] = replay.end.status;
  if (!file) {
    r["replay"] = ToText(replay);
  } else if (const std::string why = writer_(file->get<std::string>(), replay); !why.empty()) {
    throw std::runtime_error("cannot write " + file->get<std::string>() + ": " + why);
  }
}

}  // namespace vexa::replay
