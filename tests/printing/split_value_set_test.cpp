// The list of papers named again at each value: read by libcups as one attribute for each paper,
// in order, with everything else of the message as it was; and a message that cannot be walked
// is left for libcups to refuse.
#include "printing/split_value_set.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/table_case.h"

namespace {

using table_case::PrintTo;

ssize_t SplitTestAppend(void* context, ipp_uchar_t* bytes, size_t count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), count);
  return static_cast<ssize_t>(count);
}

ssize_t SplitTestTake(void* context, ipp_uchar_t* bytes, size_t count) {
  auto& from = *static_cast<std::string_view*>(context);
  const std::size_t taken = std::min(count, from.size());
  std::memcpy(bytes, from.data(), taken);
  from.remove_prefix(taken);
  return static_cast<ssize_t>(taken);
}

// A printer's answer: its name, `papers` papers in media-col-database (each a collection with a
// collection inside, 100 hundredths of a millimetre wider than the one before), and its papers'
// names in media-supported, a set of keywords.
std::string PaperListAnswer(int papers) {
  ipp_t* answer = ippNew();
  ippSetVersion(answer, 2, 0);
  ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "fake");
  ipp_attribute_t* list =
      ippAddCollections(answer, IPP_TAG_PRINTER, "media-col-database", papers, nullptr);
  for (int i = 0; i < papers; ++i) {
    ipp_t* size = ippNew();
    ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", 10000 + 100 * i);
    ipp_t* col = ippNew();
    ippAddCollection(col, IPP_TAG_ZERO, "media-size", size);
    ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-type", nullptr, "stationery");
    ippSetCollection(answer, &list, i, col);
    ippDelete(size);
    ippDelete(col);
  }
  const char* names[] = {"a4", "letter", "legal"};
  ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", 3, nullptr, names);
  std::string bytes;
  ippWriteIO(&bytes, SplitTestAppend, 1, nullptr, answer);
  ippDelete(answer);
  return bytes;
}

// Each attribute of the message as libcups reads it: "name:count", and for a paper its width;
// "unread" when libcups refuses the message.
std::vector<std::string> ReadBack(const std::string& message) {
  std::string_view from(message);
  ipp_t* ipp = ippNew();
  std::vector<std::string> read;
  if (ippReadIO(&from, SplitTestTake, 1, nullptr, ipp) != IPP_STATE_DATA) {
    read.emplace_back("unread");
  } else {
    for (ipp_attribute_t* a = ippFirstAttribute(ipp); a; a = ippNextAttribute(ipp)) {
      const char* name = ippGetName(a);
      std::string each = std::string(name ? name : "") + ":" + std::to_string(ippGetCount(a));
      if (ippGetValueTag(a) == IPP_TAG_BEGIN_COLLECTION) {
        ipp_attribute_t* size =
            ippFindAttribute(ippGetCollection(a, 0), "media-size/x-dimension", IPP_TAG_INTEGER);
        each += ":" + std::to_string(ippGetInteger(size, 0));
      }
      read.push_back(each);
    }
  }
  ippDelete(ipp);
  return read;
}

// A message, made when the case runs (libcups is called only on a thread of the test's own: a
// thread's first call fixes its scheduler, and other tests fork the main thread), and how
// libcups reads it once split.
struct SplitCase {
  const char* name;
  std::function<std::string()> message;
  std::vector<std::string> read;
};

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, IsReadAsExpected) {
  const SplitCase& c = GetParam();
  std::vector<std::string> read;
  std::thread([&] { read = ReadBack(SplitValueSet(c.message(), "media-col-database")); }).join();
  EXPECT_EQ(read, c.read);
}

std::string Cut(std::string message, std::size_t size) {
  return message.substr(0, size);
}

INSTANTIATE_TEST_SUITE_P(
    SplitValueSet, Split,
    testing::Values(
        SplitCase{"ThreePapersAsThreeAttributes",
                  [] { return PaperListAnswer(3); },
                  {"printer-name:1", "media-col-database:1:10000", "media-col-database:1:10100",
                   "media-col-database:1:10200", "media-supported:3"}},
        SplitCase{"OnePaperAsItWas",
                  [] { return PaperListAnswer(1); },
                  {"printer-name:1", "media-col-database:1:10000", "media-supported:3"}},
        SplitCase{
            "NoPaper", [] { return PaperListAnswer(0); }, {"printer-name:1", "media-supported:3"}},
        SplitCase{"CutOffInAPaper", [] { return Cut(PaperListAnswer(3), 150); }, {"unread"}},
        SplitCase{"CutOffInALength", [] { return Cut(PaperListAnswer(3), 10); }, {"unread"}},
        SplitCase{"NotIpp", [] { return std::string("<html>"); }, {"unread"}}),
    table_case::CaseName());

// A message without the list comes through byte for byte; any set of values can be split.
TEST(SplitValueSet, LeavesAMessageWithoutTheListAsItWas) {
  std::thread([] {
    EXPECT_EQ(SplitValueSet(PaperListAnswer(0), "media-col-database"), PaperListAnswer(0));
    const std::string three = PaperListAnswer(3);
    EXPECT_EQ(SplitValueSet(three, "media-supported").size(), three.size() + 2 * 15);
  }).join();
}

}  // namespace
