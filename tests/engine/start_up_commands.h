#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

// The commands of the start, in its order, as a fault switch names them:
// the tests that make the device fail each in turn share them.
inline std::vector<const char *> StartUpCommands() {
  return {"AT",      "+CFUN=?", "^SMSO=?", "+CMEE=", "+CGMI",   "+CGMM",
          "+CPIN?",  "+COPS?",  "+CSQ",    "+COPS=", "+CCLK=?", "+CREG=",
          "+CREG?",  "+CCLK?",  "+CALA=?", "+CALA?", "+CBC=?",  "^SBC=?",
          "^SBC?",   "+CLIP=",  "+CPAS",   "+CSCA?", "+CNMI=?", "+CNMI=",
          "+CPMS=?", "+CPMS?",  "+CPBS=?", "+CPBS?"};
}

// A test name from a command: letters and digits kept, "?" as Q, "=" as E.
inline std::string
CommandTestName(const ::testing::TestParamInfo<const char *> &info) {
  std::string name;
  for (const char *c = info.param; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c
            : *c == '?'                                  ? 'Q'
            : *c == '='                                  ? 'E'
                                                         : '_';
  return name;
}
