// Times the viewer's page preview as an author works with it, on the
// 100-diagram book of bench/generate.py (100,000 drawing commands) at
// 1280 x 960, side by side with a baseline build in one run:
//   save to picture: a line added to diagram 1, 50 or 100 while the
//     preview shows that diagram's page, from the rename that saves the
//     file (as editors save) to the new picture handed to the window,
//     through the real loop, file watch, conversion and drawing;
//   page turn: from a key (Space, or Backspace back to a page seen before)
//     to its picture, the user reading each page for half a second;
//   zoom: from the key + to the first picture, and to the sharp one;
//   idle wake-ups a second: the voluntary context switches of a vekdraw
//     -preview in a window on a virtual X server (Xvfb) over three idle
//     seconds, every thread counted;
//   peak memory: the maximum resident set of a headless vekdraw -preview
//     turning through every page of the book.
// The baseline is this file built over the library of an older tree; it
// prints its own figures (--raw) for this run to print beside its own.
//
// Usage: preview_bench [runs] [--baseline=PATH]   (default 5 runs; medians)
//        preview_bench --raw [runs]               (figures as key value)
// Needs python3 and, for the wake-ups, Xvfb.
#include <cairo.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "export/rendered_document.h"
#include "screen/file_watch.h"
#include "screen/page_preview.h"
#include "screen/preview_session.h"
#include "screen/preview_window.h"
// The same bench is built over an older library too, whose preview polled
// its file watch every 20 ms and knew no wake sources.
#if __has_include("screen/wake_sources.h")
#include "screen/wake_sources.h"
#define VEK_BENCH_WAKE_SOURCES 1
#endif

// Older trees convert afresh at every save; this one keeps what it can.
#if __has_include("page/page_gathering.h")
#define VEK_BENCH_INCREMENTAL 1
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using vek::bench::Median;
using vek::bench::TimeProgram;

constexpr int kWidth = 1280;
constexpr int kHeight = 960;
/// How long the user looks at each picture before the next input.
constexpr auto kReading = std::chrono::milliseconds(500);

