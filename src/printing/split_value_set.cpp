#include "printing/split_value_set.h"

#include <cups/ipp.h>

namespace {

// An IPP message: 8 bytes of version, operation and request id, then items. An item is a
// delimiter tag alone (below 0x10), or a value tag (0x7f and 4 more bytes for an extension), a
// 2-byte name length, the name, a 2-byte value length and the value. A value with an empty name
// is one more value of the attribute before it; a collection's members lie between its
// begCollection and its endCollection items.
constexpr std::size_t kHeader = 8;

std::size_t Length(std::string_view message, std::size_t at) {
  return static_cast<std::size_t>(static_cast<unsigned char>(message[at])) << 8 |
         static_cast<unsigned char>(message[at + 1]);
}

}  // namespace

std::string SplitValueSet(std::string_view message, std::string_view name) {
  if (message.size() < kHeader || name.empty() || name.size() > 0xffff) {
    return std::string(message);
  }
  // The message is copied in runs, each up to where a name goes in.
  std::string split;
  split.reserve(message.size() + message.size() / 8);
  std::size_t copied = 0;
  std::size_t at = kHeader;
  int depth = 0;
  bool inSet = false;  // the last attribute named at the top level is called name
  while (at < message.size()) {
    const auto tag = static_cast<unsigned char>(message[at]);
    if (tag == IPP_TAG_END) break;
    if (tag < 0x10) {
      inSet = false;
      ++at;
      continue;
    }
    const std::size_t nameAt = at + (tag == IPP_TAG_EXTENSION ? 5 : 1);
    if (nameAt + 2 > message.size()) break;
    const std::size_t nameLength = Length(message, nameAt);
    const std::size_t valueAt = nameAt + 2 + nameLength;
    if (valueAt + 2 > message.size()) break;
    const std::size_t end = valueAt + 2 + Length(message, valueAt);
    if (end > message.size()) break;
    if (depth == 0 && nameLength > 0) inSet = message.substr(nameAt + 2, nameLength) == name;
    if (depth == 0 && nameLength == 0 && inSet) {
      split.append(message.substr(copied, nameAt - copied));
      split += static_cast<char>(name.size() >> 8);
      split += static_cast<char>(name.size() & 0xff);
      split.append(name);
      copied = nameAt + 2;
    }
    if (tag == IPP_TAG_BEGIN_COLLECTION) {
      ++depth;
    } else if (tag == IPP_TAG_END_COLLECTION && depth > 0) {
      --depth;
    }
    at = end;
  }
  split.append(message.substr(copied));
  return split;
}
