#pragma once
#include <string>
#include <utility>
#include <vector>

// What each recorded answer of tests/data/dialects/real-answers.json
// means, written as the corpus test reads the program's values (one text
// per answer; the readers are in dialects_corpus_test.cpp): by the
// standard (3GPP TS 27.007, 27.005), the corpus's own notes and, for
// messages, the corpus's messages or python-gammu.
namespace DialectMeanings {

// The meaning of the answer at `position` among those to `command`; null
// when none is written.
const std::string* Of(const std::string& command, int position);
// Every (command, position) that has a meaning.
std::vector<std::pair<std::string, int>> Keys();

// A meaning's text (UTF-8) as the program can show it in its code page
// (data are held in cp1250): letters the page lacks show as "?", and the
// 7-bit alphabet's pound sign has the page's byte 0xA3, as the program's
// alphabet table gives it.
std::string ShownInCodePage(const std::string& utf8);

}  // namespace DialectMeanings
