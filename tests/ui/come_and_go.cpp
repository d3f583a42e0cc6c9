// come_and_go SECONDS: connects to the X server of DISPLAY and leaves again, over and over, for
// SECONDS. A server started without -noreset resets each time its last client leaves, so while
// this runs alone beside it the server resets every few tens of milliseconds, and each client
// that connects meanwhile may be the one that connects as it resets; xdotool, one process per
// connection, comes and goes too seldom for that. Between visits the server is left alone for
// 10 to 40 ms, some of it after each reset (a server that never gets a moment between resets is
// not usable at all), at random, so that the resets do not keep step with a client that tries
// again at a fixed pace.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  std::minstd_rand random(std::random_device{}());
  std::uniform_int_distribution<int> pause(10, 40);
  const auto end =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[1]));
  while (std::chrono::steady_clock::now() < end) {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    // A round trip, so that the server has taken the client in before it leaves.
    if (!xcb_connection_has_error(x))
      std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
  }
  return 0;
}
