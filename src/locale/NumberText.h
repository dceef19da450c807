#pragma once
// Number-to-text conversions that the locale formatting builds on. They follow the conventions of
// the runtime the game's formatting rules were written for, in its invariant culture ("." as the
// decimal mark, no grouping), for 32-bit floats:
//
// - DefaultText: the general form with 7 significant digits. The value is rounded to 7
//   significant digits and trailing zeros are dropped (12.0 gives "12", 0.1 gives "0.1",
//   1/3 gives "0.3333333"). The exponent form d.ddddddE+XX (at least two exponent digits) is used
//   when the decimal exponent is 7 or more or below -5: 1e7 gives "1E+07", 12345678 gives
//   "1.234568E+07", 0.00001 gives "1E-05", 0.0001 gives "0.0001". Zero, also negative zero, gives
//   "0"; not-a-number gives "NaN", the infinities "Infinity" and "-Infinity".
// - FixedText: the pattern "0" or "0.0...0" with `decimals` zeros (none when decimals <= 0). The
//   value is first taken to 7 significant digits, then rounded at the last shown digit with halves
//   away from zero (2.5 gives "3" without decimals, 0.125 gives "0.13" with two), never in
//   exponent form; a result whose shown digits are all zero has no minus sign ("0.00" for -0.001).
#include <string>

namespace Brindle::Translation::NumberText {

std::string DefaultText(float value);
std::string FixedText(float value, int decimals);
// Plain decimal digits of an integer, with a leading "-" when negative.
std::string IntegerText(long long value);

}  // namespace Brindle::Translation::NumberText