double Milliseconds(Clock::duration d) { return std::chrono::duration<double>(d).count() * 1000; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One thing the user does: a key, or a save of the description's `text`.
struct Step {
  int key = 0;
  std::string text;
  std::vector<double>* first = nullptr;  ///< the time to the next picture
  std::vector<double>* sharp = nullptr;  ///< the time to the one after it, if it comes at once
};

// A user at the window: reads each picture for kReading, then takes the
// next step; the time from each step to its picture is noted. Waits of no
// time (a loop with work of its own) return at once.
class UserWindow : public vek::PreviewWindow {
 public:
  UserWindow(std::string path, std::vector<Step> steps)
      : path_(std::move(path)), steps_(std::move(steps)) {}

  int PictureWidth() override { return kWidth; }
  int PictureHeight() override { return kHeight; }
  void ShowPicture(cairo_surface_t*, const std::string&) override {
    const Clock::time_point now = Clock::now();
    if (awaiting_ != nullptr) {
      if (awaiting_->first != nullptr) awaiting_->first->push_back(Milliseconds(now - since_));
      second_ = awaiting_->sharp;
      awaiting_ = nullptr;
    } else if (second_ != nullptr) {
      second_->push_back(Milliseconds(now - since_));
      second_ = nullptr;
    }
    nextAt_ = now + kReading;
  }
#ifdef VEK_BENCH_WAKE_SOURCES
  // As the window does: the loop's descriptors (the file watch) wake the
  // wait at once, as the user's next step does when its time comes.
  vek::PreviewInput WaitInputOrWake(int milliseconds, const vek::WakeSources& wake) override {
    constexpr int kLongestWait = 1000;
    int wait = milliseconds < 0 ? kLongestWait : milliseconds;
    if (awaiting_ == nullptr) {
      const auto untilStep =
          std::chrono::duration_cast<std::chrono::milliseconds>(nextAt_ - Clock::now()).count();
      wait = std::max(0, std::min<int>(wait, static_cast<int>(untilStep)));
      if (wait > 0 && wake.Wait(wait)) return {};
      return WaitInput(0);
    }
    wake.Wait(wait);
    return {};
  }
#endif
  vek::PreviewInput WaitInput(int milliseconds) override {
    if (awaiting_ != nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      return {};
    }
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::this_thread::sleep_until(std::min(until, nextAt_));
    if (Clock::now() < nextAt_) return {};
    second_ = nullptr;
    if (next_ == steps_.size()) return {vek::PreviewInput::Kind::kClosed};
    Step& step = steps_[next_++];
    awaiting_ = &step;
    if (step.key == 0) {
      const std::string temporary = path_ + ".new";
      std::ofstream(temporary) << step.text;
      std::filesystem::rename(temporary, path_);
      since_ = Clock::now();
      return {};
    }
    since_ = Clock::now();
    vek::PreviewInput input{vek::PreviewInput::Kind::kKey};
    input.key = step.key;
    return input;
  }

 private:
  std::string path_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  Step* awaiting_ = nullptr;
  std::vector<double>* second_ = nullptr;
  Clock::time_point since_;
  Clock::time_point nextAt_ = Clock::now() + kReading;
};

vek::DocumentSource SourceFor(const std::string& path) {
#ifdef VEK_BENCH_INCREMENTAL
  return vek::RendererSource{std::make_shared<vek::DocumentRenderer>(path, std::vector<std::string>{})};
#else
  return [path] { return vek::RenderDocument(path, {}); };
#endif
}

// The book with a line drawn into diagram `number`, in the middle of it.
std::string Edited(const std::string& text, int number) {
  const std::string start = "\nN " + std::to_string(number) + "\n";
  size_t at = text.find(start);
  if (at == std::string::npos) return text;
  at += start.size();
  for (int i = 0; i < 500; ++i) {
    const size_t next = text.find('\n', at);
    if (next == std::string::npos || text.compare(next + 1, 2, "N ") == 0) break;
    at = next + 1;
  }
  return text.substr(0, at) + "LV 0.5 0.5 9.5 9.5\n" + text.substr(at);
}

// The 0-based page of diagram `number` in the vektops document `ps`.
int PageOfDiagram(const std::string& ps, int number) {
  const size_t caption = ps.find("(Diagram " + std::to_string(number) + ":");
  int page = -1;
  for (size_t at = ps.find("%%Page: "); at < caption; at = ps.find("%%Page: ", at + 1)) ++page;
  return std::max(page, 0);
}

struct Figures {
  std::map<std::string, std::vector<double>> times;
  double wakeUps = -1;
  double peakMegabytes = -1;
};

// One session: the preview opened on the book, turned to the page of
// diagram `number`, the save, a zoom in and back out.
void Session(const std::string& path, const std::string& text, int number, int page,
             const std::string& where, Figures& figures) {
  std::ofstream(path) << text;
  vek::PagePreview preview(SourceFor(path));
  vek::FileWatch watch;
  preview.Reload();
  watch.Watch(preview.inputFiles());
  std::vector<Step> steps;
  for (int i = 0; i < page; ++i) steps.push_back({' ', "", &figures.times["turn"], nullptr});
  if (page > 0) {
    // Back to a page seen before (Page Up), and on again.
    steps.push_back({vek::preview_key::kPageUp, "", &figures.times["turn"], nullptr});
    steps.push_back({' ', "", &figures.times["turn"], nullptr});
  }
  steps.push_back({0, Edited(text, number), &figures.times["save " + where], nullptr});
  steps.push_back({'+', "", &figures.times["zoom"], &figures.times["zoom sharp"]});
  steps.push_back({'-', "", &figures.times["zoom"], &figures.times["zoom sharp"]});
  UserWindow window(path, std::move(steps));
  vek::RunPreview(window, preview, path, watch);
  std::ofstream(path) << text;
}

pid_t Spawn(const std::vector<std::string>& words, const std::vector<std::string>& extraEnv) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// Voluntary context switches of every thread of `pid`.
long ContextSwitches(pid_t pid) {
  long total = 0;
  std::error_code error;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::atol(line.c_str() + 24);
    }
  }
  return total;
}

// Wake-ups a second of the preview idle in a window of a virtual X server.
double IdleWakeUps(const std::string& book) {
  const int display = 90 + static_cast<int>(getpid() % 60);
  const std::string name = ":" + std::to_string(display);
  const pid_t server = Spawn({"Xvfb", name, "-screen", "0", "1366x768x24", "-nolisten", "tcp"}, {});
  if (server < 0) return -1;
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
  for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  double perSecond = -1;
  const pid_t viewer = Spawn({VEKDRAW_PATH, "-preview", book}, {"DISPLAY=" + name});
  if (viewer > 0) {
    std::this_thread::sleep_for(std::chrono::seconds(3));  // converted and shown
    const long before = ContextSwitches(viewer);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long after = ContextSwitches(viewer);
    perSecond = (after - before) / std::chrono::duration<double>(Clock::now() - start).count();
    kill(viewer, SIGTERM);
    waitpid(viewer, nullptr, 0);
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  return perSecond;
}

// Peak resident megabytes of a headless preview turning through `pages`.
double PeakMemory(const std::string& book, int pages) {
  std::string keys(static_cast<size_t>(pages), ' ');
  const pid_t viewer =
      Spawn({VEKDRAW_PATH, "-headless", "-preview", "-keys=" + keys + "q", book}, {});
  if (viewer < 0) return -1;
  int status = 0;
  struct rusage usage {};
  if (wait4(viewer, &status, 0, &usage) != viewer) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024;
}

Figures Measure(const std::string& dir, int runs) {
  const std::string book = dir + "/book.vek";
  const std::string text = ReadFile(book);
  const std::string ps = ReadFile(dir + "/book.ps");
  const int pages = PageOfDiagram(ps, 100) + 1;
  Figures figures;
  for (int i = 0; i < runs; ++i) {
    Session(book, text, 1, PageOfDiagram(ps, 1), "start", figures);
    Session(book, text, 50, PageOfDiagram(ps, 50), "middle", figures);
    Session(book, text, 100, PageOfDiagram(ps, 100), "end", figures);
  }
  figures.wakeUps = IdleWakeUps(book);
  figures.peakMegabytes = PeakMemory(book, pages);
  return figures;
}

const char* const kTimes[] = {"save start", "save middle", "save end", "turn", "zoom",
                              "zoom sharp"};

void PrintRaw(const Figures& f) {
  for (const char* key : kTimes) {
    const auto it = f.times.find(key);
    if (it == f.times.end() || it->second.empty()) continue;
    std::printf("%s %.2f %.2f %zu\n", key, Median(it->second),
                *std::max_element(it->second.begin(), it->second.end()), it->second.size());
  }
  std::printf("wakeups %.1f 0 1\npeak %.1f 0 1\n", f.wakeUps, f.peakMegabytes);
}

// key -> median, slowest, count, as PrintRaw wrote them.
std::map<std::string, std::vector<double>> ParseRaw(const std::string& text) {
  std::map<std::string, std::vector<double>> values;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t figures = line.find_first_of("-0123456789");
    if (figures == std::string::npos || figures == 0) continue;
    std::istringstream numbers(line.substr(figures));
    std::vector<double>& v = values[line.substr(0, figures - 1)];
    for (double x; numbers >> x;) v.push_back(x);
  }
  return values;
}

