#include "printing/ipp_decoding.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "printing/split_value_set.h"

namespace {

// The tags that decide how the encoding is framed (RFC 8010).
constexpr unsigned char kEndOfAttributes = 0x03;
constexpr unsigned char kFirstValueTag = 0x10;  // the tags below it begin a group of attributes
constexpr unsigned char kBeginCollection = 0x34;
constexpr unsigned char kEndCollection = 0x37;
constexpr unsigned char kMemberName = 0x4a;
constexpr unsigned char kExtension = 0x7f;

ssize_t ReadFrom(void* context, ipp_uchar_t* bytes, std::size_t count) {
  auto& from = *static_cast<std::string_view*>(context);
  const std::size_t taken = std::min(count, from.size());
  std::memcpy(bytes, from.data(), taken);
  from.remove_prefix(taken);
  return static_cast<ssize_t>(taken);
}

}  // namespace

// Follows libcups's framing wherever libcups decodes the message, so that no collection can be
// hidden from the count; where the two could part, the message is refused. Plain indices, no
// calls per field: a printer's 20,000 papers are 600,000 attributes.
DecodedIpp::Outcome ScanIpp(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // The version, the operation or status, and the request's number come first.
  std::size_t at = 8;
  // Takes a name's or a value's length off the front; false when its two bytes are not there, or
  // it is longer than IPP allows or than what is left.
  const auto field = [&](std::size_t& length) {
    if (size - at < 2) return false;
    length = std::size_t{data[at]} << 8 | data[at + 1];
    at += 2;
    return length <= IPP_MAX_LENGTH && length <= size - at;
  };
  int depth = 0;
  while (at < size) {
    const unsigned char tag = data[at++];
    // libcups's versions frame an extension tag differently (four bytes of tag follow it, or
    // not), and no type is registered for one: no printer sends it.
    if (tag == kExtension) return DecodedIpp::kMalformed;
    // Inside a collection libcups would take the end as the collection's, and read on.
    if (tag == kEndOfAttributes) return depth == 0 ? DecodedIpp::kDecoded : DecodedIpp::kMalformed;
    if (tag < kFirstValueTag) continue;
    std::size_t name = 0;
    std::size_t value = 0;
    // libcups reads no name after these two, and would take a name given as the value's length.
    if (!field(name) || ((tag == kEndCollection || tag == kMemberName) && name != 0)) {
      return DecodedIpp::kMalformed;
    }
    at += name;
    if (!field(value)) return DecodedIpp::kMalformed;
    at += value;
    if (tag == kBeginCollection || tag == kEndCollection) {
      if (value != 0) return DecodedIpp::kMalformed;
      if (tag == kBeginCollection && ++depth > kDeepestCollection) return DecodedIpp::kTooDeep;
      if (tag == kEndCollection && --depth < 0) return DecodedIpp::kMalformed;
    }
  }
  return DecodedIpp::kMalformed;
}

DecodedIpp DecodeIpp(std::string_view bytes) {
  DecodedIpp decoded;
  decoded.outcome = ScanIpp(bytes);
  if (decoded.outcome != DecodedIpp::kDecoded) return decoded;
  Ipp ipp(Cups().ippNew());
  // libcups would copy a printer's long list of papers over and over while it grows it.
  const std::string split = SplitValueSet(bytes, "media-col-database");
  std::string_view from = split;
  if (ipp && Cups().ippReadIO(&from, &ReadFrom, 1, nullptr, ipp.get()) == IPP_STATE_DATA) {
    decoded.ipp = std::move(ipp);
  } else {
    decoded.outcome = DecodedIpp::kMalformed;
  }
  return decoded;
}
