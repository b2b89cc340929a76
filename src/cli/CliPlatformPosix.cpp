#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "CliPlatform.h"

namespace vostrel::cli {

namespace fs = std::filesystem;

namespace {

// The signal that asked the tool to stop; 0 before any.
std::atomic<int> stopSignal{0};

void OnStopSignal(int signal) {
  int none = 0;
  stopSignal.compare_exchange_strong(none, signal);
  Interrupted.store(true);
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

fs::path OwnProgramPath(const std::string& argv0) { return ProgramPathFromArgv0(argv0, ':'); }

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

// Text goes out as the bytes it is: a terminal shows UTF-8.
struct ConsoleText::State {};
ConsoleText::ConsoleText() = default;
ConsoleText::~ConsoleText() = default;

void WatchForStopRequests() {
  // Besides Ctrl+C: the terminal that goes away (SIGHUP) and the polite
  // request to end (SIGTERM, from kill, a service manager or shutdown). A
  // run they ended outright would leave its sorted folder without telling.
  // A signal the tool was started with ignored stays ignored: nohup, or a
  // shell's background job, asked for that.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int StoppedStatus() {
  const int signal = stopSignal.load();
  return 128 + (signal == 0 ? SIGINT : signal);
}

}  // namespace vostrel::cli
