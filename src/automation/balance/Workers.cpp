/*
 * Runs commands as child processes from a single thread, multiplexing their output with poll.
 * RunWorkers fills free slots through Spawn, cuts what it reads into lines for onLine, and treats
 * the end of a child's output as its cue to reap it and call onExit. When a callback asks to stop,
 * or poll fails, the remaining children are terminated and reaped.
 */
#include "automation/balance/Workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

extern char** environ;

namespace vexa::balance {

namespace {

struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::string pending;  // a line read in part
};

// Starts argv with its standard output on a pipe; the child's end is closed here.
bool Spawn(const std::vector<std::string>& argv, Child& child) {
  int fds[2];
  // Close-on-exec keeps later children from inheriting these ends. A sibling holding a write end
  // would delay end-of-file on this pipe. The copy that adddup2 makes on standard output stays
  // open across exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    return false;
  }
  child.pid = pid;
  child.fd = fds[0];
  return true;
}

int Reap(pid_t pid) {
  int status = 0;
  // A signal can interrupt the wait, which is then repeated so that the child is still reaped.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool RunWorkers(const std::vector<std::vector<std::string>>& commands, int jobs, const WorkerEvents& events) {
  jobs = std::max(1, jobs);
  std::map<std::size_t, Child> running;
  std::size_t next = 0;
  bool stopped = false;
  auto finish = [&](std::size_t task, Child& c) {
    ::close(c.fd);
    const int code = Reap(c.pid);
    // Output that ends without a newline still counts as a last line, delivered before onExit.
    if (!c.pending.empty() && !stopped && events.onLine && !events.onLine(task, c.pending)) stopped = true;
    if (events.onExit) events.onExit(task, code);
  };
  while (!stopped && (next < commands.size() || !running.empty())) {
    while (!stopped && next < commands.size() && static_cast<int>(running.size()) < jobs) {
      Child c;
      if (!Spawn(commands[next], c)) {
        if (events.onExit) events.onExit(next, -1);
        ++next;
        continue;
      }
      running[next++] = c;
    }
    // If none of the remaining commands could start, poll would have nothing to watch and would
    // block forever.
    if (running.empty()) break;
    std::vector<pollfd> fds;
    std::vector<std::size_t> tasks;
    for (auto& [task, c] : running) {
      fds.push_back({c.fd, POLLIN, 0});
      tasks.push_back(task);
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      stopped = true;
      break;
    }
    for (std::size_t i = 0; i < fds.size() && !stopped; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Child& c = running[tasks[i]];
      char buf[65536];
      const ssize_t n = ::read(c.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      // Zero means every write end is closed; a read error ends the task the same way.
      if (n <= 0) {
        finish(tasks[i], c);
        running.erase(tasks[i]);
        continue;
      }
      c.pending.append(buf, static_cast<std::size_t>(n));
      std::size_t start = 0;
      for (std::size_t nl; (nl = c.pending.find('\n', start)) != std::string::npos; start = nl + 1)
        if (events.onLine && !events.onLine(tasks[i], c.pending.substr(start, nl - start))) {
          stopped = true;
          break;
        }
      // Drops the lines delivered and keeps the unfinished tail for the next read.
      c.pending.erase(0, start);
    }
  }
  // Stopped early: end the children we started, each by its own id.
  for (auto& [task, c] : running) {
    ::kill(c.pid, SIGTERM);
    ::close(c.fd);
    Reap(c.pid);
  }
  return !stopped;
}

std::filesystem::path SelfExecutable() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

int AvailableCores() {
  // The affinity mask can allow fewer cores than are online, so the online count is only the
  // fallback.
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace vexa::balance
