#include "printing/ipp_decoding.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The tags that decide how the encoding is framed (RFC 8010).
constexpr unsigned char kEndOfAttributes = 0x03;
constexpr unsigned char kFirstValueTag = 0x10;  // the tags below it begin a group of attributes
constexpr unsigned char kBeginCollection = 0x34;
constexpr unsigned char kEndCollection = 0x37;
constexpr unsigned char kMemberName = 0x4a;
constexpr unsigned char kExtension = 0x7f;

// The front of a message, taken a field at a time; nothing is taken that is not there.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  std::optional<unsigned char> Byte() {
    if (bytes_.empty()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte;
  }
  // A name's or a value's length: two bytes, most significant first, and no more than IPP
  // allows.
  std::optional<std::size_t> Length() {
    const std::optional<unsigned char> high = Byte();
    const std::optional<unsigned char> low = high ? Byte() : std::nullopt;
    if (!low) return std::nullopt;
    const std::size_t length = std::size_t{*high} << 8 | *low;
    if (length > IPP_MAX_LENGTH) return std::nullopt;
    return length;
  }
  bool Skip(std::size_t count) {
    if (count > bytes_.size()) return false;
    bytes_.remove_prefix(count);
    return true;
  }

 private:
  std::string_view bytes_;
};

ssize_t ReadFrom(void* context, ipp_uchar_t* bytes, std::size_t count) {
  auto& from = *static_cast<std::string_view*>(context);
  const std::size_t taken = std::min(count, from.size());
  std::memcpy(bytes, from.data(), taken);
  from.remove_prefix(taken);
  return static_cast<ssize_t>(taken);
}

}  // namespace

// Follows libcups's framing wherever libcups decodes the message, so that no collection can be
// hidden from the count; where the two could part, the message is refused.
DecodedIpp::Outcome ScanIpp(std::string_view bytes) {
  Reader reader(bytes);
  // The version, the operation or status, and the request's number.
  if (!reader.Skip(8)) return DecodedIpp::kMalformed;
  int depth = 0;
  for (;;) {
    const std::optional<unsigned char> tag = reader.Byte();
    if (!tag) return DecodedIpp::kMalformed;
    // libcups's versions frame an extension tag differently (four bytes of tag follow it, or
    // not), and no type is registered for one: no printer sends it.
    if (*tag == kExtension) return DecodedIpp::kMalformed;
    // Inside a collection libcups would take the end as the collection's, and read on.
    if (*tag == kEndOfAttributes) {
      return depth == 0 ? DecodedIpp::kDecoded : DecodedIpp::kMalformed;
    }
    if (*tag < kFirstValueTag) continue;
    const std::optional<std::size_t> name = reader.Length();
    // libcups reads no name after these two, and would take a name given as the value's length.
    if (!name || ((*tag == kEndCollection || *tag == kMemberName) && *name != 0) ||
        !reader.Skip(*name)) {
      return DecodedIpp::kMalformed;
    }
    const std::optional<std::size_t> value = reader.Length();
    if (!value || !reader.Skip(*value)) return DecodedIpp::kMalformed;
    if (*tag == kBeginCollection || *tag == kEndCollection) {
      if (*value != 0) return DecodedIpp::kMalformed;
      if (*tag == kBeginCollection && ++depth > kDeepestCollection) return DecodedIpp::kTooDeep;
      if (*tag == kEndCollection && --depth < 0) return DecodedIpp::kMalformed;
    }
  }
}

DecodedIpp DecodeIpp(std::string_view bytes) {
  DecodedIpp decoded;
  decoded.outcome = ScanIpp(bytes);
  if (decoded.outcome != DecodedIpp::kDecoded) return decoded;
  Ipp ipp(Cups().ippNew());
  std::string_view from = bytes;
  if (ipp && Cups().ippReadIO(&from, &ReadFrom, 1, nullptr, ipp.get()) == IPP_STATE_DATA) {
    decoded.ipp = std::move(ipp);
  } else {
    decoded.outcome = DecodedIpp::kMalformed;
  }
  return decoded;
}
