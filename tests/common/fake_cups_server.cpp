#include "common/fake_cups_server.h"

#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

bool ReadMore(int fd, std::string& buffer) {
  char bytes[65536];
  const ssize_t got = recv(fd, bytes, sizeof bytes, 0);
  if (got <= 0) return false;
  buffer.append(bytes, static_cast<std::size_t>(got));
  return true;
}

bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Takes what ends with end off the front of buffer, reading until it is there.
std::optional<std::string> TakeUntil(int fd, std::string& buffer, std::string_view end) {
  std::size_t at;
  while ((at = buffer.find(end)) == std::string::npos) {
    if (!ReadMore(fd, buffer)) return std::nullopt;
  }
  std::string taken = buffer.substr(0, at + end.size());
  buffer.erase(0, at + end.size());
  return taken;
}

std::optional<std::string> TakeBytes(int fd, std::string& buffer, std::size_t count) {
  while (buffer.size() < count) {
    if (!ReadMore(fd, buffer)) return std::nullopt;
  }
  std::string taken = buffer.substr(0, count);
  buffer.erase(0, count);
  return taken;
}

// The value of the header field name (lower case) in an HTTP head, or "".
std::string Field(const std::string& head, const std::string& name) {
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return {};
  std::size_t from = at + name.size() + 3;
  while (from < lower.size() && lower[from] == ' ') ++from;
  return lower.substr(from, lower.find("\r\n", from) - from);
}

// The body of a request with the given head, chunked or of a given length.
std::optional<std::string> TakeBody(int fd, std::string& buffer, const std::string& head) {
  if (Field(head, "transfer-encoding") != "chunked") {
    return TakeBytes(fd, buffer, std::strtoul(Field(head, "content-length").c_str(), nullptr, 10));
  }
  std::string body;
  for (;;) {
    const std::optional<std::string> line = TakeUntil(fd, buffer, "\r\n");
    if (!line) return std::nullopt;
    const std::size_t size = std::strtoul(line->c_str(), nullptr, 16);
    if (size == 0) return TakeUntil(fd, buffer, "\r\n") ? std::optional(body) : std::nullopt;
    const std::optional<std::string> chunk = TakeBytes(fd, buffer, size + 2);
    if (!chunk) return std::nullopt;
    body.append(*chunk, 0, size);
  }
}

// The operation of a request whose head was taken, from the front of its body, which is left
// in buffer: libcups sends the request's first bytes in the body's first chunk.
std::optional<ipp_op_t> OperationAhead(int fd, std::string& buffer, const std::string& head) {
  const bool chunked = Field(head, "transfer-encoding") == "chunked";
  if (!chunked && std::strtoul(Field(head, "content-length").c_str(), nullptr, 10) < 4) {
    return std::nullopt;
  }
  for (;;) {
    const std::size_t line = chunked ? buffer.find("\r\n") : 0;
    const std::size_t at = chunked && line != std::string::npos ? line + 2 : 0;
    if ((!chunked || line != std::string::npos) && buffer.size() >= at + 4) {
      return static_cast<ipp_op_t>(static_cast<unsigned char>(buffer[at + 2]) << 8 |
                                   static_cast<unsigned char>(buffer[at + 3]));
    }
    if (!ReadMore(fd, buffer)) return std::nullopt;
  }
}

ssize_t AppendTo(void* context, ipp_uchar_t* bytes, size_t count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), count);
  return static_cast<ssize_t>(count);
}

