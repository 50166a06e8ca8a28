// vexa-sim reminders and nettime as a user runs them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "automation/ToolRun.h"
#include "support/ScratchFolder.h"

namespace vexa::test {
namespace {

namespace fs = std::filesystem;

using vxtest::ScratchFolder;

// vexa-sim (built beside the tests) with the arguments; stderr joins stdout when asked.
Outcome Sim(const std::string& args, bool withErrors = false) {
  Outcome r = RunTool(BuiltTool("vexa-sim"), args);
  // Errors are appended after all of standard output, so a test can search the joined text for a
  // message but cannot tell which stream came first.
  if (withErrors) r.out += r.err;
  return r;
}

TEST(RemindersTool, ListsWhatAGameRunLeftInTheFolder) {
  ScratchFolder dir("vexa-reminders-tool");
  // RunTool hands the arguments to a shell, so the path is quoted to stay one word even if it
  // holds a space.
  const std::string d = "--data-dir '" + dir.path().string() + "'";
  // This is asked before any run in the folder, so the reminders listed further down must come
  // from the script run.
  EXPECT_NE(Sim("reminders " + d).out.find("no reminders pending"), std::string::npos);
  // No input is given, so RunTool feeds the script an empty file and it ends without a command.
  ASSERT_EQ(Sim("script " + d + " -").code, 0);  // a run that starts the game and stops
  const Outcome listed = Sim("reminders --json " + d);
  ASSERT_EQ(listed.code, 0);
  const auto doc = nlohmann::json::parse(listed.out);
  // The size must be settled before indexes 0 and 3 are read, because operator[] on a const
  // nlohmann array does not check its bounds.
  ASSERT_EQ(doc["pending"].size(), 4u);
  EXPECT_EQ(doc["pending"][0]["id"], 1);
  EXPECT_EQ(doc["pending"][3]["id"], 4);
  // The headless clock starts on 2026-01-01 (UTC, no offset).
  EXPECT_EQ(doc["pending"][0]["fireTimeUtc"], "2026-01-02 19:00:00");
  EXPECT_EQ(doc["pending"][0]["text"], "You can do better than Level 1. Come back for more!");
  EXPECT_EQ(doc["channels"][0]["id"], "Android_Notifications");
  const Outcome text = Sim("reminders " + d);
  EXPECT_NE(text.out.find("4\t"), std::string::npos) << text.out;
}

TEST(RemindersTool, ADamagedFileIsAnError) {
  ScratchFolder dir("vexa-reminders-tool");
  // The temporary stream is closed at the end of this statement, so the text, a JSON object
  // without its closing brace, is on disk before the tool starts.
  std::ofstream(dir.path() / "notifications.json") << "{\"format\": 1";
  const Outcome r = Sim("reminders --data-dir '" + dir.path().string() + "'", true);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("damaged"), std::string::npos) << r.out;
}

TEST(NettimeTool, SaysWhyItFailedAndExitsOne) {
  // The zeroed address asks for port 0, so bind takes a free port and getsockname reads back which
  // one. Once the socket is closed, a datagram sent to that loopback port is answered as
  // unreachable, which the system reports as a refused connection, so the test needs no outside
  // server.
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);  // nobody listens there now
  // sin_port is in network byte order and must be turned round before it is printed as a number.
  const Outcome r = Sim("nettime --server 127.0.0.1 --port " + std::to_string(ntohs(a.sin_port)), true);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("refused"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vexa::test
