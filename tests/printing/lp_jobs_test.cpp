// The program's jobs against lp's on the private CUPS scheduler (scripts/cups-private run): for
// each lpoptions text, the program's lookup and hand-over of a job, and lp, must reach the same
// queue with the same job attributes; and saved options that lp can print with print.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/private_cups.h"
#include "common/table_case.h"
#include "printing/cups_queue.h"

namespace {

using table_case::PrintTo;

// The answer of the private scheduler to a request on uri (CUPS_SERVER names it).
std::unique_ptr<ipp_t, decltype(&ippDelete)> Ask(ipp_op_t operation, const char* uriName,
                                                 const std::string& uri) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  const char* all = operation == IPP_OP_GET_PRINTER_ATTRIBUTES ? "printer-defaults" : "all";
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, all);
  return {cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), &ippDelete};
}

std::map<std::string, std::string> Attributes(ipp_t* answer) {
  std::map<std::string, std::string> attributes;
  for (ipp_attribute_t* attribute = answer ? ippFirstAttribute(answer) : nullptr; attribute;
       attribute = ippNextAttribute(answer)) {
    if (!ippGetName(attribute) || ippGetGroupTag(attribute) == IPP_TAG_OPERATION) continue;
    char value[65536];
    ippAttributeString(attribute, value, sizeof value);
    attributes[ippGetName(attribute)] = value;
  }
  return attributes;
}

// The newest job of the scheduler, finished or not.
int NewestJob() {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
  int newest = 0;
  for (int i = 0; i < count; ++i) newest = std::max(newest, jobs[i].id);
  cupsFreeJobs(count, jobs);
  return newest;
}

std::map<std::string, std::string> JobAttributes(int job) {
  return Attributes(
      Ask(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "ipp://localhost/jobs/" + std::to_string(job))
          .get());
}

