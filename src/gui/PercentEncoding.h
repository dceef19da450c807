#pragma once
// Percent-encoding of a URL query value: the unreserved characters of RFC 3986 (A-Z a-z 0-9
// "-" "." "_" "~") stay as they are; every other byte of the UTF-8 text becomes "%XX" (upper-case
// hex), so a space is "%20" (never "+"), and "&", "#", "+", "=", "%" and line breaks cannot end
// or change the value.
#include <string>
#include <string_view>

namespace Brindle::GUI {

std::string PercentEncodeQueryValue(std::string_view utf8);

}  // namespace Brindle::GUI
