/*
 * Runs a program through fork and execve and collects its stdout and stderr over two pipes, with a
 * reader thread for each. The constructor prepares arguments and environment, applies the limits
 * in the forked child and starts the readers; Finish reaps the child, joins them and hands out the
 * texts. Out, Err and ErrClosed are shared with the readers under Lock, which leave Ended and
 * Status alone.
 */
#include "ChildPosix.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace vostrel::test {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
// The child's status when it could not become what was asked before exec.
constexpr int kNotStarted = 125;

}  // namespace

struct Child::Process {
  pid_t Pid = -1;
  int Status = 0;
  bool Ended = false;
  std::mutex Lock;
  std::condition_variable Changed;
  std::string Out, Err;
  bool ErrClosed = false;
  std::thread OutReader, ErrReader;

  void Read(int fd, std::string& into, bool* closed) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // Taken only after read returns, so a silent child does not keep AwaitErr from the lock.
      std::lock_guard<std::mutex> guard(Lock);
      if (n <= 0) {
        if (closed != nullptr) *closed = true;
        Changed.notify_all();
        break;
      }
      into.append(buffer, static_cast<std::size_t>(n));
      Changed.notify_all();
    }
    close(fd);
  }

  void Wait(int options) {
    // A reaped pid is no longer ours and must not be waited for again. With WNOHANG a running
    // child gives 0, and Ended stays false.
    if (Ended) return;
    int status = 0;
    if (waitpid(Pid, &status, options) == Pid) {
      Ended = true;
      Status = status;
    }
  }
};

How WithLimits(const PosixLimits& limits) {
  How how;
  how.Limits = std::make_shared<PosixLimits>(limits);
  return how;
}

pid_t PidOf(Child& child) { return child.Native().Pid; }

Child::Child(const fs::path& program, const std::vector<std::string>& args, const How& how)
    : process_(std::make_unique<Process>()) {
  std::vector<std::string> argText{how.Argv0.empty() ? program.string() : how.Argv0};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into argText, which must not change from here on.
  for (std::string& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e)
    if (how.SearchPath.empty() || std::strncmp(*e, "PATH=", 5) != 0) envText.push_back(*e);
  if (!how.SearchPath.empty()) envText.push_back("PATH=" + how.SearchPath);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  const PosixLimits limits = how.Limits ? *how.Limits : PosixLimits{};
  const bool dropRoot = limits.Unprivileged && geteuid() == 0;

  int out[2], err[2];
  // Close-on-exec drops these descriptors at execve; the dup2 copies do not carry the flag and
  // stay open.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    // stderr is the pipe by now, so the reason ends up in Err. _exit skips the exit handlers and
    // stdio buffers copied from the parent.
    auto fail = [](const char* what) {
      std::perror(what);
      _exit(kNotStarted);
    };
    if (!how.WorkingFolder.empty() && chdir(how.WorkingFolder.c_str()) != 0) fail("chdir");
    // Groups first, user last: after setuid the right to change groups is gone.
    if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      fail("setuid nobody");
    for (int signal : limits.IgnoredSignals) ::signal(signal, SIG_IGN);
    if (limits.FileSizeLimit != 0) {
      // A write past the limit then fails with EFBIG, as one past the end
      // of a full disk fails with ENOSPC (support/FileSizeLimitPosix.h).
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(limits.FileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) fail("setrlimit");
    }
    execve(program.c_str(), argv.data(), envp.data());
    fail("execve");
  }
  // While the parent held a write end, the readers would never see the pipe close.
  close(out[1]);
  close(err[1]);
  process_->Pid = pid;
  Process& p = *process_;
  p.OutReader = std::thread([&p, fd = out[0]] { p.Read(fd, p.Out, nullptr); });
  p.ErrReader = std::thread([&p, fd = err[0]] { p.Read(fd, p.Err, &p.ErrClosed); });
}

Child::~Child() {
  if (Running()) Kill();
  Finish();
}

bool Child::Running() {
  process_->Wait(WNOHANG);
  return !process_->Ended;
}

void Child::AwaitErr() {
  Process& p = *process_;
  std::unique_lock<std::mutex> guard(p.Lock);
  p.Changed.wait(guard, [&] { return !p.Err.empty() || p.ErrClosed; });
}

void Child::Kill() {
  // Running first, since a reaped child's number may already belong to another process.
  if (Running()) ::kill(process_->Pid, SIGKILL);
}

Result Child::Finish() {
  Process& p = *process_;
  // The readers drain the pipes meanwhile, so a child that writes much can still end. A second
  // call, as from the destructor, finds Ended set and nothing to join.
  p.Wait(0);
  if (p.OutReader.joinable()) p.OutReader.join();
  if (p.ErrReader.joinable()) p.ErrReader.join();
  Result r;
  // A child ended by a signal has no exit status and gives -1.
  r.Status = WIFEXITED(p.Status) ? WEXITSTATUS(p.Status) : -1;
  r.NotStarted = r.Status == kNotStarted;
  r.Out = p.Out;
  r.Err = p.Err;
  return r;
}

fs::path CliProgram() { return VOSTREL_CLI; }

}  // namespace vostrel::test
