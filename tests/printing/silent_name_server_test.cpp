// A print server named by a name that no name server answers for: glibc waits 5 s for each try
// at each name server, and nothing in libcups bounds that wait. The window stops waiting at the
// press's deadline and says which server could not be found. Runs inside namespaces of its own
// (silent_name_server.sh), where /etc/resolv.conf names the silent name server that this test
// serves on LOANCALC_SILENT_NAME_SERVER.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdlib>
#include <string>

#include "printing/printer_faults.h"
#include "reports/print_job.h"

namespace {

// Takes the name server's port and reads every question, answering none.
class SilentNameServer {
 public:
  explicit SilentNameServer(const char* address) : socket_(socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(53);
    bound_ = socket_ >= 0 && inet_pton(AF_INET, address, &where.sin_addr) == 1 &&
             bind(socket_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
  }
  ~SilentNameServer() {
    if (socket_ >= 0) close(socket_);
  }
  bool Bound() const { return bound_; }

 private:
  int socket_;
  bool bound_ = false;
};

TEST(SilentNameServer, ThePressEndsAtItsDeadlineNamingTheServer) {
  const char* address = std::getenv("LOANCALC_SILENT_NAME_SERVER");
  ASSERT_NE(address, nullptr) << "run through silent_name_server.sh";
  const SilentNameServer server(address);
  ASSERT_TRUE(server.Bound()) << "cannot take port 53 of " << address;
  setenv("CUPS_SERVER", "printhost.example:631", 1);
  int argc = 1;
  char name[] = "silent_name_server_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  PrintJob job;
  QEventLoop loop;
  std::string fault;
  QObject::connect(&job, &PrintJob::Finished, &loop, [&](std::exception_ptr ended) {
    try {
      if (ended) std::rethrow_exception(ended);
    } catch (const EPrinter& e) {
      fault = e.Message();
    }
    loop.quit();
  });
  QElapsedTimer clock;
  clock.start();
  job.Start([](Printer&) {});
  loop.exec();
  const double seconds = clock.elapsed() / 1000.0;
  EXPECT_EQ(fault,
            "The report could not be sent to the printer: the print server \"printhost.example\" "
            "could not be found by name within 8 seconds.");
  EXPECT_GE(seconds, 8.0);
  EXPECT_LT(seconds, 10.0) << "glibc alone would wait 10 s or more";
  std::printf("the fault came %.2f s after the press\n", seconds);
}

}  // namespace
