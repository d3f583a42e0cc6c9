// close_window WINDOW: asks an X client to close its window, as a window manager does when the
// user clicks the window's close button (WM_DELETE_WINDOW). The tests' private X server runs no
// window manager, and xdotool has no way to ask this.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: close_window WINDOW\n");
    return 2;
  }
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "close_window: cannot open the display\n");
    return 2;
  }
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
  message.type = Atom(x, "WM_PROTOCOLS");
  message.data.data32[0] = Atom(x, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_generic_error_t* error =
      xcb_request_check(x, xcb_send_event_checked(x, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                                                  reinterpret_cast<const char*>(&message)));
  if (error)
    std::fprintf(stderr, "close_window: the X server refused (error %d)\n", error->error_code);
  const bool failed = error != nullptr || message.type == XCB_ATOM_NONE;
  std::free(error);
  xcb_disconnect(x);
  return failed ? 1 : 0;
}
