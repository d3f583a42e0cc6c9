#pragma once

// libcups, loaded at the first print instead of at the program's start: the library and the
// ones it pulls in (TLS, Kerberos, Avahi) cost a start-up that never prints some megabytes and
// milliseconds. Every call of the program into libcups goes through Cups().

#include <cups/cups.h>
#include <cups/file.h>
#include <cups/pwg.h>

// Each libcups function the program calls, once.
// clang-format off
#define LOANCALC_CUPS_FUNCTIONS(X)                                                              \
  X(cupsAddOption) X(cupsDoAuthentication) X(cupsEncodeOptions2) X(cupsEncryption)              \
  X(cupsFileClose) X(cupsFileOpenFd) X(cupsFileRead) X(cupsFreeOptions) X(cupsParseOptions)     \
  X(cupsSendRequest) X(cupsServer) X(cupsSetPasswordCB2) X(cupsUser) X(cupsWriteRequestData)    \
  X(httpAddrFreeList) X(httpAddrGetList) X(httpAssembleURI) X(httpClose) X(httpConnect2)        \
  X(httpEncryption) X(httpFlush) X(httpFlushWrite) X(httpGetFd) X(httpGetField)                 \
  X(httpGetReady) X(httpGetState) X(httpGetStatus) X(httpRead2) X(httpReconnect2)               \
  X(httpSetTimeout) X(httpStatus) X(httpUpdate) X(httpWrite2)                                   \
  X(ippAddBoolean) X(ippAddInteger) X(ippAddString) X(ippAddStrings) X(ippCopyAttribute)        \
  X(ippDelete) X(ippErrorString) X(ippFindAttribute) X(ippFirstAttribute) X(ippGetCollection)   \
  X(ippGetCount) X(ippGetInteger) X(ippGetName) X(ippGetStatusCode) X(ippGetString)             \
  X(ippGetValueTag) X(ippLength) X(ippNew) X(ippNewRequest) X(ippNextAttribute) X(ippPort)      \
  X(ippReadIO) X(pwgMediaForLegacy) X(pwgMediaForPPD) X(pwgMediaForPWG) X(pwgMediaForSize)   \
  X(cupsSetServer) X(ippSetPort)
// clang-format on

/// libcups's functions, by their own names and types.
struct CupsLibrary {
#define LOANCALC_CUPS_POINTER(name) decltype(&::name) name = nullptr;
  LOANCALC_CUPS_FUNCTIONS(LOANCALC_CUPS_POINTER)
#undef LOANCALC_CUPS_POINTER
};

/// libcups, loaded on the first call (from any thread; later calls wait for the first). Throws
/// EPrinter, saying that the report could not be sent, when the library cannot be loaded or
/// lacks a function.
const CupsLibrary& Cups();
