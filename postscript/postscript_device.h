// The PostScript device of the converter: the page device drawing onto
// the document writer it owns.
#pragma once

#include "page/page_device.h"
#include "postscript/postscript_writer.h"

namespace vek {

class PostScriptDevice : public PageDevice {
 public:
  explicit PostScriptDevice(Context& c) : PageDevice(c), writer_(c) { SetCanvas(&writer_); }

  PostScriptWriter& writer() { return writer_; }
  const PostScriptWriter& writer() const { return writer_; }

 private:
  void InitializeCanvas() override { writer_.InitializeVekLPost(); }

  PostScriptWriter writer_;
};

}  // namespace vek