ipp_t* MediaCol(const FakeCupsServer::Paper& paper) {
  ipp_t* size = ippNew();
  ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", paper.width);
  ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", paper.length);
  ipp_t* col = ippNew();
  ippAddCollection(col, IPP_TAG_ZERO, "media-size", size);
  ippDelete(size);
  ippAddInteger(col, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-bottom-margin", paper.bottom);
  ippAddInteger(col, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-left-margin", paper.left);
  ippAddInteger(col, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-right-margin", paper.right);
  ippAddInteger(col, IPP_TAG_ZERO, IPP_TAG_INTEGER, "media-top-margin", paper.top);
  return col;
}

ssize_t ReadFrom(void* context, ipp_uchar_t* bytes, size_t count) {
  auto& from = *static_cast<std::string_view*>(context);
  const std::size_t taken = std::min(count, from.size());
  std::memcpy(bytes, from.data(), taken);
  from.remove_prefix(taken);
  return static_cast<ssize_t>(taken);
}

// What the answer to a request depends on: the queue it names by its printer-uri
// ("ipp://localhost/printers/NAME"), decoded, or ""; and whether it asks for the list of papers
// (by naming it or "all" in requested-attributes, or by naming no attributes).
struct Asked {
  std::string queue;
  bool paperList = true;
};
Asked AskedBy(const std::string& request) {
  std::string_view from(request);
  ipp_t* ipp = ippNew();
  Asked asked;
  std::string& queue = asked.queue;
  if (ippReadIO(&from, ReadFrom, 1, nullptr, ipp) == IPP_STATE_DATA) {
    if (ipp_attribute_t* names = ippFindAttribute(ipp, "requested-attributes", IPP_TAG_KEYWORD)) {
      asked.paperList =
          ippContainsString(names, "media-col-database") || ippContainsString(names, "all");
    }
    ipp_attribute_t* uri = ippFindAttribute(ipp, "printer-uri", IPP_TAG_URI);
    const char* text = uri ? ippGetString(uri, 0, nullptr) : nullptr;
    const std::size_t size = text ? std::strlen(text) + 1 : 1;
    std::string scheme(32, '\0'), user(size, '\0'), host(size, '\0'), resource(size, '\0');
    int port = 0;
    if (text && httpSeparateURI(HTTP_URI_CODING_ALL, text, scheme.data(), 32, user.data(),
                                static_cast<int>(size), host.data(), static_cast<int>(size), &port,
                                resource.data(), static_cast<int>(size)) >= 0) {
      resource.resize(std::strlen(resource.c_str()));
      const std::size_t slash = resource.find('/', 1);
      if (slash != std::string::npos) queue = resource.substr(slash + 1);
    }
  }
  ippDelete(ipp);
  return asked;
}

// The papers of a printer's media-col-database: the paper, then others, each a millimetre longer
// than the one before, with a tray and a type as real printers list them. The attribute is made
// with room for every value: libcups grows one value by value eight at a time, copying the whole
// list each time, which for 20,000 papers under AddressSanitizer takes seconds.
void AddPaperList(ipp_t* answer, const FakeCupsServer::Paper& paper, int count) {
  ipp_attribute_t* list =
      ippAddCollections(answer, IPP_TAG_PRINTER, "media-col-database", count, nullptr);
  for (int i = 0; i < count; ++i) {
    FakeCupsServer::Paper each = paper;
    each.length += 100 * i;
    ipp_t* col = MediaCol(each);
    ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-source", nullptr, "main");
    ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-type", nullptr, "stationery");
    ippSetCollection(answer, &list, i, col);
    ippDelete(col);
  }
}

// The IPP answer a scheduler with one printer, "fake" (or the behaviour's name), on the paper,
// gives to the operation; or, when the behaviour has members, the answer of a scheduler where
// "fake" is a class of them. What it says of the printer's attributes comes in printer, made
// once.
std::string IppAnswer(ipp_op_t operation, const Asked& asked, int requestId,
                      const FakeCupsServer::Behaviour& behaviour, const std::string& printer) {
  const std::string& queue = asked.queue;
  const FakeCupsServer::Paper& paper = behaviour.paper;
  ipp_t* answer = ippNew();
  ippSetVersion(answer, 2, 0);
  ippSetStatusCode(answer, IPP_STATUS_OK);
  ippSetRequestId(answer, requestId);
  ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
  ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr,
               "en");
  switch (operation) {
    case IPP_OP_CUPS_GET_DEFAULT:
    case IPP_OP_GET_PRINTER_ATTRIBUTES: {
      const bool isClass =
          !behaviour.members.empty() && (operation == IPP_OP_CUPS_GET_DEFAULT || queue == "fake");
      ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr,
                   queue.empty() ? behaviour.name.c_str() : queue.c_str());
      if (isClass) {
        ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_CLASS);
        std::vector<const char*> names;
        for (const std::string& member : behaviour.members) names.push_back(member.c_str());
        ippAddStrings(answer, IPP_TAG_PRINTER, IPP_TAG_NAME, "member-names",
                      static_cast<int>(names.size()), nullptr, names.data());
        break;
      }
      ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL);
      ippAddInteger(answer, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "copies-default", 1);
      char name[IPP_MAX_NAME];
      pwgFormatSizeName(name, sizeof name, "custom", "fake", paper.width, paper.length, nullptr);
      ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-default", nullptr, name);
      ippAddString(answer, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", nullptr, name);
      ipp_t* col = MediaCol(paper);
      ippAddCollection(answer, IPP_TAG_PRINTER, "media-col-default", col);
      ippDelete(col);
      std::string bytes;
      ippWriteIO(&bytes, AppendTo, 1, nullptr, answer);
      ippDelete(answer);
      // The end tag is left off, and the nesting and the list put after the rest.
      if (behaviour.nesting > 0 && operation == IPP_OP_GET_PRINTER_ATTRIBUTES) {
        bytes.insert(bytes.size() - 1, FakeCupsServer::NestedCollection(behaviour.nesting));
      }
      return asked.paperList ? bytes.substr(0, bytes.size() - 1) + printer : bytes;
    }
    case IPP_OP_CREATE_JOB:
    case IPP_OP_SEND_DOCUMENT:
      ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 7);
      ippAddInteger(answer, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
      break;
    default:
      break;
  }
  std::string bytes;
  ippWriteIO(&bytes, AppendTo, 1, nullptr, answer);
  ippDelete(answer);
  return bytes;
}

