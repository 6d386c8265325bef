// The lexicon reached from other windows: the level picker of the category manager and the
// word taken from a text for the lexicon look-up.
#pragma once

namespace shell::ui {

void InstallLexiconWiring();

} // namespace shell::ui
