#include "geometry/raster/tile_memory.h"

#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "platform/process.h"
#include "platform/text.h"

namespace quorvel {

LASrasterTileMemory::LASrasterTileMemory(uint32_t budget)
    : budget_(budget), process_id_(current_process_id()) {}

LASrasterTileMemory::~LASrasterTileMemory() = default;

std::optional<LASrasterTileMemory::Page> LASrasterTileMemory::make(uint32_t bytes) {
  if (failed_) return std::nullopt;
  std::unique_ptr<uint8_t[]> buffer = room_for(bytes);
  if (failed_) return std::nullopt;
  if (buffer) {
    std::memset(buffer.get(), 0, bytes);
  } else {
    buffer = std::make_unique<uint8_t[]>(bytes);
  }
  Page page = 0;
  if (dropped_.empty()) {
    page = static_cast<Page>(records_.size());
    records_.emplace_back();
  } else {
    page = dropped_.back();
    dropped_.pop_back();
  }
  Record& record = records_[page];
  record.buffer = std::move(buffer);
  record.bytes = bytes;
  record.held = true;
  bytes_in_memory_ += bytes;
  ++pages_in_memory_;
  link_newest(page);
  return page;
}

uint8_t* LASrasterTileMemory::use(Page page) {
  if (failed_) return nullptr;
  Record& record = records_[page];
  record.held = true;
  if (record.buffer) {
    if (page != newest_) {
      unlink(page);
      link_newest(page);
    }
    return record.buffer.get();
  }
  std::unique_ptr<uint8_t[]> buffer = room_for(record.bytes);
  if (failed_) return nullptr;
  record.buffer =
      buffer ? std::move(buffer) : std::make_unique_for_overwrite<uint8_t[]>(record.bytes);
  bytes_in_memory_ += record.bytes;
  ++pages_in_memory_;
  link_newest(page);
  return swap_in(record) ? record.buffer.get() : nullptr;
}

void LASrasterTileMemory::let_go(Page page, bool changed) {
  Record& record = records_[page];
  record.held = false;
  if (changed) record.clean = false;
}

void LASrasterTileMemory::drop(Page page) {
  Record& record = records_[page];
  if (record.buffer) {
    unlink(page);
    bytes_in_memory_ -= record.bytes;
    --pages_in_memory_;
  }
  record = Record{};
  dropped_.push_back(page);
}

// Sends the least recently used pages that no raster holds to their files until a page of that
// many bytes fits into the budget, or none is left to send. Answers the buffer of one of them
// when it has the size asked for, sparing a new one.
//
// Among the few oldest pages, one of the size asked for goes first: its buffer serves as it is,
// where freeing buffers of one size for one of another would make the heap fault in new pages
// and leave holes in it, at every tile.
std::unique_ptr<uint8_t[]> LASrasterTileMemory::room_for(uint32_t bytes) {
  if (bytes_in_memory_ + bytes <= budget_) return nullptr;
  std::unique_ptr<uint8_t[]> reused;
  uint32_t looked = 0;
  for (Page page = oldest_; page != kNone && looked < kSameSizeWindow;
       page = records_[page].newer) {
    if (records_[page].held) continue;
    if (records_[page].bytes == bytes) {
      if (!send_out(page)) return nullptr;
      reused = std::move(records_[page].buffer);
      break;
    }
    ++looked;
  }
  for (Page page = oldest_; page != kNone && bytes_in_memory_ + bytes > budget_;) {
    const Page newer = records_[page].newer;
    if (!records_[page].held) {
      if (!send_out(page)) return nullptr;
      if (!reused && records_[page].bytes == bytes) {
        reused = std::move(records_[page].buffer);
      } else {
        records_[page].buffer.reset();
      }
    }
    page = newer;
  }
  return reused;
}

// Writes a page to its file unless it holds it already, and takes it out of memory but for its
// buffer, which the caller takes or frees.
bool LASrasterTileMemory::send_out(Page page) {
  Record& record = records_[page];
  if (!swap_out(record)) return false;
  unlink(page);
  bytes_in_memory_ -= record.bytes;
  --pages_in_memory_;
  return true;
}

std::optional<File*> LASrasterTileMemory::swap_file_at(const Record& record) {
  while (swap_files_.size() <= record.file) {
    // A name that a file of another process holds is passed over for the next.
    std::string name;
    std::optional<File> file;
    do {
      name = format_text("taemp%d.%u.tmp", process_id_, swap_names_tried_++);
      file = File::create_temporary(name);
    } while (!file && system_error_is_name_taken());
    if (!file) {
      report("ERROR: cannot create temporary file '%s': %s\n", name.c_str(),
             system_error_text().c_str());
      return std::nullopt;
    }
    swap_files_.push_back(std::move(*file));
  }
  File& file = swap_files_[record.file];
  if (!file.seek(int64_t{record.offset})) {
    report("ERROR: cannot seek in temporary file '%s': %s\n", file.name().c_str(),
           system_error_text().c_str());
    return std::nullopt;
  }
  return &file;
}

bool LASrasterTileMemory::swap_out(Record& record) {
  if (record.clean) return true;
  if (record.file == kNone) {
    if (next_offset_ > kSwapFileBytes - record.bytes) {
      ++next_file_;
      next_offset_ = 0;
    }
    record.file = next_file_;
    record.offset = next_offset_;
    next_offset_ += record.bytes;
  }
  const std::optional<File*> file = swap_file_at(record);
  if (file && (*file)->write(std::span<const uint8_t>(record.buffer.get(), record.bytes))) {
    ++swap_writes_;
    record.clean = true;
    return true;
  }
  if (file) {
    report("ERROR: cannot write tile to temporary file '%s': %s\n", (*file)->name().c_str(),
           system_error_text().c_str());
  }
  failed_ = true;
  return false;
}

bool LASrasterTileMemory::swap_in(Record& record) {
  const std::optional<File*> file = swap_file_at(record);
  if (!file) {
    failed_ = true;
    return false;
  }
  std::span<uint8_t> rest(record.buffer.get(), record.bytes);
  while (!rest.empty()) {
    const std::optional<size_t> count = (*file)->read(rest);
    if (!count || *count == 0) {
      report("ERROR: cannot read tile from temporary file '%s': %s\n", (*file)->name().c_str(),
             count ? "it ends early" : system_error_text().c_str());
      failed_ = true;
      return false;
    }
    rest = rest.subspan(*count);
  }
  ++swap_reads_;
  record.clean = true;
  return true;
}

void LASrasterTileMemory::link_newest(Page page) {
  records_[page].older = newest_;
  records_[page].newer = kNone;
  if (newest_ != kNone) records_[newest_].newer = page;
  newest_ = page;
  if (oldest_ == kNone) oldest_ = page;
}

void LASrasterTileMemory::unlink(Page page) {
  Record& record = records_[page];
  (record.newer == kNone ? newest_ : records_[record.newer].older) = record.older;
  (record.older == kNone ? oldest_ : records_[record.older].newer) = record.newer;
  record.newer = record.older = kNone;
}

}  // namespace quorvel
