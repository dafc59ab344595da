#pragma once
// Shell completion scripts and the manual page, made from the same table as the
// parser and help, so they can never offer an option the parser refuses.

#include "cli/definition.hpp"

#include <string>

namespace belvarn_cli {

// The completion script of a shell, or with Generate::man the manual page. Programs
// are always named by the definition's command name, whatever the executable is called.
std::string generate(const Definition& def, Generate what);

std::string bash_completion(const Definition& def);
std::string zsh_completion(const Definition& def);
std::string fish_completion(const Definition& def);
std::string powershell_completion(const Definition& def);
std::string elvish_completion(const Definition& def);
std::string man_page(const Definition& def);

}  // namespace belvarn_cli
