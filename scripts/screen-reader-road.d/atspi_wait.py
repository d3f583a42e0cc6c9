"""Waits until the session's accessibility registry shows what scripts/screen-reader-road needs.

    atspi_wait.py WHAT SECONDS

WHAT is "a listener" (a screen reader listening for focus changes) or the name of an application
that has joined the accessible desktop. Exits 0 once it is shown, 1 after SECONDS.
"""
import sys
import time

from gi.repository import Gio, GLib

what, seconds = sys.argv[1], float(sys.argv[2])
give_up = time.monotonic() + seconds


def call(bus, name, path, interface, method, args=None):
    return bus.call_sync(name, path, interface, method, args, None, 0, 2000, None).unpack()


def shown(bus):
    if what == "a listener":
        events = call(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                      "org.a11y.atspi.Registry", "GetRegisteredEvents")[0]
        return any(event.startswith("Object:StateChanged:Focused") for _, event in events)
    root = "/org/a11y/atspi/accessible/root"
    for name, path in call(bus, "org.a11y.atspi.Registry", root, "org.a11y.atspi.Accessible",
                           "GetChildren")[0]:
        if call(bus, name, path, "org.freedesktop.DBus.Properties", "Get",
                GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")))[0] == what:
            return True
    return False


bus = None
while time.monotonic() < give_up:
    try:
        if bus is None:
            session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
            address = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")[0]
            bus = Gio.DBusConnection.new_for_address_sync(
                address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        if shown(bus):
            sys.exit(0)
    except GLib.Error:
        pass
    time.sleep(0.2)
sys.exit(1)
