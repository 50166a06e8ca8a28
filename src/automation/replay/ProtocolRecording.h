#pragma once
// record_start and record_stop of the automation protocol: one attempt recorded at a time, on
// the session the protocol drives. Handed to ScriptRunner::recording by the tools that record.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "automation/replay/Recorder.h"

namespace vexa::replay {

class ProtocolRecording {
 public:
  // Writes a replay where record_stop names a file: empty on success, else why. Null: record_stop
  // only hands the lines back.
  using Writer = std::function<std::string(const std::string& file, const Replay&)>;
  ProtocolRecording(bot::Session& session, Writer writer) : s_(session), writer_(std::move(writer)) {}

  // Fills the reply; throws std::runtime_error with what it refuses.
  void operator()(const std::string& name, const nlohmann::json& cmd, nlohmann::json& reply);

 private:
  void Start(nlohmann::json& reply);
  void Stop(const nlohmann::json& cmd, nlohmann::json& reply);

  bot::Session& s_;
  Writer writer_;
  // Shared: ScriptRunner keeps a copy of this object as its handler.
  std::shared_ptr<Recorder> recorder_;
};

}  // namespace vexa::replay
