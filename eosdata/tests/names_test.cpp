// The spellings users type for parameters and EoS types, in any case.
#include <string>

#include <gtest/gtest.h>

#include "eosdata/names.h"

namespace {

TEST(Names, ParameterSpellingsInAnyCase) {
  struct Spelling {
    const char* name;
    int slot;
    bool cellEdge;
  };
  const Spelling spellings[] = {
      {"Vo", 0, false},  {"v0", 0, false},  {"VO", 0, false}, {"ao", 0, true},   {"A0", 0, true},
      {"Ko", 1, false},  {"k0", 1, false},  {"Kp", 2, false}, {"KP", 2, false},  {"K'", 2, false},
      {"k'", 2, false},  {"Kpp", 3, false}, {"kPP", 3, false}, {"K''", 3, false}, {"k''", 3, false},
      {"K", -1, false},  {"Vo ", -1, false}, {"K'''", -1, false}, {"", -1, false},
  };
  for (const Spelling& s : spellings) {
    bool edge = !s.cellEdge;
    EXPECT_EQ(eosdata::parameterSlot(s.name, edge), s.slot) << "'" << s.name << "'";
    if (s.slot >= 0) {
      EXPECT_EQ(edge, s.cellEdge) << s.name;
    }
  }
}

TEST(Names, EosTypesInAnyCase) {
  eosdata::EosKind kind;
  ASSERT_TRUE(eosdata::parseEosKind("Vinet", kind));
  EXPECT_EQ(kind.type, 3);
  ASSERT_TRUE(eosdata::parseEosKind("NS2", kind));
  EXPECT_EQ(kind.type, 4);
  EXPECT_EQ(kind.order, 2);
  ASSERT_TRUE(eosdata::parseEosKind("MURNAGHAN", kind));
  EXPECT_EQ(kind.type, 1);
  EXPECT_FALSE(eosdata::parseEosKind("bm5", kind));
  EXPECT_FALSE(eosdata::parseEosKind("birch-murnaghan", kind));
}

}  // namespace