// The printer's list of papers, as the attribute group that ends an answer (with its end tag).
std::string PaperListBytes(const FakeCupsServer::Behaviour& behaviour) {
  ipp_t* answer = ippNew();
  AddPaperList(answer, behaviour.paper, behaviour.papers);
  std::string bytes;
  ippWriteIO(&bytes, AppendTo, 1, nullptr, answer);
  ippDelete(answer);
  // An empty message is 8 bytes of header and the end tag: the group is what lies between.
  return bytes.substr(8);
}

std::string HttpAnswer(std::string_view status, std::string_view type, std::string_view body) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(type) +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

}  // namespace

// Written byte by byte: libcups, which writes a collection by calling itself, would run out of
// stack on the deepest.
std::string FakeCupsServer::NestedCollection(int depth) {
  std::string bytes;
  const auto field = [&](std::string_view text) {
    bytes += static_cast<char>(text.size() >> 8);
    bytes += static_cast<char>(text.size() & 0xff);
    bytes += text;
  };
  const auto attribute = [&](char tag, std::string_view name, std::string_view value) {
    bytes += tag;
    field(name);
    field(value);
  };
  attribute(IPP_TAG_BEGIN_COLLECTION, "x-nested", "");
  for (int level = 1; level < depth; ++level) {
    attribute(IPP_TAG_MEMBERNAME, "", "c");
    attribute(IPP_TAG_BEGIN_COLLECTION, "", "");
  }
  const char value[] = {static_cast<char>(depth >> 24), static_cast<char>(depth >> 16 & 0xff),
                        static_cast<char>(depth >> 8 & 0xff), static_cast<char>(depth & 0xff)};
  attribute(IPP_TAG_MEMBERNAME, "", "depth");
  attribute(IPP_TAG_INTEGER, "", std::string_view(value, sizeof value));
  for (int level = 0; level < depth; ++level) attribute(IPP_TAG_END_COLLECTION, "", "");
  return bytes;
}

