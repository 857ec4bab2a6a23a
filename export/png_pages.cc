#include "export/png_pages.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "export/cairo_painter.h"
#include "export/png_file.h"
#include "page/page_gathering.h"

namespace vek {

namespace {

constexpr double kPointsPerInch = 72;
/// Bytes of a copied drawing kept in memory before its spill takes the
/// rest: a diagram of a thousand lines stays in memory.
constexpr size_t kCopyCapacity = 128 * 1024;

/// A complete piece waiting for a worker. Its file is made when the piece
/// begins, by the converting thread, so that no file appears in the
/// pieces' folder while a signal's clean-up empties it.
struct PageJob {
  ~PageJob() {
    if (file != nullptr) std::fclose(file);
  }
  int number = 0;
  std::FILE* file = nullptr;
  PieceFrame frame;
  GatheredPage page;
};

/// Paints `job` with `painter` into a picture at `dpi` and writes it.
bool PaintJob(CairoPainter& painter, const DocumentInfo& info, double dpi, PageJob& job) {
  const double scale = dpi / kPointsPerInch;
  const int width = std::max(1, static_cast<int>(std::lround(job.frame.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(job.frame.height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    const bool outOfMemory = cairo_surface_status(surface) == CAIRO_STATUS_NO_MEMORY;
    cairo_surface_destroy(surface);
    if (job.file != nullptr) std::fclose(job.file);
    job.file = nullptr;
    if (outOfMemory) throw std::bad_alloc();
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -job.frame.x, -job.frame.y);
  painter.OpenDocument(info);
  painter.SetTarget(cr);
  bool ok = PaintGatheredPage(job.page, painter);
  painter.SetTarget(nullptr);
  const bool outOfMemory = cairo_status(cr) == CAIRO_STATUS_NO_MEMORY;
  ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS && painter.ok() && ok;
  cairo_destroy(cr);
  if (outOfMemory) {
    cairo_surface_destroy(surface);
    if (job.file != nullptr) std::fclose(job.file);
    job.file = nullptr;
    throw std::bad_alloc();
  }
  std::FILE* file = job.file;
  job.file = nullptr;
  try {
    ok = WritePagePng(surface, file) && ok;
  } catch (const std::bad_alloc&) {
    cairo_surface_destroy(surface);
    throw;
  }
  cairo_surface_destroy(surface);
  return ok;
}

class ParallelPngWriter : public PieceWriter {
 public:
  ParallelPngWriter(const ExportOptions& options, int workers, std::string spillFolder)
      : dpi_(options.dpi), workers_(workers), gatherer_(std::move(spillFolder), kCopyCapacity) {
    // The workers start with the signals of the clean-up blocked, so that
    // its handler runs on the converting thread, which makes the files.
    sigset_t cleanUp, previous;
    sigemptyset(&cleanUp);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&cleanUp, signal);
    pthread_sigmask(SIG_BLOCK, &cleanUp, &previous);
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  ~ParallelPngWriter() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  bool Begin(const std::string& path, const PieceFrame& frame) override {
    job_ = std::make_unique<PageJob>();
    job_->number = ++begun_;
    job_->file = std::fopen(path.c_str(), "wbe");
    if (job_->file == nullptr) {
      job_.reset();
      return false;
    }
    job_->frame = frame;
    gatherer_.SetPage(&job_->page);
    return true;
  }

  PlacedPainter& Painter() override { return gatherer_; }

  bool End() override {
    gatherer_.SetPage(nullptr);
    if (job_ == nullptr) return false;
    std::unique_lock<std::mutex> lock(mutex_);
    // No more pages wait than there are workers: the conversion waits.
    room_.wait(lock, [this] { return static_cast<int>(queue_.size()) < workers_; });
    queue_.push_back(std::move(job_));
    wake_.notify_one();
    return true;
  }

  int Finish() override {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
    // Memory that ran out on a worker ends the run, as it does anywhere.
    if (outOfMemory_) throw std::bad_alloc();
    return failed_;
  }

  bool open() const override { return job_ != nullptr; }

 private:
  void Work() {
    CairoPainter painter;
    for (;;) {
      std::unique_ptr<PageJob> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
        ++busy_;
      }
      room_.notify_all();
      bool ok = false;
      bool outOfMemory = false;
      try {
        ok = PaintJob(painter, gatherer_.info(), dpi_, *job);
      } catch (const std::bad_alloc&) {
        outOfMemory = true;
      }
      const int number = job->number;
      job.reset();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --busy_;
        outOfMemory_ = outOfMemory_ || outOfMemory;
        if (!ok && (failed_ == 0 || number < failed_)) failed_ = number;
      }
      room_.notify_all();
    }
  }

  double dpi_;
  int workers_;
  PageGatherer gatherer_;
  std::unique_ptr<PageJob> job_;
  int begun_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable room_;
  std::deque<std::unique_ptr<PageJob>> queue_;
  int busy_ = 0;
  int failed_ = 0;
  bool outOfMemory_ = false;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace

int PngWorkerCount(int asked) {
  if (asked > 0) return asked;
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::unique_ptr<PieceWriter> MakeParallelPngWriter(const ExportOptions& options, int workers) {
  // The copies spill where the conversion's own recording does.
  const char* folder = std::getenv("TMPDIR");
  return std::make_unique<ParallelPngWriter>(options, std::max(2, workers),
                                             folder != nullptr ? folder : "");
}

}  // namespace vek
