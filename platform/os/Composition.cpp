/*
 * Takes UTF-8 text through UTF-16, where ICU composes it, and back.
 */
#include "platform/os/Composition.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "platform/os/AnsiString.h"

namespace orv {

std::string ComposedUtf8(std::string_view text) {
  const std::u16string wide = Utf8ToWide(text);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // On an ICU failure the caller gets the text uncomposed, with no error raised.
  if (U_FAILURE(status)) return WideToUtf8(wide);
  // Aliases wide's buffer without copying, so wide must outlive source; false promises no
  // terminator.
  const icu::UnicodeString source(false, wide.data(), static_cast<int32_t>(wide.size()));
  const icu::UnicodeString composed = nfc->normalize(source, status);
  if (U_FAILURE(status)) return WideToUtf8(wide);
  return WideToUtf8(
      std::u16string_view(composed.getBuffer(), static_cast<size_t>(composed.length())));
}

}  // namespace orv
