#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file.h"

namespace quorvel {

// The memory that the tiles of one or more rasters share: pages of whatever size each raster's
// tiles have, at most the budget in bytes together. Beyond it the least recently used page of any
// of them goes to a temporary file in the current directory, named "taemp<process>.<number>.tmp",
// where a name that another file holds is passed over for the next number, and its memory serves
// the page asked for; of the few oldest pages, one of the size asked for goes first. So rasters
// that are at work take the memory of those that rest, and adding rasters adds no memory. The files
// have no name while they are open, so none outlives the process. A page that was only read since
// it came back from its file is not written again.
//
// The page that `make` or `use` answered is held in memory, so that its raster can work on its
// buffer without asking here, until `let_go`. Pages held by other rasters are passed over: the
// budget is exceeded only by them, by at most a page for each raster. A failure of a temporary
// file is printed and makes every later `make` and `use` fail; `failed` tells. It must outlive
// the pages it hands out.
class LASrasterTileMemory {
 public:
  using Page = uint32_t;

  // A temporary file holds as many pages as fit into this many bytes; the next ones go to the
  // next file.
  static constexpr uint32_t kSwapFileBytes = 0x7FFFFFFF;

  explicit LASrasterTileMemory(uint32_t budget);
  LASrasterTileMemory(const LASrasterTileMemory&) = delete;
  LASrasterTileMemory& operator=(const LASrasterTileMemory&) = delete;
  ~LASrasterTileMemory();

  // A new page of that many zero bytes, held as the newest one in memory. Nothing when a temporary
  // file failed.
  std::optional<Page> make(uint32_t bytes);
  // The buffer of a page, held as the newest one in memory, read back from its file when it went
  // there. Null when a temporary file failed.
  uint8_t* use(Page page);
  // Ends the hold of `use` or `make`; `changed` tells whether the buffer was written meanwhile.
  void let_go(Page page, bool changed);
  // Gives the memory of a page back for good; the page may be handed out again.
  void drop(Page page);

  bool failed() const { return failed_; }

  // What the pages have cost so far, of every raster together.
  uint32_t budget() const { return budget_; }
  uint64_t bytes_in_memory() const { return bytes_in_memory_; }
  size_t pages_in_memory() const { return pages_in_memory_; }
  uint64_t swap_writes() const { return swap_writes_; }
  uint64_t swap_reads() const { return swap_reads_; }

 private:
  static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  // Of the oldest pages in memory, how many of other sizes a page of the size asked for may pass.
  static constexpr uint32_t kSameSizeWindow = 16;

  struct Record {
    std::unique_ptr<uint8_t[]> buffer;  // None while the page is in its temporary file.
    uint32_t bytes = 0;
    uint32_t file = kNone;  // Its place in the temporary files, once it has one.
    uint32_t offset = 0;
    bool clean = false;  // The temporary file holds what the buffer holds.
    bool held = false;
    uint32_t newer = kNone;  // Neighbours in the list of pages in memory, newest first.
    uint32_t older = kNone;
  };

  std::unique_ptr<uint8_t[]> room_for(uint32_t bytes);
  bool send_out(Page page);
  bool swap_out(Record& record);
  bool swap_in(Record& record);
  std::optional<File*> swap_file_at(const Record& record);
  void link_newest(Page page);
  void unlink(Page page);

  uint32_t budget_;
  uint64_t bytes_in_memory_ = 0;
  size_t pages_in_memory_ = 0;
  std::vector<Record> records_;
  std::vector<Page> dropped_;  // Pages to hand out again.
  Page newest_ = kNone, oldest_ = kNone;

  std::vector<File> swap_files_;
  uint32_t next_file_ = 0, next_offset_ = 0;  // The place of the next page to get one.
  uint32_t swap_names_tried_ = 0;             // The number in the name of the next temporary file.
  uint64_t swap_writes_ = 0, swap_reads_ = 0;
  int process_id_;
  bool failed_ = false;
};

}  // namespace quorvel
