/*
 * Checks how IniFile::getValue picks a value from sections built in memory, bypassing load: names
 * match without regard to case, only the first section with a matching name is searched, the first
 * matching key in it wins, and anything not found comes back as "NO_DATA".
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "files/ini_file.h"

namespace {

// Builds the section by value and appends it whole, so keys added here keep the order given.
void AddSection(IniFile& ini, const char* name, std::initializer_list<std::pair<const char*, const char*>> keys) {
  IniSection section;
  section.name = name;
  for (const auto& key : keys) {
    IniKey entry;
    entry.name = key.first;
    entry.value = key.second;
    section.keys.append(entry);
  }
  ini.sections.append(section);
}

}  // namespace

TEST(IniValue, FirstMatchIgnoringCaseOrNoData) {
  IniFile ini;
  AddSection(ini, "objects", {{"count", "3"}, {"Count", "4"}, {"name0", "box.kvx"}});
  AddSection(ini, "Textures", {{"Tex0", "wood.png"}});
  AddSection(ini, "OBJECTS", {{"count", "9"}, {"extra", "1"}});

  // The empty section name in the last case matches no section, so it also gives "NO_DATA".
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Objects", "Count", "3"},        // first section, first key of the name
      {"OBJECTS", "NAME0", "box.kvx"},
      {"textures", "tex0", "wood.png"},
      {"Objects", "extra", "NO_DATA"},  // only in a later section of the same name
      {"Objects", "missing", "NO_DATA"},
      {"Lights", "count", "NO_DATA"},
      {"", "count", "NO_DATA"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(ini.getValue(c.section, c.key).cStr()), c.value) << c.section << "/" << c.key;
}
