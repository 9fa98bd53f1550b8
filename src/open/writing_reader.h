#pragma once

#include <memory>
#include <optional>

#include "io/reader.h"
#include "las/las_writer.h"

namespace quorvel {

// Passes the points of another reader on unchanged and writes each of them out as LAS too. The
// header is the other reader's; its filter, transform, area and point source stamp stay with it.
// Where the output can seek, its header is corrected at the end, as that of any file. A write that
// fails ends the points, and the output is given up without a word on its counts.
class WritingReader : public LASreader {
 public:
  // Derived classes finish writing in their own destructor, while the output still exists.
  ~WritingReader() override = default;

  // Takes the reader over and opens the writer. False after an error message.
  bool open(std::unique_ptr<LASreader> inner);

  bool failed() const override;
  bool passing_on_failed() const override { return writer_failed_; }
  void set_filter(LASpointFilter* filter) override;
  void set_transform(LASpointTransform* transform) override;
  void set_area(const Area& area) override;
  bool bounding_box_is_complete() const override;
  bool delivers_every_point() const override;
  FormatCode format_code() const override;
  void close() override;

 protected:
  // The writer to open on `header`, or null after an error message. With `count_is_final` the
  // header counts the points that will be written.
  virtual std::unique_ptr<LASwriterLAS> open_writer(bool count_is_final) = 0;
  bool read_next_point() override;
  // Closes the writer with the header's counts corrected; false when it failed.
  bool finish_writing();
  // Closes the writer of an output that failed.
  void give_up_writing();

  std::unique_ptr<LASreader> inner_;

 private:
  std::unique_ptr<LASwriterLAS> writer_;
  bool writer_failed_ = false;
};

// Writes the points, uncompressed, as a LAS stream to the standard output, so that another program
// can read them from a pipe. The output ends when the points do, or when the reader is destroyed.
class LASreaderPipeOn final : public WritingReader {
 public:
  ~LASreaderPipeOn() override { finish_writing(); }

 protected:
  std::unique_ptr<LASwriterLAS> open_writer(bool count_is_final) override;
};

// Keeps the points, compressed, in memory for as long as it lives.
class LASreaderStored final : public WritingReader {
 public:
  ~LASreaderStored() override { finish_writing(); }

  // The compressed points written so far: a LAZ file once the points have ended.
  std::span<const uint8_t> stored() const {
    return stored_ ? stored_->data() : std::span<const uint8_t>{};
  }

 protected:
  std::unique_ptr<LASwriterLAS> open_writer(bool count_is_final) override;

 private:
  std::unique_ptr<MemoryByteStreamOut> stored_;
};

}  // namespace quorvel