FakeCupsServer::FakeCupsServer(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
  char folder[] = "/tmp/fake-cups-XXXXXX";
  if (!mkdtemp(folder)) throw std::runtime_error("no folder for the fake scheduler");
  folder_ = folder;
  // Made on a thread of its own: libcups's first call on a thread (ippNew here) fixes the server
  // that thread's requests go to, and the caller's may be a test's that asks a scheduler later.
  std::thread([this] { printerAnswer_ = PaperListBytes(behaviour_); }).join();
  socket_ = folder_ + "/cups.sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) ||
      listen(listener_, 16)) {
    throw std::runtime_error(std::string("the fake scheduler cannot listen: ") +
                             std::strerror(errno));
  }
  acceptor_ = std::thread([this] { Accept(); });
}

FakeCupsServer::~FakeCupsServer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    for (const int client : clients_) shutdown(client, SHUT_RDWR);
  }
  stopped_.notify_all();
  // Wakes accept() up: on Linux it fails on a listening socket that is shut down.
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  for (std::thread& thread : threads_) thread.join();
  for (const int client : clients_) close(client);
  close(listener_);
  unlink(socket_.c_str());
  rmdir(folder_.c_str());
}

std::vector<std::string> FakeCupsServer::Operations() const {
  const std::lock_guard lock(mutex_);
  return operations_;
}

std::vector<std::string> FakeCupsServer::Queues() const {
  const std::lock_guard lock(mutex_);
  return queues_;
}

std::vector<std::string> FakeCupsServer::Answered() const {
  const std::lock_guard lock(mutex_);
  return answered_;
}

void FakeCupsServer::Thaw() {
  {
    const std::lock_guard lock(mutex_);
    frozen_ = false;
    thawed_ = true;
  }
  stopped_.notify_all();
}

void FakeCupsServer::Accept() {
  for (;;) {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const std::lock_guard lock(mutex_);
    if (stopping_ || client < 0) {
      if (client >= 0) close(client);
      return;
    }
    clients_.push_back(client);
    threads_.emplace_back([this, client] { Serve(client); });
  }
}

void FakeCupsServer::Serve(int client) {
  std::string buffer;
  for (;;) {
    const std::optional<std::string> head = TakeUntil(client, buffer, "\r\n\r\n");
    if (!head) return;
    if (Field(*head, "expect") == "100-continue") {
      if (!SendAll(client, "HTTP/1.1 100 Continue\r\n\r\n")) return;
    }
    if (const std::optional<ipp_op_t> operation = OperationAhead(client, buffer, *head);
        operation && AnswerTo(*operation) == Answer::kCutMidRequest) {
      Record(*operation, {});
      shutdown(client, SHUT_RDWR);
      return;
    }
    const std::optional<std::string> body = TakeBody(client, buffer, *head);
    // A request without IPP in it (libcups's "OPTIONS *" that asks for TLS): the server does not
    // know it, and ends the connection.
    if (!body || body->size() < 8) {
      shutdown(client, SHUT_RDWR);
      return;
    }
    Respond(client, *body);
  }
}

