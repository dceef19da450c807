#pragma once
// English texts built into the game for the keys without which a player cannot get around: the
// dialogs' questions and buttons, the main menu and its panels, and the gate for grown-ups with
// the number words its questions use. A locale table cut short or broken still leaves these
// readable (LocaleManager falls back to them for a key the table lacks), so the gate can be
// answered and the settings reached. They are the shipped table's English column for those keys;
// a test keeps the two the same.
#include <string>
#include <string_view>
#include <vector>

namespace Brindle::Translation::BuiltInTexts {

// The English text built in for `key`; null for a key that has none.
const std::string* Find(std::string_view key);

// Every key with a built-in text, in a fixed order.
const std::vector<std::string_view>& Keys();

}  // namespace Brindle::Translation::BuiltInTexts
