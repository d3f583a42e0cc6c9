#pragma once

/// The program's one printer: the system's default printer, looked up at the first opening of a
/// job and kept for the life of the program. (Placeholder until the printer channel is built.)
class Printer {};
