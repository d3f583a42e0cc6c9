// The scan that decides whether libcups may decode a message: collections nested up to the limit
// are decoded and one level more is refused, whatever follows; a message cut short, or with a
// length that runs past its end, is refused without a byte read beyond it (each message lies in
// a buffer of its own size, which AddressSanitizer guards); and where libcups would frame the
// bytes otherwise than the scan, the message is refused.
#include "printing/ipp_decoding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/fake_cups_server.h"
#include "common/table_case.h"

namespace {

using table_case::PrintTo;

// A message with the attributes after its header and an operation group, and the end tag.
std::string Message(const std::string& attributes) {
  return std::string("\x02\x00\x00\x00\x00\x00\x00\x01\x01", 9) + attributes + '\x03';
}

std::string Nested(int depth) {
  return Message(FakeCupsServer::NestedCollection(depth));
}

// A name's or a value's length and its bytes.
std::string Field(const std::string& text) {
  return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xff)} +
         text;
}

// bytes in a buffer of exactly their size: a read past their end is a sanitizer's report.
DecodedIpp DecodedAlone(const std::string& bytes) {
  const auto alone = std::make_unique<char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), alone.get());
  return DecodeIpp(std::string_view(alone.get(), bytes.size()));
}

struct DecodingCase {
  const char* name;
  std::string bytes;
  DecodedIpp::Outcome outcome;
};
class Decoding : public testing::TestWithParam<DecodingCase> {};

TEST_P(Decoding, IsRefusedOrDecodedWithinTheBytes) {
  const DecodingCase& c = GetParam();
  const DecodedIpp decoded = DecodedAlone(c.bytes);
  EXPECT_EQ(decoded.outcome, c.outcome);
  EXPECT_EQ(decoded.ipp != nullptr, c.outcome == DecodedIpp::kDecoded);
}

const std::string kText = '\x41' + Field("printer-info") + Field("desk");

INSTANTIATE_TEST_SUITE_P(
    IppDecoding, Decoding,
    testing::Values(
        DecodingCase{"NoAttributes", Message(""), DecodedIpp::kDecoded},
        DecodingCase{"OneText", Message(kText), DecodedIpp::kDecoded},
        DecodingCase{"ThreeDeepAsPrintersNest", Nested(3), DecodedIpp::kDecoded},
        DecodingCase{"AtTheLimit", Nested(kDeepestCollection), DecodedIpp::kDecoded},
        DecodingCase{"OnePastTheLimit", Nested(kDeepestCollection + 1), DecodedIpp::kTooDeep},
        DecodingCase{"TenThousandDeep", Nested(10000), DecodedIpp::kTooDeep},
        // Too deep is told before the message ends, or whether it ends at all.
        DecodingCase{"TenThousandDeepCutShort", Nested(10000).substr(0, 1000),
                     DecodedIpp::kTooDeep},
        DecodingCase{"Empty", "", DecodedIpp::kMalformed},
        DecodingCase{"HeaderCutShort", Message("").substr(0, 7), DecodedIpp::kMalformed},
        DecodingCase{"NoEndTag", Message(kText).substr(0, Message(kText).size() - 1),
                     DecodedIpp::kMalformed},
        DecodingCase{"NameLengthCutInHalf", Message("").substr(0, 9) + std::string("\x41\x00", 2),
                     DecodedIpp::kMalformed},
        DecodingCase{"NameRunsPastTheEnd",
                     Message("").substr(0, 9) + std::string("\x41\x00\x20", 3) + "abc",
                     DecodedIpp::kMalformed},
        DecodingCase{"ValueRunsPastTheEnd",
                     Message("").substr(0, 9) + "\x41" + Field("a") + "\x7f\xff" + "abc",
                     DecodedIpp::kMalformed},
        DecodingCase{"ValueLongerThanIppAllows",
                     Message('\x41' + Field("a") + Field(std::string(IPP_MAX_LENGTH + 1, 'x'))),
                     DecodedIpp::kMalformed},
        DecodingCase{"CollectionLeftOpen", Message('\x34' + Field("c") + Field("")),
                     DecodedIpp::kMalformed},
        DecodingCase{"CollectionEndedThatNeverBegan", Message('\x37' + Field("") + Field("")),
                     DecodedIpp::kMalformed},
        // libcups reads no name after an end of collection: the scan would part from it.
        DecodingCase{"EndOfCollectionWithAName",
                     Message('\x34' + Field("c") + Field("") + '\x37' + Field("x") + Field("")),
                     DecodedIpp::kMalformed},
        DecodingCase{"BeginningOfCollectionWithAValue", Message('\x34' + Field("c") + Field("x")),
                     DecodedIpp::kMalformed},
        DecodingCase{"EndOfAttributesInsideACollection",
                     Message('\x34' + Field("c") + Field("") + '\x03'), DecodedIpp::kMalformed},
        // libcups's versions frame an extension tag in two ways.
        DecodingCase{"ExtensionTag",
                     Message(std::string("\x7f\x00\x00\x00\x34", 5) + Field("c") + Field("")),
                     DecodedIpp::kMalformed}),
    table_case::CaseName());

// Every message cut short anywhere, the deepest that is decoded and one with values of every
// length field, is refused, and never read past its end.
TEST(IppDecoding, AMessageCutAnywhereIsRefusedWithinItsBytes) {
  for (const std::string& whole : {Nested(kDeepestCollection), Message(kText + kText)}) {
    ASSERT_EQ(DecodedAlone(whole).outcome, DecodedIpp::kDecoded);
    for (std::size_t size = 0; size < whole.size(); ++size) {
      SCOPED_TRACE(size);
      ASSERT_EQ(DecodedAlone(whole.substr(0, size)).outcome, DecodedIpp::kMalformed);
    }
  }
}

}  // namespace
