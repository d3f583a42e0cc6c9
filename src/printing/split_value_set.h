#pragma once

// libcups's ippReadIO grows an attribute's values eight at a time, copying all of them at each
// step: a printer's media-col-database of 20,000 papers (4.7 MB) costs it 2,500 copies of up to
// 320 KB, seconds under AddressSanitizer, whose every such copy is fresh memory. Named again at
// each value, the list is read as attributes of one value each, with no copying.

#include <string>
#include <string_view>

/// The IPP message with each further value of the attributes called name, at the message's top
/// level (not inside a collection), given that name again: ippReadIO then reads each value as an
/// attribute of its own, of the same name. A part that cannot be walked (a message cut off or
/// not IPP) is kept as it came, for ippReadIO to refuse.
std::string SplitValueSet(std::string_view message, std::string_view name);
