/*
 * Loads the bytes as metadata, saves them, loads the saved form and saves again; the two saved
 * forms must be equal. The input itself is not compared, since only the output of LoadAndSave has
 * to be stable. An engine error is accepted on the first pass only. For the length of the call
 * TConstantDefaults takes the place of the installed expression services.
 */
#include "fuzz/SchemaFuzz.h"

#include <vector>

#include "engine/foundations/OrvBytesStream.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvExpression.h"
#include "engine/storage/OrvFieldManager.h"
#include "engine/storage/OrvIndexDefs.h"

namespace orv {

namespace {

using TBytesStream = TOrvBytesStream<std::vector<uint8_t>>;

// Services under which every DEFAULT text is a constant: no expression is ever made.
class TConstantDefaults : public TOrvExpressionServices {
public:
  std::unique_ptr<TOrvBaseExpression> CreateExpression() override {
    throw EOrvException(20320, "SQL engine services are not installed");
  }
  bool IsDefaultValueExpression(const TOrvVariant&) override { return false; }
};

// Loads the metadata from the stream and answers its stored form.
std::vector<uint8_t> LoadAndSave(TStream& stream) {
  // Loading and saving go through the three parts in the same order: fields, indexes, constraints.
  // Each load reads on from where the one before stopped.
  TOrvBaseFieldManager fields(nullptr);
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  fields.LoadMetadata(stream);
  indexes.LoadFromStream(stream);
  constraints.LoadFromStream(stream);
  fields.BlobFieldsPresent();
  TBytesStream saved;
  fields.SaveMetadata(saved);
  indexes.SaveToStream(saved);
  constraints.SaveToStream(saved);
  return saved.Bytes;
}

}  // namespace

bool FuzzSchemaMetadata(const uint8_t* data, size_t size, std::string& failure) {
  TConstantDefaults services;
  TOrvExpressionServices* previous = InstallExpressionServices(&services);
  // Puts the previous services back on every way out, before services itself is destroyed.
  struct TRestore {
    TOrvExpressionServices* Previous;
    ~TRestore() { InstallExpressionServices(Previous); }
  } restore{previous};
  std::vector<uint8_t> first;
  try {
    TBytesStream input(std::vector<uint8_t>(data, data + size));
    first = LoadAndSave(input);
  } catch (const EOrvException&) {
    return true;
  } catch (const std::exception& e) {
    failure = std::string("not an engine error: ") + e.what();
    return false;
  }
  try {
    TBytesStream again(first);
    if (LoadAndSave(again) != first) {
      failure = "loaded metadata saved differently the second time";
      return false;
    }
  } catch (const std::exception& e) {
    // Even an engine error is a failure here, as the bytes are the engine's own.
    failure = std::string("saved metadata did not load again: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace orv