// What a job asks of its queue: its attributes, less those that every job has of its own (its
// number, queue, times, state, name and document) and less those equal to the queue's defaults
// (which lp sends and the program leaves to the scheduler), one "name=value" a line.
std::string AskedOfTheQueue(int job) {
  // clang-format off
  static const std::set<std::string> kOwn = {
      "job-id", "job-uri", "job-uuid", "job-name", "job-more-info", "job-printer-up-time",
      "job-printer-uri", "printer-uri", "job-state", "job-state-reasons", "job-state-message",
      "job-k-octets", "job-media-progress", "job-impressions-completed",
      "job-media-sheets-completed", "number-of-documents", "job-printer-state-message",
      "job-printer-state-reasons", "job-originating-host-name", "job-originating-user-name",
      "job-pages", "job-pages-completed", "job-impressions", "job-media-sheets"};
  // clang-format on
  const std::map<std::string, std::string> attributes = JobAttributes(job);
  const auto printer = attributes.find("job-printer-uri");
  const std::map<std::string, std::string> defaults =
      printer == attributes.end()
          ? std::map<std::string, std::string>()
          : Attributes(Ask(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", printer->second).get());
  std::string asked;
  for (const auto& [name, value] : attributes) {
    if (kOwn.contains(name) || name.starts_with("time-at-") || name.starts_with("date-time-at-") ||
        name.starts_with("document-")) {
      continue;
    }
    const auto byDefault = defaults.find(name + "-default");
    if (byDefault != defaults.end() && byDefault->second == value) continue;
    asked += name + "=" + value + "\n";
  }
  return asked;
}

std::string QueueOfJob(int job) {
  const std::string uri = JobAttributes(job)["job-printer-uri"];
  return uri.substr(uri.rfind('/') + 1);
}

// A PDF of one blank Letter page, which every filter takes.
std::string BlankPdf() {
  std::string pdf = "%PDF-1.4\n";
  const char* const objects[] = {
      "1 0 obj <</Type /Catalog /Pages 2 0 R>> endobj\n",
      "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>> endobj\n",
      "3 0 obj <</Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources <</Font <<>> >> >> "
      "endobj\n"};
  std::vector<std::size_t> offsets;
  for (const char* object : objects) {
    offsets.push_back(pdf.size());
    pdf += object;
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 4\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer <</Size 4 /Root 1 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Two queues that hold their jobs (stopped, accepting) and one that prints them to /dev/null; HOME
// and CUPS_SERVERROOT in a folder of the test's own, for the lpoptions files of each case.
class LpJobs : public testing::Test {
 protected:
  static constexpr const char* kPpd = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";

  static void SetUpTestSuite() {
    for (const char* queue : {"held", "other", "printing"}) {
      ASSERT_TRUE(
          RunCupsClient("lpadmin", {"-p", queue, "-v", "file:///dev/null", "-m", kPpd, "-E"}));
    }
    ASSERT_TRUE(RunCupsClient("cupsdisable", {"held"}));
    ASSERT_TRUE(RunCupsClient("cupsdisable", {"other"}));
  }
  static void TearDownTestSuite() {
    for (const char* queue : {"held", "other", "printing"}) RunCupsClient("lpadmin", {"-x", queue});
  }

  void SetUp() override {
    char folder[] = "/tmp/lp_jobs_test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    std::filesystem::create_directory(folder_ + "/.cups");
    setenv("HOME", folder_.c_str(), 1);
    setenv("CUPS_SERVERROOT", folder_.c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    document_ = folder_ + "/blank.pdf";
    std::ofstream(document_, std::ios::binary) << BlankPdf();
  }
  void TearDown() override {
    RunCupsClient("cancel", {"-a", "held"});
    RunCupsClient("cancel", {"-a", "other"});
    RunCupsClient("cancel", {"-a", "printing"});
    RunCupsClient("cupsenable", {"printing"});
    std::filesystem::remove_all(folder_);
  }

  void Save(const std::string& systemFile, const std::string& userFile) const {
    std::ofstream(folder_ + "/lpoptions", std::ios::binary) << systemFile;
    std::ofstream(folder_ + "/.cups/lpoptions", std::ios::binary) << userFile;
  }

  /// The program's job: its lookup of the user's printer, then the document with the options
  /// saved for it; 0 when either fails.
  int ProgramJob() const {
    const CupsDeadline deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    const CupsAnswer found = FindCupsQueue("", deadline);
    if (found.outcome != CupsAnswer::kDone) return 0;
    std::ifstream file(document_, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(file)), {});
    const CupsAnswer sent = SubmitCupsJob(found.queue, pdf, found.savedOptions, deadline);
    return sent.outcome == CupsAnswer::kDone ? NewestJob() : 0;
  }
  int LpJob() const {
    return RunCupsClient("lp", {QString::fromStdString(document_)}) ? NewestJob() : 0;
  }

  std::string folder_;
  std::string document_;
};

struct LpJobCase {
  const char* name;
  std::string systemFile;
  std::string userFile;
  const char* queue;
  std::string asked;  // what lp's job asks of the queue beyond its defaults
};

class LpJobsOfSavedOptions : public LpJobs, public testing::WithParamInterface<LpJobCase> {};

TEST_P(LpJobsOfSavedOptions, AreLps) {
  const LpJobCase& c = GetParam();
  Save(c.systemFile, c.userFile);
  const int lp = LpJob();
  ASSERT_NE(lp, 0) << "lp did not print";
  const int program = ProgramJob();
  ASSERT_NE(program, 0) << "the program did not print";
  ASSERT_NE(program, lp);
  EXPECT_EQ(QueueOfJob(lp), c.queue);
  EXPECT_EQ(QueueOfJob(program), QueueOfJob(lp));
  EXPECT_EQ(AskedOfTheQueue(lp), c.asked);
  EXPECT_EQ(AskedOfTheQueue(program), AskedOfTheQueue(lp));
}

// A line of length bytes: head, then "a" up to tail.
std::string Line(std::size_t length, const std::string& head, const std::string& tail) {
  return head + std::string(length - head.size() - tail.size(), 'a') + tail + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Lp, LpJobsOfSavedOptions,
    testing::Values(
        LpJobCase{"TheFirstDefaultOfAFile", "", "Default held\nDefault other\n", "held", ""},
        LpJobCase{"TheUsersDefaultOverTheSystems", "Default other\n", "Default held\n", "held", ""},
        LpJobCase{"NamesWithoutRegardToCase", "",
                  "Default held Copies=2 NUMBER-UP=2 Sides=two-sided-long-edge MEDIA=Legal\n",
                  "held", "MEDIA=Legal\nSides=two-sided-long-edge\ncopies=2\nnumber-up=2\n"},
        LpJobCase{"TheFirstLineOfADestinationInEachFile",
                  "Default held copies=2 sides=two-sided-long-edge\n",
                  "Dest HELD COPIES=3 number-up=2\nDest held number-up=4\n", "held",
                  "copies=3\nnumber-up=2\nsides=two-sided-long-edge\n"},
        LpJobCase{"CommentsAndBlankLines", "",
                  "  \t# saved by hand\n\n \tDefault held copies=2 # number-up=2\n", "held",
                  "copies=2\n"},
        LpJobCase{"AnEscapedHash", "", "Default held page-label=a\\#b copies=2 # number-up=2\n",
                  "held", "#=true\ncopies=2\nnumber-up=2\npage-label=a#b\n"},
        LpJobCase{"AnInstanceHasItsOwnOptionsOnly", "",
                  "Dest held copies=2\nDefault held/draft number-up=2\n", "held", "number-up=2\n"},
        LpJobCase{"CarriageReturns", "", "Default held copies=2\rDest held number-up=2\r\n", "held",
                  "copies=2\n"},
        LpJobCase{"AnOptionThatEndsAtByte8191", "",
                  Line(8191, "Default held number-up=2 x=", " copies=2"), "held",
                  "copies=2\nnumber-up=2\nx=" + std::string(8191 - 27 - 9, 'a') + "\n"},
        LpJobCase{"TheRestOfALongLineIsALine", "",
                  Line(8191 + 21, "Dest other x=", "Default held copies=2"), "held", "copies=2\n"}),
    table_case::CaseName());

// Saved options that, passed whole, would not fit in the arguments of the queue's filters (the
// scheduler would stop the job: "Argument list too long"): lp prints, with those of the first
// 8191 bytes of the line, and so does the program.
struct TooManyCase {
  const char* name;
  std::string userFile;
};

class LpJobsOfTooManyOptions : public LpJobs, public testing::WithParamInterface<TooManyCase> {};

TEST_P(LpJobsOfTooManyOptions, PrintAsLpsDo) {
  Save("", GetParam().userFile);
  const int lp = LpJob();
  ASSERT_NE(lp, 0);
  const int program = ProgramJob();
  ASSERT_NE(program, 0);
  // Until both jobs have ended (a job that a filter failed stops its queue), for at most 60 s.
  const auto ended = [](int job) {
    const std::string state = JobAttributes(job)["job-state"];
    return state == "completed" || state == "aborted" || state == "canceled" ||
           state == "processing-stopped";
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(ended(lp) && ended(program)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(JobAttributes(lp)["job-state"], "completed");
  EXPECT_EQ(JobAttributes(program)["job-state"], "completed");
  EXPECT_EQ(AskedOfTheQueue(program), AskedOfTheQueue(lp));
}

std::string ManyOptions(int count) {
  std::string line = "Default printing";
  for (int i = 0; i < count; ++i) line += " o" + std::to_string(100000 + i) + "=1";
  return line + "\n";
}

INSTANTIATE_TEST_SUITE_P(Lp, LpJobsOfTooManyOptions,
                         testing::Values(TooManyCase{"TwentyThousandOptions", ManyOptions(20000)},
                                         TooManyCase{"AValueOf33KB",
                                                     "Default printing page-label=" +
                                                         std::string(33 * 1024, 'v') + "\n"}),
                         table_case::CaseName());

}  // namespace
