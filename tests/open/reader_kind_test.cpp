#include "open/reader_kind.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ReaderKind, IsChosenByAnExtensionInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.las", "las"},
      {"a.LAZ", "las"},
      {"a.Las", "las"},
      {"a.lAz", "las"},
      {"a.Bin", "bin"},
      {"a.sHp", "shp"},
      {"a.Asc", "asc"},
      {"a.bIL", "bil"},
      {"a.Dtm", "dtm"},
      {"a.Ply", "ply"},
      {"a.Qi", "qfit"},
      {"a.Txt", "txt"},
      {"a.xyz", "txt"},
      {"a.Lasso", "las"},
      {"a.ply.Gz", "ply"},
      // Anywhere in the name, as in lower or upper case.
      {"a.Ply.gz", "ply"},
      {"dir.Bin/a", "bin"},
      {"dir.bin/a", "bin"},
      // A name that holds an extension in lower or upper case keeps the reader it has had.
      {"a.Las.bin", "bin"},
      {"a.Las.BIN", "bin"},
      {"a.ply.Las", "ply"},
      {"a.LAS.Bin", "las"},
      {"a.Dtm.Qi", "dtm"},
      {"a.qi", "qfit"},
  };
  for (const auto& [name, kind] : cases) EXPECT_STREQ(reader_kind_of(name).name, kind) << name;
}

}  // namespace
}  // namespace quorvel