std::string RunBaseline(const std::string& program, int runs, const std::string& dir) {
  const std::string out = dir + "/baseline.txt";
  const std::string command = program;
  std::vector<std::string> words{program, "--raw", std::to_string(runs), "--book=" + dir};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = -1;
  int status = -1;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    waitpid(child, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
  return ReadFile(out);
}

void PrintLine(const char* what, const char* unit, const std::vector<double>& ours,
               const std::vector<double>* base) {
  if (ours.empty()) return;
  std::printf("%-28s %9.1f %s", what, ours[0], unit);
  if (ours.size() > 2 && ours[2] > 1) std::printf(" (slowest %.1f, %g)", ours[1], ours[2]);
  if (base != nullptr && !base->empty()) {
    std::printf("   baseline %9.1f %s", (*base)[0], unit);
    if (base->size() > 2 && (*base)[2] > 1) std::printf(" (slowest %.1f)", (*base)[1]);
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool raw = false;
  std::string baseline;
  std::string given;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--raw") {
      raw = true;
    } else if (a.rfind("--baseline=", 0) == 0) {
      baseline = a.substr(11);
    } else if (a.rfind("--book=", 0) == 0) {
      given = a.substr(7);
    } else {
      runs = std::max(1, std::atoi(a.c_str()));
    }
  }
  std::string dir = given;
  if (dir.empty()) {
    dir = (std::filesystem::temp_directory_path() / ("preview_bench_" + std::to_string(getpid())))
              .string();
    std::filesystem::create_directories(dir);
    const std::string generate = std::string(VEK_SOURCE_DIR) + "/bench/generate.py";
    if (TimeProgram({"python3", generate, "--out-dir", dir, "--diagrams", "100", "--commands",
                     "1000", "--name", "book", "--no-pic"},
                    dir) < 0 ||
        TimeProgram({VEKTOPS_PATH, "book"}, dir) < 0) {
      std::printf("bench/generate.py or vektops failed (is python3 installed?)\n");
      return 1;
    }
  }
  if (raw) {
    PrintRaw(Measure(dir, runs));
    return 0;
  }
  std::map<std::string, std::vector<double>> base;
  if (!baseline.empty()) base = ParseRaw(RunBaseline(baseline, runs, dir));
  char* text = nullptr;
  size_t size = 0;
  std::FILE* memory = open_memstream(&text, &size);
  std::FILE* out = stdout;
  stdout = memory;
  PrintRaw(Measure(dir, runs));
  std::fflush(memory);
  stdout = out;
  const auto ours = ParseRaw(std::string(text, size));
  std::fclose(memory);
  std::free(text);
  std::printf("preview_bench: the 100-diagram book at %dx%d, %d sessions a change, medians%s\n",
              kWidth, kHeight, runs, baseline.empty() ? "" : ", beside the baseline");
  auto line = [&](const char* what, const char* key, const char* unit) {
    const auto o = ours.find(key);
    if (o == ours.end()) return;
    const auto b = base.find(key);
    PrintLine(what, unit, o->second, b == base.end() ? nullptr : &b->second);
  };
  line("save to picture, at start", "save start", "ms");
  line("save to picture, in middle", "save middle", "ms");
  line("save to picture, at end", "save end", "ms");
  line("page turn", "turn", "ms");
  line("zoom, first picture", "zoom", "ms");
  line("zoom, sharp picture", "zoom sharp", "ms");
  line("idle wake-ups a second", "wakeups", "/s");
  line("peak memory", "peak", "MB");
  if (given.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  return 0;
}
