// A seeded fuzzing run over schema metadata: the sample schema's stored bytes damaged by random
// mutations and loaded through the fuzz entry point.
#include "fuzz/SchemaFuzz.h"

#include <gtest/gtest.h>

#include "testing/Mutation.h"
#include "testing/SampleSchema.h"

namespace orv {
namespace {

TEST(SchemaFuzzTest, DamagedMetadataEndsInAnEngineErrorOrLoadsConsistently) {
  const testing::Bytes seed = testing::JoinStoredFields(testing::SampleSchemaStoredFields());
  testing::RunMutations({seed}, FuzzSchemaMetadata, 20261212, testing::Iterations(20000));
}

}  // namespace
}  // namespace orv