void FakeCupsServer::Respond(int client, const std::string& request) {
  const auto byte = [&](int i) { return static_cast<unsigned char>(request[i]); };
  const auto operation = static_cast<ipp_op_t>(byte(2) << 8 | byte(3));
  const int requestId = byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7);
  const Asked asked = AskedBy(request);
  Record(operation, asked.queue);
  Answer answer = AnswerTo(operation);
  const std::string ipp = IppAnswer(operation, asked, requestId, behaviour_, printerAnswer_);
  {
    // Frozen, the server answers nothing until it is thawed; the request that froze it, never.
    std::unique_lock lock(mutex_);
    // It freezes once; thawed, it answers as a scheduler does.
    if (answer == Answer::kFreeze && thawed_) answer = Answer::kIpp;
    if (answer == Answer::kFreeze) frozen_ = true;
    stopped_.wait(lock, [&] { return stopping_ || !frozen_; });
    if (stopping_ || answer == Answer::kFreeze) {
      lock.unlock();
      shutdown(client, SHUT_RDWR);
      return;
    }
  }
  switch (answer) {
    case Answer::kIpp:
      if (SendAll(client, HttpAnswer("200 OK", "application/ipp", ipp))) {
        const std::lock_guard lock(mutex_);
        answered_.emplace_back(ippOpString(operation));
      }
      return;
    case Answer::kFreeze:
      return;
    case Answer::kNever:
      Pause(1e6);
      shutdown(client, SHUT_RDWR);
      return;
    case Answer::kTrickle:
      if (!SendAll(client, "HTTP/1.1 200 OK\r\nX-Slow: ")) return;
      while (Pause(0.15) && SendAll(client, "a")) {
      }
      return;
    case Answer::kEndlessHeaders:
      if (!SendAll(client, "HTTP/1.1 200 OK\r\n")) return;
      for (int line = 0;
           Pause(0.005) && SendAll(client, "X-More-" + std::to_string(line) + ": and more\r\n");
           ++line) {
      }
      return;
    case Answer::kGarbage:
      SendAll(client,
              std::string_view("\x17\x03\x03\x00\x42\x9f\x00\xe1 no protocol at all\n", 28));
      break;
    case Answer::kCutOff: {
      const std::string whole = HttpAnswer("200 OK", "application/ipp", ipp);
      SendAll(client, std::string_view(whole).substr(0, whole.size() - ipp.size() / 2));
      break;
    }
    case Answer::kNotIpp:
      SendAll(client, HttpAnswer("200 OK", "text/html", "<html><body>Welcome!</body></html>\n"));
      return;
    case Answer::kHttpError:
      SendAll(client, HttpAnswer("500 Internal Server Error", "text/plain", "Internal error\n"));
      return;
    case Answer::kUnauthorized:
      SendAll(client,
              "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"CUPS\"\r\n"
              "Content-Type: text/html\r\nContent-Length: 0\r\n\r\n");
      return;
    case Answer::kForbidden:
      SendAll(client, HttpAnswer("403 Forbidden", "text/html", ""));
      return;
    case Answer::kRedirect:
      SendAll(client, "HTTP/1.1 302 Found\r\nLocation: " + std::string(kRedirectTo) +
                          "\r\nContent-Length: 0\r\n\r\n");
      return;
    case Answer::kRefusal: {
      std::string refusal = IppAnswer(IPP_OP_CUPS_NONE, {}, requestId, behaviour_, {});
      refusal[2] = static_cast<char>(behaviour_.status >> 8 & 0xff);
      refusal[3] = static_cast<char>(behaviour_.status & 0xff);
      SendAll(client, HttpAnswer("200 OK", "application/ipp", refusal));
      return;
    }
    case Answer::kUpgrade:
      SendAll(client,
              "HTTP/1.1 426 Upgrade Required\r\nUpgrade: TLS/1.2,HTTP/1.1\r\n"
              "Connection: Upgrade\r\nContent-Length: 0\r\n\r\n");
      return;
    case Answer::kCutMidRequest:
    case Answer::kCloseSilently:
      break;
  }
  // The connection ends here: the client sees its end.
  shutdown(client, SHUT_RDWR);
}

FakeCupsServer::Answer FakeCupsServer::AnswerTo(ipp_op_t operation) const {
  const auto chosen = behaviour_.answers.find(operation);
  return chosen != behaviour_.answers.end() ? chosen->second : behaviour_.otherwise;
}

void FakeCupsServer::Record(ipp_op_t operation, const std::string& queue) {
  const std::lock_guard lock(mutex_);
  operations_.emplace_back(ippOpString(operation));
  queues_.push_back(queue);
}

bool FakeCupsServer::Pause(double seconds) {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, std::chrono::duration<double>(seconds),
                            [&] { return stopping_; });
}
