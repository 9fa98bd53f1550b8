#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stream/byte_stream_out.h"

namespace quorvel {

// Writes the attribute table of a shapefile as a dBASE III table of fixed-width text fields. Add
// every field before the first record: that writes the header.
class DBFwriter {
 public:
  // Creates the table beside a shapefile, named as `shapefile_companion` says. The name must have
  // a '.' as its fourth character from the end.
  bool open(const std::string& shapefile_name);

  // Keeps the first 10 characters of the name. False once a record is written.
  bool add_field(const std::string& name, uint8_t length, char type);
  // A field of 20 characters for numbers; its index, or -1.
  int add_float_field(const std::string& name);
  // With 2 to 8 decimals, or 12 significant digits for any other number of decimals.
  bool set_float(int index, double value, int decimals);

  bool write_record();
  // Ends the table and patches its record count. False when none is open.
  bool close_file();
  // Closes the file when one is open and forgets the fields.
  bool close();

  static constexpr size_t kMaxNameLength = 10;

 private:
  struct Field {
    std::string name;
    uint8_t length;
    char type;
    std::string buffer;
  };
  bool write_header();

  std::unique_ptr<ByteStreamOut> output_;
  bool header_written_ = false;
  std::vector<Field> fields_;
  int record_length_ = 0;
  uint32_t record_count_ = 0;
};

// The 32 bytes that begin a table of this many records, fields and bytes per record (the leading
// blank of a record included).
void write_table_header(ByteStreamOut& output, uint32_t records, size_t fields,
                        uint16_t record_length);

}  // namespace quorvel
