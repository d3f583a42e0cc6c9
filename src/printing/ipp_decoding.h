#pragma once

// A message of IPP decoded from memory by libcups, once its bytes have been checked to be safe
// for libcups to decode. libcups decodes a collection by calling itself for it, so a message whose
// collections nest thousands deep (a few hundred kilobytes) overflows the stack of the thread that
// reads it; the bytes are scanned for their depth first, without recursion, and a message deeper
// than any printer's is refused undecoded. The scan, not a larger stack for that thread: a stack
// holds only a depth that something else bounds, and the scan is that bound, in one place that
// the fuzz target exercises too.

#include <cups/ipp.h>

#include <memory>
#include <string_view>

#include "printing/cups_library.h"

struct IppDelete {
  void operator()(ipp_t* ipp) const { Cups().ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

/// The deepest nesting of collections decoded. The deepest that IPP registers for a printer's
/// attributes is three (media-col-database, its media-col, their media-size); 32 leaves ten times
/// that for vendors' own, and takes libcups a few dozen kilobytes of stack.
inline constexpr int kDeepestCollection = 32;

/// A message decoded, or why it was not.
struct DecodedIpp {
  enum Outcome {
    kDecoded,    // libcups decoded it: ipp holds it
    kTooDeep,    // collections nest deeper than kDeepestCollection
    kMalformed,  // not a whole message of IPP, or one that libcups would not decode
  };
  Outcome outcome = kMalformed;
  Ipp ipp;
};

/// How the bytes of one IPP message are framed, from their encoding alone: never reads past the
/// end of bytes, and never recurses. kDecoded here means only that libcups may decode them.
DecodedIpp::Outcome ScanIpp(std::string_view bytes);

/// Decodes bytes as one IPP message with libcups, when ScanIpp finds them safe to decode. Every
/// message the program reads from outside is decoded here.
DecodedIpp DecodeIpp(std::string_view bytes);
