/*
 * Sorts each record by its user and record ID and reports what looks wrong in it, without stopping
 * the reading. Both public overloads turn their record into the common `Record`, so that normal
 * and extended records go through the same checks, with `extended` marking the differences. The
 * IDs met so far are shared by both kinds, which is how a record repeated across the two lists is
 * noticed when one object sees both. Only an extra-bytes record changes the header.
 */
#include "las/standard_records.h"

#include "platform/text.h"
#include "stream/byte_order.h"

namespace quorvel {
namespace {

// Takes three 16-bit values off the front of the payload. A payload of just two bytes that hold 1
// passes the first check, fails the second because it reads as 0, and passes the third, where 0 is
// expected.
void check_geo_keys(std::span<const uint8_t> payload, const char* owner) {
  struct Version {
    const char* name;
    int expected;
  };
  for (const Version version : {Version{"key_directory_version", 1}, Version{"key_revision", 1},
                                Version{"minor_revision", 0}}) {
    // A payload that is too short reads as zeros, which draws the warning.
    const int found = payload.size() < 2 ? 0 : load<uint16_t>(payload.data());
    // The step is capped at what is left, since `subspan` beyond the end is undefined.
    payload = payload.subspan(std::min<size_t>(2, payload.size()));
    if (found != version.expected) {
      report("WARNING: wrong %s->%s: %d != %d\n", owner, version.name, found, version.expected);
    }
  }
}

// A wrong size alone does not end the checks; they need only the first 10 bytes, up to the end of
// the spacing. A payload of 12 bytes draws the size warning and is still examined, one of 9 draws
// the size warning alone.
void check_wave_packet_descriptor(std::span<const uint8_t> payload, int index) {
  constexpr size_t kSize = 26;
  constexpr size_t kSamplesAt = 2, kSpacingAt = 6;
  constexpr uint32_t kUsualMostSamples = 8096;
  if (payload.size() != kSize) {
    report(
        "WARNING: variable length record payload for wave packet descr %d is %zu instead of 26 "
        "bytes\n",
        index, payload.size());
  }
  if (payload.size() < kSpacingAt + sizeof(uint32_t)) return;
  if (const int bits = payload[0]; bits != 8 && bits != 16) {
    report("WARNING: bits per sample for wave packet descr %d is %d instead of 8 or 16\n", index,
           bits);
  }
  const auto samples = load<uint32_t>(&payload[kSamplesAt]);
  if (samples == 0) {
    report("WARNING: number of samples for wave packet descr %d is zero\n", index);
  } else if (samples > kUsualMostSamples) {
    report("WARNING: number of samples of %u for wave packet descr %d is with unusually large\n",
           samples, index);
  }
  if (load<uint32_t>(&payload[kSpacingAt]) == 0) {
    report("WARNING: temporal spacing for wave packet descr %d is zero\n", index);
  }
}

}  // namespace

// Empty records stop here: they are not interpreted and do not count towards repeats. Only those
// of the two standard users draw a warning.
void StandardRecords::interpret(const LASvlrRecord& record) {
  if (!record.data.empty()) {
    interpret(Record{{record.user_id.view(), record.record_id}, record.data, false});
  } else if (record.user_id == kProjectionUser) {
    report("WARNING: no payload for LASF_Projection VLR with record_id %d.\n", record.record_id);
  } else if (record.user_id == kStandardUser) {
    report("WARNING: no payload for LASF_Spec (not specification-conform).\n");
  }
}

void StandardRecords::interpret(const LASevlrRecord& record) {
  // Unlike a normal record, an empty extended one is passed over without a warning.
  if (record.data.empty()) return;
  interpret(Record{{record.user_id.view(), record.record_id}, record.data, true});
}

void StandardRecords::interpret(const Record& record) {
  if (record.kind.user_id == kProjectionUser) interpret_projection(record);
  if (record.kind.user_id != kStandardUser) return;

  // The difference is signed, so an ID below the base gives a negative index and fails the range
  // test below instead of wrapping round to a large one.
  const int descriptor_index = record.kind.record_id - wave_packet_descriptor(0).record_id;
  if (record.kind.record_id == kClassificationLookup.record_id) {
    warn_if_repeated(record, "ClassificationLookup");
  } else if (record.kind.record_id == kExtraBytes.record_id) {
    interpret_attributes(record);
  } else if (descriptor_index >= 1 && descriptor_index <= 255) {
    if (is_repeated(record)) {
      report("WARNING: %s defines wave packet descr %d more than once\n", record.list_name(),
             descriptor_index);
    }
    // Extended descriptors are checked for repeats only, not for their content.
    if (!record.extended) check_wave_packet_descriptor(record.payload, descriptor_index);
  }
}

void StandardRecords::interpret_projection(const Record& record) {
  switch (record.kind.record_id) {
    case kWktMathTransform.record_id: warn_if_repeated(record, "WKT OGC MATH TRANSFORM"); break;
    case kWktCoordinateSystem.record_id:
      warn_if_repeated(record, "WKT OGC COORDINATE SYSTEM");
      break;
    case kGeoKeys.record_id:
      warn_if_repeated(record, "GeoKeyDirectoryTag");
      check_geo_keys(record.payload, record.extended ? "evlr_geo_keys" : "vlr_geo_keys");
      break;
    case kGeoDoubleParams.record_id:
      warn_if_repeated(record, record.extended ? "GeoF64ParamsTag" : "GeoDoubleParamsTag");
      break;
    case kGeoAsciiParams.record_id: warn_if_repeated(record, "GeoAsciiParamsTag"); break;
    // An unknown ID is reported each time it occurs, as it never enters `seen_ids_`.
    default:
      report("WARNING: unknown LASF_Projection %s with record_id %d.\n",
             record.extended ? "EVLR" : "VLR", record.kind.record_id);
  }
}

// The attributes go to the header for both kinds of record, but the deprecated types are reported
// only for a normal one. The loop goes over the set in the header, so the payload must be assigned
// first.
void StandardRecords::interpret_attributes(const Record& record) {
  LASextraAttributeSet& set = header_.attribute_set;
  set.assign_attributes(record.payload);
  if (record.extended) return;
  for (size_t i = 0; i < set.attribute_count(); ++i) {
    const LASextraAttribute& attribute = set.attribute(i);
    if (attribute.data_type > LASextraAttribute::kValueClasses) {
      report("WARNING: data type %d of attribute %zu ('%s') is deprecated\n", attribute.data_type,
             i, attribute.name.str().c_str());
    }
  }
}

void StandardRecords::warn_if_repeated(const Record& record, const char* title) {
  if (is_repeated(record)) {
    report("WARNING: %s contain more than one %s\n", record.list_name(), title);
  }
}

// Asking also records the ID: `insert` yields false in `second` when the ID was there already. Ask
// only once for a record, or it will count as its own repeat.
bool StandardRecords::is_repeated(const Record& record) {
  return !seen_ids_.insert(record.kind.record_id).second;
}

}  // namespace quorvel
