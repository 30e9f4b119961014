#include "export-files/slug.h"

#include <gtest/gtest.h>

#include <string>

namespace export_files {
namespace {

TEST(ExportSlug, KeepsLettersAndDigitsAndLowersOnlyAsciiCapitals) {
  struct Case {
    std::string name;
    std::string slug;
  };
  const Case cases[] = {
      {"Café Über 2", "café-Über-2"},
      {"Focus Timer: Pro!", "focus-timer--pro"},
      {"  --Sleep--  ", "sleep"},
      {"!!! ???", ""},
      {"Ⅻ ²", "Ⅻ-²"},  // letter and other numbers count as digits
      {"日本語アプリ", "日本語アプリ"},
      {"a/b\\c.d", "a-b-c-d"},
      {std::string(45, 'A'), std::string(40, 'a')},
      // The cut keeps the 40th character even when it is a "-".
      {std::string(39, 'x') + " tail", std::string(39, 'x') + "-"},
      // Counted in characters, not bytes.
      {std::string(20, 'a') + std::string("éééééééééééééééééééééé"),
       std::string(20, 'a') + std::string("éééééééééééééééééééé")},
  };
  for (const Case& c : cases) EXPECT_EQ(export_slug(c.name), c.slug) << c.name;
}

TEST(ExportStem, IsTheSlugAndTheDay) {
  EXPECT_EQ(export_stem("Café Über 2", "2025-03-01"), "café-Über-2-2025-03-01");
  EXPECT_EQ(export_stem("!!!", "2025-03-01"), "-2025-03-01");
  EXPECT_EQ(export_stem(std::string(39, 'x') + " tail", "2025-03-01"),
            std::string(39, 'x') + "--2025-03-01");
}

}  // namespace
}  // namespace export_files
