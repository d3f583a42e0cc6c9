#pragma once

// One IPP request to the scheduler, made part by part, each part checked.

#include <cstring>
#include <string>

#include "printing/cups_connection.h"
#include "printing/cups_library.h"

// A request as the scheduler's own clients make it, about the queue when one is named. Each part
// added is checked: Take() gives the request only when every part of it could be made.
class CupsRequest {
 public:
  /// A request for operation, naming the queue when one is given (as
  /// ipp://localhost/printers/QUEUE).
  explicit CupsRequest(ipp_op_t operation, const std::string& queue = {})
      : ipp_(Cups().ippNewRequest(operation)) {
    if (!queue.empty()) {
      // Room for any name the scheduler may give, each byte of it percent-encoded: lp's fixed
      // HTTP_MAX_URI of 1,024 bytes (and httpAssembleURIf's as many for the path) would leave a
      // long name without an address. IPP carries a value of at most IPP_MAX_LENGTH bytes.
      const std::string path = "/printers/" + queue;
      std::string uri(path.size() * 3 + 64, '\0');
      complete_ = Cups().httpAssembleURI(HTTP_URI_CODING_ALL, uri.data(),
                                         static_cast<int>(uri.size()), "ipp", nullptr, "localhost",
                                         Cups().ippPort(), path.c_str()) == HTTP_URI_STATUS_OK &&
                  std::strlen(uri.c_str()) <= IPP_MAX_LENGTH;
      Add(Cups().ippAddString(Get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                              uri.c_str()));
    }
    Add(Cups().ippAddString(Get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                            Cups().cupsUser()));
  }

  ipp_t* Get() const { return ipp_.get(); }
  void Add(const ipp_attribute_t* added) { complete_ = complete_ && added; }
  /// The request, to be freed by the taker; null when a part of it could not be made.
  ipp_t* Take() { return complete_ ? ipp_.release() : nullptr; }

 private:
  Ipp ipp_;
  bool complete_ = true;
};
