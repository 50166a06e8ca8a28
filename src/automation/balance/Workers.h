#pragma once
// Runs commands as child processes, a few at once, reading what each writes line by line. The
// game keeps globals (the registry, the ad manager, the shared generator, the log sink), so
// parallel games are separate processes, never threads.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vexa::balance {

struct WorkerEvents {
  // A line (without its newline) that task `task` wrote to its standard output; false stops
  // every task still running.
  std::function<bool(std::size_t task, const std::string& line)> onLine;
  // Task `task` ended with this exit code (-1: killed by a signal or could not start).
  std::function<void(std::size_t task, int code)> onExit;
};

// Runs each command (argv[0] is a program path), at most `jobs` at once, in the order given.
// Standard error is shared with ours. Returns false when a callback stopped the run.
bool RunWorkers(const std::vector<std::vector<std::string>>& commands, int jobs, const WorkerEvents& events);

// This program's own executable, to start copies of it.
std::filesystem::path SelfExecutable();

// The number of cores this process may use.
int AvailableCores();

}  // namespace vexa::balance
