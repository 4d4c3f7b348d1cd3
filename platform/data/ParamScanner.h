// The parameter references of an SQL text, found as the engine's lexer finds them: a token that
// starts with ":" names a parameter by its rest, or, as ":" followed by a double quote, a single
// quote or "[", by the quoted text that follows (a doubled closing character stands for itself).
// Texts in quotes, double quotes, brackets or backquotes (opened only where a token starts) and
// comments ("--" to the end of the line, "/*" to "*/") hold no parameter; a comment ends a token.
// A name ends at white space, ";", a comment or a delimiter of the lexer (> < = ( ) , / * : ? |
// and "." "+" "-"). A lone ":" and "?" name nothing. The scan never fails: a text the lexer
// refuses (an unterminated quote) is reported by the lexer when the text runs.
#pragma once

#include <string>
#include <vector>

namespace orv {

// The names in order of appearance, repeats included.
std::vector<std::string> ScanParamNames(const std::string& sql);

}  // namespace orv
