/*
 * Turns raw sample coordinates into LAS points of format 0. A header is first derived from that of
 * a tile or strip; open() copies it, opens the writer on that copy and readies the one point that
 * write() refills for each sample. close() must come last, as it finalizes the header before it
 * closes the writer. A failed write stays noted in failed_, so close() reports it even if a caller
 * ignored the result of write().
 */
#include "measure/sample_writer.h"

#include "open/output_opener.h"
#include "platform/text.h"

namespace quorvel {
namespace {

constexpr uint8_t kSampleFormat = 0;
constexpr uint16_t kSampleRecordLength = 20;

void describe_samples(LASheader& header, const char* system_identifier) {
  header.system_identifier = FixedText<32>(system_identifier);
  header.generating_software = FixedText<32>("Quorvel.exe");
  header.point_data_format = kSampleFormat;
  header.point_data_record_length = kSampleRecordLength;
  header.quenza_setup.reset();
}

}  // namespace

LASheader tile_sample_header(const LASheader& tile) {
  LASheader header;
  // The samples are written as raw integers, which mean the right places only under the scaling
  // they were read with.
  header.scale_offset() = tile.scale_offset();
  describe_samples(header, "sample points in tile");
  return header;
}

LASheader swath_sample_header(const LASheader& strip) {
  LASheader header = strip;
  describe_samples(header, "sample points from strip 1");
  // The samples carry none of the strip's extra bytes.
  header.attribute_set = {};
  // Goes on until nothing is left to delete, since a header may hold more than one such record.
  while (header.delete_vlr(kExtraBytes)) {
  }
  std::erase_if(header.evlrs, [](const LASevlrRecord& evlr) { return evlr.is(kExtraBytes); });
  return header;
}

std::unique_ptr<SampleWriter> SampleWriter::open(const std::string& name, const LASheader& header) {
  std::unique_ptr<SampleWriter> samples(new SampleWriter());
  samples->name_ = name;
  samples->header_ = std::make_unique<LASheader>(header);
  LASoutputOpener opener;
  opener.set_file_name(name);
  samples->writer_ = opener.open(*samples->header_);
  if (!samples->writer_) {
    report("WARNING: cannot open laswriter for '%s'.\n", name.c_str());
    return nullptr;
  }
  if (!samples->header_->init_point(samples->point_)) return nullptr;
  return samples;
}

bool SampleWriter::write(const RawPoint& raw, uint16_t point_source_ID) {
  point_.X = raw[0];
  point_.Y = raw[1];
  point_.Z = raw[2];
  point_.point_source_ID = point_source_ID;
  if (!writer_->write_point(point_)) failed_ = true;
  writer_->count_written_point(point_);
  ++written_;
  return !failed_;
}

bool SampleWriter::close() {
  // Both steps run whatever the first returns, so the file is closed even when its header could
  // not be finalized.
  const bool finalized = writer_->finalize_header(*header_, true, false);
  const bool closed = writer_->close(true).has_value();
  writer_.reset();
  if (!failed_ && finalized && closed) return true;
  report("ERROR: cannot write sample points to '%s'\n", name_.c_str());
  return false;
}

}  // namespace quorvel
